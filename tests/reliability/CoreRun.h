#pragma once

#include "FileLayer.h"
#include "ReferenceModel.h"

// Runs one operation of the real search core, with the file served from
// memory, and tells what it showed in the model's words.
reference::Events runCore(const reference::Setup& setup);

// The file of a setup held in memory: reads see only its first
// `readableSize` bytes, as if it had been cut short after it was opened.
class SetupFile : public kvarnol::InputFile {
public:
    explicit SetupFile(const reference::Setup& setup);

    std::int64_t size() override;
    std::size_t readAt(std::int64_t offset, std::span<std::uint8_t> buffer) override;
    void close() override {}

private:
    const reference::Setup& setup_;
};
