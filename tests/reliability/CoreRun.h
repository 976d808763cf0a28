#pragma once

#include "ReferenceModel.h"
#include "engine/FileLayer.h"

// Runs the operation of a setup through the window's model, with the file
// served from memory: the user's choices that leave the setup's search
// state, then the scan; and tells what the window showed of the scan in
// the reference model's words.
reference::Events runCore(const reference::Setup& setup);

// A file held in memory: reads see only its first `readableSize` bytes, as
// if it had been cut short after it was opened.
class SetupFile : public kvarnol::InputFile {
public:
    SetupFile(const std::string& bytes, std::int64_t readableSize);
    explicit SetupFile(const reference::Setup& setup)
        : SetupFile(setup.bytes, setup.readableSize) {}

    std::int64_t size() override;
    std::size_t readAt(std::int64_t offset, std::span<std::uint8_t> buffer) override;
    void close() override {}

private:
    const std::string& bytes_;
    std::int64_t readableSize_;
};
