#include "comparison/PairComparison.h"

#include "RealFirmware.h"
#include "TempFolder.h"
#include "maps/XdfReader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace {

using kvarnol::ComparedFile;
using kvarnol::FileSystem;
using kvarnol::InputFile;
using kvarnol::KeptFile;
using kvarnol::PairComparison;

// The system's files, each opening counted; a file named in `growing`
// reports a larger size than it had once it has been read.
class WatchedFileSystem : public FileSystem {
public:
    std::map<std::string, int> openings;
    std::string growing;

    std::unique_ptr<InputFile> openForReading(const std::string& path) override {
        ++openings[path];
        auto file = real_.openForReading(path);
        if (path != growing)
            return file;
        return std::make_unique<Growing>(std::move(file));
    }

private:
    class Growing : public InputFile {
    public:
        explicit Growing(std::unique_ptr<InputFile> file) : file_(std::move(file)) {}
        std::int64_t size() override { return file_->size() + (read_ ? 1 : 0); }
        std::size_t readAt(std::int64_t offset, std::span<std::uint8_t> buffer) override {
            read_ = true;
            return file_->readAt(offset, buffer);
        }
        void close() override { file_->close(); }

    private:
        std::unique_ptr<InputFile> file_;
        bool read_ = false;
    };

    kvarnol::SystemFileSystem real_;
};

// A file kept as the window's scan keeps it: its bytes.
KeptFile keptBytes(const std::filesystem::path& path) {
    KeptFile kept;
    kept.bytes = realfirmware::readBytes(path);
    kept.size = static_cast<std::int64_t>(kept.bytes.size());
    return kept;
}

// The window, which compares what each panel's scan kept, and kvarnol-id,
// which reads both files in one pass, get the same comparison of a real
// pair and its map definition; and kvarnol-id opens each file once.
TEST(PairComparison, BothWaysOfReadingGiveTheSameComparison) {
    REAL_FIRMWARE_OR_SKIP(original, "me7/8D0907551M-0002.bin");
    const auto tuned = *originalFolder / "me7/8D0907551M-0002-map-5120.bin";
    const auto definitionPath = *originalFolder / "me7/8D0907551M.xdf";
    WatchedFileSystem files;
    const auto definition = kvarnol::maps::readXdfFile(files, definitionPath.string());

    const kvarnol::PairReading read = kvarnol::readAndComparePair(
        files, original.string(), tuned.string(), kvarnol::typesInRetryOrder, &definition);
    ASSERT_TRUE(read.comparison);
    for (const std::string& path : {original.string(), tuned.string(), definitionPath.string()})
        EXPECT_EQ(files.openings[path], 1) << path;

    KeptFile originalKept = keptBytes(original);
    KeptFile tunedKept = keptBytes(tuned);
    const PairComparison kept = kvarnol::comparePair(read.original.facts, originalKept,
                                                     read.tuned.facts, tunedKept, &definition);
    const PairComparison& once = *read.comparison;
    EXPECT_TRUE(once.verdict.agree());
    EXPECT_EQ(once.verdict.differing, kept.verdict.differing);
    ASSERT_TRUE(once.difference && kept.difference);
    EXPECT_EQ(once.difference->ranges, kept.difference->ranges);
    EXPECT_GT(once.difference->differingBytes, 0);
    EXPECT_EQ(once.what, kept.what);
    ASSERT_TRUE(once.maps && kept.maps && once.maps->changes && kept.maps->changes);
    EXPECT_EQ(once.maps->changes->items.size(), kept.maps->changes->items.size());
    EXPECT_GT(once.maps->changes->items.size(), 0u);
    EXPECT_EQ(once.maps->uncoveredWhat, kept.maps->uncoveredWhat);
}

std::string writeFile(const TempFolder& folder, const std::string& name, std::size_t size,
                      char fill) {
    return folder.write(name, std::string(size, fill));
}

// A file that fails is told as its failure and the other is read on its
// own through the opening it had, not opened again; a file that changes
// while it is read is told so, never half compared.
TEST(PairComparison, AFailingFileIsToldAndTheOtherReadOnItsOwn) {
    const TempFolder folder;
    const std::string original = writeFile(folder, "original.bin", 4096, 'a');
    const std::string tuned = writeFile(folder, "tuned.bin", 4096, 'b');
    for (const std::string& growing : {original, tuned}) {
        SCOPED_TRACE(growing);
        WatchedFileSystem files;
        files.growing = growing;
        const kvarnol::PairReading read = kvarnol::readAndComparePair(
            files, original, tuned, kvarnol::typesInRetryOrder, nullptr);
        EXPECT_FALSE(read.comparison);
        const kvarnol::ReadSide& failed = growing == original ? read.original : read.tuned;
        const kvarnol::ReadSide& other = growing == original ? read.tuned : read.original;
        ASSERT_TRUE(failed.failure);
        EXPECT_STREQ(failed.failure->what(), "File changed while being read");
        EXPECT_FALSE(other.failure);
        EXPECT_EQ(files.openings[original], 1);
        EXPECT_EQ(files.openings[tuned], 1);
    }

    WatchedFileSystem files;
    const auto read = kvarnol::readAndComparePair(files, folder.path("missing.bin"), tuned,
                                                  kvarnol::typesInRetryOrder, nullptr);
    ASSERT_TRUE(read.original.failure);
    EXPECT_STREQ(read.original.failure->what(), "File not found");
    EXPECT_FALSE(read.tuned.failure);
    EXPECT_EQ(files.openings[tuned], 1);
}

// The maps of files larger than any control unit's flash are not compared,
// and the reason is told; their bytes are.
TEST(PairComparison, MapsOfFilesTooLargeToHoldAreNotCompared) {
    const TempFolder folder;
    const auto sparse = [&](const std::string& name) {
        const std::string path = folder.path(name);
        std::ofstream(path).close();
        std::filesystem::resize_file(path, kvarnol::largestFileWithMaps + 1);
        return path;
    };
    const std::string original = sparse("original.bin");
    const std::string tuned = sparse("tuned.bin");
    const auto definition = kvarnol::maps::readXdf("<XDFFORMAT version=\"1.60\"></XDFFORMAT>");
    WatchedFileSystem files;
    const auto read = kvarnol::readAndComparePair(files, original, tuned,
                                                  kvarnol::typesInRetryOrder, &definition);
    ASSERT_TRUE(read.comparison && read.comparison->difference && read.comparison->maps);
    EXPECT_TRUE(read.comparison->difference->identical());
    ASSERT_TRUE(read.comparison->maps->failure);
    EXPECT_STREQ(read.comparison->maps->failure->what(), "File too large to hold in memory");
}

} // namespace
