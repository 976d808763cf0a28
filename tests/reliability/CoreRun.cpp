#include "CoreRun.h"

#include "ModelRecorder.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <stdexcept>

using kvarnol::Panel;
using kvarnol::TypeChoice;

SetupFile::SetupFile(const std::string& bytes, std::int64_t readableSize)
    : bytes_(bytes), readableSize_(readableSize) {}

std::int64_t SetupFile::size() {
    return static_cast<std::int64_t>(bytes_.size());
}

std::size_t SetupFile::readAt(std::int64_t offset, std::span<std::uint8_t> buffer) {
    // The search must never ask for a position outside the file it opened.
    if (offset < 0 || offset > size())
        throw std::logic_error("read at " + std::to_string(offset) + " outside the file");
    const auto available = std::max<std::int64_t>(0, readableSize_ - offset);
    const auto count = std::min<std::size_t>(buffer.size(), static_cast<std::size_t>(available));
    if (count > 0)
        std::memcpy(buffer.data(), bytes_.data() + offset, count);
    return count;
}

namespace {

// The setup's file, and the files scanned before it to reach its state.
class MemoryFileSystem : public kvarnol::FileSystem {
public:
    explicit MemoryFileSystem(const reference::Setup& setup) : setup_(setup) {}

    // Called before the model reads any file.
    void add(const std::string& name, std::string bytes) { others_[name] = std::move(bytes); }

    std::unique_ptr<kvarnol::InputFile> openForReading(const std::string& path) override {
        if (path == setup_.fileName)
            return std::make_unique<SetupFile>(setup_);
        const auto other = others_.find(path);
        if (other == others_.end())
            throw kvarnol::IoError::fileNotFound();
        const auto size = static_cast<std::int64_t>(other->second.size());
        return std::make_unique<SetupFile>(other->second, size);
    }

private:
    const reference::Setup& setup_;
    std::map<std::string, std::string> others_;
};

TypeChoice item(int index) {
    return {index, reference::itemText(index)};
}

// The user's choices and scans that leave the search state of `setup`
// before its own scan. The files scanned for it are a few bytes longer
// than the setup's, so that the size label changes at the setup's scan.
class Preparation {
public:
    Preparation(const reference::Setup& setup, MemoryFileSystem& files, ModelRecorder& run)
        : setup_(setup), files_(files), run_(run) {}

    void run() {
        if (setup_.errorShown == 1)
            reportNotFound();
        if (!setup_.upperPanel)
            return chooseLower();
        if (setup_.unknownTypeMode == 1)
            return leaveUnknownTypeAtRow();
        if (setup_.typeIndex == -1)
            return chooseNoUpperItem();
        run_.choose(Panel::Upper, item(setup_.typeIndex));
    }

private:
    int row() const {
        return setup_.marker1.empty() ? reference::unknownTypeIndex
                                      : rowOfMarker(setup_.marker1, setup_.marker2);
    }

    static int rowOfMarker(const std::string& marker1, const std::string& marker2) {
        const auto& profiles = reference::knownProfiles();
        for (std::size_t row = 0; row < profiles.size(); ++row)
            if (profiles[row].marker1 == marker1 && profiles[row].marker2 == marker2)
                return static_cast<int>(row);
        throw std::logic_error("markers of no known type");
    }

    std::string scanned(const std::string& name, std::string bytes) {
        bytes.resize(setup_.bytes.size() + 8, '\x01');
        files_.add(name, bytes);
        return name;
    }

    // A scan in the other panel, of a file without marker.
    void reportNotFound() {
        const Panel other = setup_.upperPanel ? Panel::Lower : Panel::Upper;
        run_.choose(other, item(0));
        run_.scanPath(other, scanned("nothing.bin", ""));
    }

    // "Neznámý typ" carries the repeat flag of the type chosen before it.
    void chooseUnknownType() {
        run_.choose(Panel::Upper, item(setup_.repeatSearch == 1 ? 1 : 0));
        run_.choose(Panel::Upper, item(reference::unknownTypeIndex));
    }

    void chooseLower() {
        if (row() == reference::unknownTypeIndex) {
            chooseUnknownType();
            run_.choose(Panel::Lower, item(-1));
        } else {
            run_.choose(Panel::Lower, item(row()));
        }
    }

    // The retry leaves the drop-down at the first type that yields: a file
    // with that type's marker alone.
    void leaveUnknownTypeAtRow() {
        chooseUnknownType();
        if (row() == reference::unknownTypeIndex)
            return;
        const auto& profile = reference::knownProfiles()[static_cast<std::size_t>(row())];
        std::string marker;
        for (const std::string& hex : {profile.marker1, profile.marker2, profile.marker3})
            marker += static_cast<char>(std::stoi(hex, nullptr, 16));
        run_.scanPath(Panel::Upper, scanned("marker.bin", marker));
    }

    // The markers stay those chosen before.
    void chooseNoUpperItem() {
        if (row() == reference::unknownTypeIndex)
            chooseUnknownType();
        else
            run_.choose(Panel::Upper, item(row()));
        run_.choose(Panel::Upper, item(-1));
    }

    const reference::Setup& setup_;
    MemoryFileSystem& files_;
    ModelRecorder& run_;
};

// What the reference model tells of those events: the panel, the status
// line, the drop-down's steps and the boxes; not the path, nor the strip.
reference::Events inTheReferencesWords(const std::vector<std::string>& events) {
    reference::Events words;
    for (const std::string& event : events)
        for (const char* kind :
             {"button ", "size ", "line ", "status ", "type ", "message ", "error "})
            if (event.starts_with(kind))
                words.push_back(event);
    return words;
}

} // namespace

reference::Events runCore(const reference::Setup& setup) {
    MemoryFileSystem files(setup);
    ModelRecorder run(files, ModelRecorder::everyStep);
    Preparation(setup, files, run).run();
    run.forget();
    run.scanPath(setup.upperPanel ? Panel::Upper : Panel::Lower, setup.fileName);
    return inTheReferencesWords(run.events());
}
