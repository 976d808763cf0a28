/*
 * Checks kvarnol::compareFiles by comparing in-memory pairs with a deliberately simple
 * byte-by-byte reference, both results turned into text so that a mismatch can be read. Further
 * tests hold each search for a first difference to a known answer, and hand scans to the
 * comparison to see that they find what a scan alone finds. Others count how often the bytes of
 * held files are read, and check which file an error names and that a stop request is obeyed. Many
 * offsets are laid around the comparison's block boundaries, where a run, marker or number can be
 * split between two reads.
 */
#include "engine/FileDifference.h"
#include "MemoryFile.h"
#include "engine/HeldFile.h"
#include "engine/Scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <random>

namespace {

using kvarnol::ByteRange;
using kvarnol::ComparedFile;
using kvarnol::FileDifference;

// Some expected texts below hold numbers worked out from a block of 262144 bytes: 3 * block + 100
// appears there as 786532. Another block size needs those texts worked out again.
constexpr std::size_t block = kvarnol::comparisonBlockSize;
constexpr std::size_t cap = FileDifference::mostRangesKept;

// The comparison written out plainly, a byte at a time.
FileDifference reference(const std::string& original, const std::string& tuned) {
    // Walks to the end of the longer string, so each byte past the shorter one's end counts as
    // differing. The ranges collect without limit here and are cut to the cap only at the end.
    FileDifference difference;
    difference.originalSize = static_cast<std::int64_t>(original.size());
    difference.tunedSize = static_cast<std::int64_t>(tuned.size());
    for (std::size_t i = 0; i < std::max(original.size(), tuned.size()); ++i) {
        if (i < original.size() && i < tuned.size() && original[i] == tuned[i])
            continue;
        // Positions count from 1 and both ends of a range are included: a change at offset 500
        // alone gives 501-501.
        const auto position = static_cast<std::int64_t>(i) + 1;
        ++difference.differingBytes;
        // Only a direct neighbour extends the last range. Offsets 40 and 42 give positions 41 and
        // 43, and since 41 is not 43 - 1 a second range begins.
        if (!difference.ranges.empty() && difference.ranges.back().last == position - 1)
            difference.ranges.back().last = position;
        else
            difference.ranges.push_back({position, position});
    }
    // The count has to be taken before the cut, as it tells how many ranges there were and not how
    // many were kept.
    difference.rangeCount = static_cast<std::int64_t>(difference.ranges.size());
    difference.ranges.resize(std::min(difference.ranges.size(), cap));
    return difference;
}

// "sizes A/B, N bytes in M ranges: FIRST-LAST ..." for readable failures.
std::string describe(const FileDifference& difference) {
    // The tests compare results through this text, so a field of FileDifference that is left out
    // here goes unchecked by them.
    std::string text = "sizes " + std::to_string(difference.originalSize) + "/" +
                       std::to_string(difference.tunedSize) + ", " +
                       std::to_string(difference.differingBytes) + " bytes in " +
                       std::to_string(difference.rangeCount) + " ranges:";
    for (const ByteRange& range : difference.ranges)
        text += " " + std::to_string(range.first) + "-" + std::to_string(range.last);
    return text;
}

// Passes each file's present size as the size it was opened with, so no change of size is seen.
// Tests that need the two to disagree call compareFiles themselves.
FileDifference compare(const std::string& original, const std::string& tuned) {
    MemoryFile originalFile(original);
    MemoryFile tunedFile(tuned);
    return kvarnol::compareFiles(originalFile, originalFile.size(), tunedFile, tunedFile.size());
}

// Bytes that differ from one position to the next, so that a change shows.
std::string counting(std::size_t size) {
    // Neighbours differ by 7 or 8 modulo 256. The i / 251 term keeps the pattern from repeating
    // every 256 bytes: offset 0 holds 0, offset 256 holds 1793 modulo 256, which is 1. Bytes one
    // block apart differ too, by 20 or 21, so comparing the wrong blocks with each other would
    // show.
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(i * 7 + i / 251);
    return bytes;
}

// Inverting all bits gives a different value whatever the byte was. An offset must lie inside the
// string, and naming it twice would restore the byte.
std::string changedAt(std::string bytes, std::initializer_list<std::size_t> offsets) {
    for (const std::size_t offset : offsets)
        bytes[offset] = static_cast<char>(~bytes[offset]);
    return bytes;
}

TEST(FileDifference, EqualsAPlainComparisonOnEveryKindOfPair) {
    const std::string file = counting(1000);
    const std::string many = counting(6 * cap);
    // Every second byte is changed, so no two changes touch: 6 * cap bytes give 3 * cap ranges of
    // one byte each, three times what is kept.
    std::string manyChanged = many;
    for (std::size_t i = 0; i < manyChanged.size(); i += 2)
        manyChanged[i] = static_cast<char>(~manyChanged[i]);
    // Three whole blocks and a last one of 100 bytes, so that both full and partial blocks are
    // compared.
    const std::string large = counting(3 * block + 100);
    struct Case {
        std::string name;
        std::string original;
        std::string tuned;
        std::string expected;
    };
    // Texts written by hand guard against an error that the reference and the comparison might
    // share. An empty text leaves a case to the reference alone, as for the pair whose kept ranges
    // would make a very long line.
    const std::vector<Case> cases{
        {"identical", file, file, "sizes 1000/1000, 0 bytes in 0 ranges:"},
        {"both empty", "", "", "sizes 0/0, 0 bytes in 0 ranges:"},
        {"one byte", file, changedAt(file, {500}), "sizes 1000/1000, 1 bytes in 1 ranges: 501-501"},
        {"first and last byte", file, changedAt(file, {0, 999}),
         "sizes 1000/1000, 2 bytes in 2 ranges: 1-1 1000-1000"},
        {"adjacent bytes are one range", file, changedAt(file, {40, 41, 42}),
         "sizes 1000/1000, 3 bytes in 1 ranges: 41-43"},
        {"one equal byte between two ranges", file, changedAt(file, {40, 42}),
         "sizes 1000/1000, 2 bytes in 2 ranges: 41-41 43-43"},
        {"tuned longer", file, file + "xyz", "sizes 1000/1003, 3 bytes in 1 ranges: 1001-1003"},
        {"original longer", file + "xyz", file, "sizes 1003/1000, 3 bytes in 1 ranges: 1001-1003"},
        {"a run up to the shorter end goes on past it", file, changedAt(file, {998, 999}) + "xyz",
         "sizes 1000/1003, 5 bytes in 1 ranges: 999-1003"},
        {"original empty", "", "abc", "sizes 0/3, 3 bytes in 1 ranges: 1-3"},
        {"tuned empty", "abc", "", "sizes 3/0, 3 bytes in 1 ranges: 1-3"},
        {"a run across a block boundary", large, changedAt(large, {block - 1, block, 2 * block}),
         "sizes 786532/786532, 3 bytes in 2 ranges: 262144-262145 524289-524289"},
        {"the shorter ends inside a later block", large, large.substr(0, 2 * block + 7),
         "sizes 786532/524295, 262237 bytes in 1 ranges: 524296-786532"},
        {"more ranges than are kept", many, manyChanged, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FileDifference found = compare(c.original, c.tuned);
        EXPECT_EQ(describe(found), describe(reference(c.original, c.tuned)));
        if (!c.expected.empty()) {
            EXPECT_EQ(describe(found), c.expected);
        }
    }
    // Past the cap the ranges are still counted, though no longer kept: rangeCount is 3 * cap
    // while the list stays at cap.
    const FileDifference cut = compare(many, manyChanged);
    EXPECT_EQ(cut.rangeCount, 3 * static_cast<std::int64_t>(cap));
    EXPECT_EQ(cut.ranges.size(), cap);
    EXPECT_TRUE(cut.rangesCut());
    EXPECT_FALSE(compare(file, changedAt(file, {1})).rangesCut());
}

// Sizes and changes around the eight-byte words and rounds of 32 bytes
// that the comparison takes at once.
TEST(FileDifference, EqualsAPlainComparisonOnPseudoRandomPairs) {
    // A fixed seed makes each run draw the same numbers, so the round named in a failure can be
    // repeated.
    std::mt19937 random(20261215);
    for (int round = 0; round < 500; ++round) {
        // Lengths from 0 to 299 bytes. The tuned string loses up to two bytes at its end and then
        // gains up to two. Where the original is shorter than what is to be taken off, the
        // unsigned subtraction wraps to a huge count and substr keeps the whole string.
        const std::string original = counting(random() % 300);
        std::string tuned =
            original.substr(0, original.size() - random() % 3) + std::string(random() % 3, '\x55');
        // The XOR value is 1 to 255, never 0, so each step alters its byte. Two steps may hit one
        // byte and cancel out, which does no harm as the reference looks at the final bytes.
        for (std::size_t changes = random() % 6; changes > 0 && !tuned.empty(); --changes)
            tuned[random() % tuned.size()] ^= static_cast<char>(1 + random() % 255);
        SCOPED_TRACE(round);
        EXPECT_EQ(describe(compare(original, tuned)), describe(reference(original, tuned)));
    }
}

// Pairs of every length up to a few rounds of each way, the first
// difference anywhere in them or nowhere, starting at any alignment.
TEST(FileDifference, EveryWayOfFirstDifferenceFindsTheFirstDifferingByte) {
    const auto searches = kvarnol::differenceSearchesOfThisProcessor();
#if defined(__x86_64__)
    ASSERT_GE(searches.size(), 2u) << "the plain way and at least SSE2";
#endif
    std::mt19937 random(20261215);
    for (int round = 0; round < 3000; ++round) {
        const std::string a = counting(random() % 600);
        std::string b = a;
        // Both strings are searched from this offset on, and the expected index counts from it,
        // not from the string's beginning.
        const std::size_t start = a.empty() ? 0 : random() % a.size();
        // Where nothing differs, a search gives the length of what it was handed: 100 bytes from
        // offset 30 on give 70.
        std::size_t expected = a.size() - start;
        // About three rounds in four get a difference. The check for a length above 0 also keeps
        // the modulo below from dividing by zero.
        if (random() % 4 != 0 && expected > 0) {
            expected = random() % expected;
            // More bytes are changed after the first one, 1 to 50 apart, so that a search which
            // reports a later difference in the same register or word is caught. Bytes before the
            // expected index stay equal.
            for (std::size_t at = start + expected; at < b.size(); at += 1 + random() % 50)
                b[at] = static_cast<char>(b[at] ^ (1 + random() % 255));
        }
        const auto from = [start](const std::string& bytes) {
            return std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())
                .subspan(start);
        };
        for (const auto& search : searches)
            ASSERT_EQ(search.find(from(a), from(b)), expected)
                << "round " << round << ", " << search.name;
    }
}

// "POSITION TEXT" of each match of each type.
std::vector<std::string> lines(const std::vector<kvarnol::TypeMatches>& found) {
    std::vector<std::string> lines;
    // A type without matches adds no line, so results that differ only in listing such a type
    // count as the same.
    for (const kvarnol::TypeMatches& ofType : found)
        for (const kvarnol::Match& match : ofType.matches)
            lines.push_back(std::string(ofType.type.id) + " " +
                            std::to_string(match.markerPosition) + " " + match.text);
    return lines;
}

// What a scan handed the blocks of a comparison found, beside what
// scanFileWithNumbers finds alone.
void expectSameAsScanFileAlone(kvarnol::BlockScan& scan, MemoryFile& file,
                               std::span<const kvarnol::ControlUnitType> types) {
    // Taken only after compareFiles has returned, when the scan has been given its blocks.
    const kvarnol::ScanResult along = scan.takeResult();
    const kvarnol::ScanResult alone = kvarnol::scanFileWithNumbers(file, file.size(), types);
    EXPECT_EQ(lines(along.matches), lines(alone.matches));
    EXPECT_TRUE(along.numbers == alone.numbers) << along.numbers.hardware.value_or("(none)");
    // Without this, two scans that both found no number would pass as equal.
    EXPECT_TRUE(along.numbers.hardware);
}

// The reading of the comparison identifies both files as scanFile does:
// with markers and numbers astride its blocks, with a scan that stops long
// before the comparison does, and past the end of the shorter file.
TEST(FileDifference, ScansAlongFindWhatScanFileFinds) {
    // The filler byte 1 is neither a letter nor a digit, so it adds nothing to the markers and
    // numbers placed below.
    std::string original(3 * block + 500, '\x01');
    // Six characters starting three before the boundary put "9ME" at the end of one block and "7
    // 1" at the start of the next, so the marker itself is split.
    for (const std::size_t boundary : {block, 2 * block})
        original.replace(boundary - 3, 6, "9ME7 " + std::to_string(boundary / block));
    original.replace(1000, 6, "1 EDC1");
    original.replace(2 * block + 1000, 20, "02612070361037362287");
    // The first change hits the 9 before the first split marker, the second the eleventh of the
    // twenty digits. One more block of filler then puts the last marker and number well past the
    // original's end.
    const std::string tuned = changedAt(original, {block - 3, 2 * block + 1010}) +
                              std::string(block, 1) + "  ME7 4 0281010123 ";
    using Types = std::span<const kvarnol::ControlUnitType>;
    for (const Types types :
         {Types(kvarnol::typesInRetryOrder), Types(kvarnol::controlUnitTypeById("edc"), 1)}) {
        // Both orders are run so that the longer file is the first one once and the second one
        // once.
        for (const auto& [first, second] :
             {std::pair{original, tuned}, std::pair{tuned, original}}) {
            MemoryFile firstFile(first);
            MemoryFile secondFile(second);
            kvarnol::BlockScan firstScan(firstFile, firstFile.size(), types);
            kvarnol::BlockScan secondScan(secondFile, secondFile.size(), types);
            // Both scans are told to read numbers before the comparison starts, since it hands
            // them the blocks as it goes.
            firstScan.readNumbers();
            secondScan.readNumbers();
            const FileDifference found =
                kvarnol::compareFiles(firstFile, firstFile.size(), secondFile, secondFile.size(),
                                      &firstScan, &secondScan);
            EXPECT_EQ(describe(found), describe(reference(first, second)));
            expectSameAsScanFileAlone(firstScan, firstFile, types);
            expectSameAsScanFileAlone(secondScan, secondFile, types);
        }
    }
}

// Files held in memory are read once for the comparison, their scans and
// what is kept for the check of their checksums; the longer file's bytes
// that no scan wants are read by whole() at the end.
TEST(FileDifference, HeldFilesAreReadOnceForEverything) {
    std::string original(3 * block + 500, '\x01');
    original.replace(block - 3, 6, "9ME7 1");
    // The twenty digits start ten before the boundary, so ten lie in each block. The tuned file's
    // change at 2 * block + 10 is the byte just after them and leaves them whole.
    original.replace(2 * block - 10, 20, "02612070361037362287");
    original.replace(1000, 6, "1 EDC1");
    const std::string tuned = changedAt(original, {block - 3, 2 * block + 10}) +
                              std::string(1000, 1) + "  ME7 4 0281010123 ";
    const auto types = std::span(kvarnol::typesInRetryOrder);
    // Without scans the comparison alone asks for bytes, and whole() has to fetch what lies past
    // the shorter file's end.
    for (const bool scanned : {true, false}) {
        for (const auto& [first, second] :
             {std::pair{original, tuned}, std::pair{tuned, original}}) {
            SCOPED_TRACE(scanned);
            CountingFile firstFile(first);
            CountingFile secondFile(second);
            kvarnol::HeldFile firstHeld(firstFile, firstFile.size());
            kvarnol::HeldFile secondHeld(secondFile, secondFile.size());
            kvarnol::BlockScan firstScan(firstHeld, firstFile.size(), types);
            kvarnol::BlockScan secondScan(secondHeld, secondFile.size(), types);
            firstScan.readNumbers();
            secondScan.readNumbers();
            const FileDifference found = kvarnol::compareFiles(
                firstHeld, firstFile.size(), secondHeld, secondFile.size(),
                scanned ? &firstScan : nullptr, scanned ? &secondScan : nullptr);
            // Has to come before the counts are checked: until then the longer file may have bytes
            // that nothing has read.
            const auto firstBytes = firstHeld.whole();
            const auto secondBytes = secondHeld.whole();

            EXPECT_EQ(firstFile.byteNotReadOnce(), "");
            EXPECT_EQ(secondFile.byteNotReadOnce(), "");
            EXPECT_EQ(std::string(firstBytes.begin(), firstBytes.end()), first);
            EXPECT_EQ(std::string(secondBytes.begin(), secondBytes.end()), second);
            EXPECT_EQ(describe(found), describe(reference(first, second)));
            if (!scanned)
                continue;
            // The scans to compare with read files of their own, so they add nothing to the
            // counted readings.
            MemoryFile firstAlone(first);
            MemoryFile secondAlone(second);
            expectSameAsScanFileAlone(firstScan, firstAlone, types);
            expectSameAsScanFileAlone(secondScan, secondAlone, types);
        }
    }
}

// A failure of either file says which file failed, also when a file has
// become shorter or longer than it was when it was opened.
TEST(FileDifference, AFailureToReadNamesTheFile) {
    const std::string bytes = counting(3 * block);
    const auto size = static_cast<std::int64_t>(bytes.size());
    struct Case {
        std::string name;
        std::function<void(MemoryFile& original, MemoryFile& tuned)> failure;
        // The sizes passed to compareFiles as those at opening. Making one differ from the real
        // length stands for a file that changed in between.
        std::int64_t originalSize;
        std::int64_t tunedSize;
        ComparedFile file;
        std::string message;
    };
    const std::vector<Case> cases{
        {"read error in the second file",
         [](MemoryFile&, MemoryFile& tuned) { tuned.failFrom = block + 1; }, size, size,
         ComparedFile::Tuned, "I/O error 5"},
        {"read error in the first file",
         [](MemoryFile& original, MemoryFile&) { original.failFrom = 2 * block + 1; }, size, size,
         ComparedFile::Original, "I/O error 5"},
        {"the first file shrinks",
         [](MemoryFile& original, MemoryFile&) { original.readable = block + 10; }, size, size,
         ComparedFile::Original, "Read beyond end of file"},
        // Every read gave what was asked, but the size at the end is another:
        // the bytes past the shorter file's end are not read.
        {"the second file was longer when it was opened", [](MemoryFile&, MemoryFile&) {}, size,
         size + 1, ComparedFile::Tuned, "File changed while being read"},
        {"the second file has grown", [](MemoryFile&, MemoryFile&) {}, size, size - 1,
         ComparedFile::Tuned, "File changed while being read"},
        {"the first file has grown", [](MemoryFile&, MemoryFile&) {}, size - 1, size,
         ComparedFile::Original, "File changed while being read"},
        // The second file is read ahead on a thread of its own; its failures
        // still come in the order of the file's blocks.
        {"both fail, the second file in an earlier block",
         [](MemoryFile& original, MemoryFile& tuned) {
             // The first file fails in the third block and the second already in the second block,
             // so the second file's error is the one expected.
             original.failFrom = 2 * block + 1;
             tuned.readable = block + 10;
         },
         size, size, ComparedFile::Tuned, "Read beyond end of file"},
        {"both fail in the same block",
         [](MemoryFile& original, MemoryFile& tuned) {
             // Within one block the first file's error takes precedence.
             original.failFrom = block + 1;
             tuned.failFrom = block + 1;
         },
         size, size, ComparedFile::Original, "I/O error 5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryFile original(bytes);
        MemoryFile tuned(bytes);
        c.failure(original, tuned);
        // Caught by hand rather than with EXPECT_THROW, because the file named in the error is
        // checked as well as its message. An exception of another type is not caught here and
        // fails the test.
        try {
            kvarnol::compareFiles(original, c.originalSize, tuned, c.tunedSize);
            ADD_FAILURE() << "no error";
        } catch (const kvarnol::ComparedFileError& error) {
            EXPECT_EQ(error.file(), c.file);
            EXPECT_STREQ(error.what(), c.message.c_str());
        }
    }
}

// A stop request ends the comparison before the next block, also while the
// second file's reading waits for the first one to catch up.
TEST(FileDifference, StopsBeforeTheNextBlock) {
    // A file that asks for the stop once its `stopAt`th block has been read.
    class StoppingFile : public MemoryFile {
    public:
        StoppingFile(std::string bytes, std::stop_source& stop, std::size_t stopAt)
            : MemoryFile(std::move(bytes)), stop_(stop), stopAt_(stopAt) {}
        std::size_t readAt(std::int64_t offset, std::span<std::uint8_t> buffer) override {
            // Offsets count from 0 and blocks from 1: offset 262144 gives block 2. The request is
            // made just before the read, which still delivers its bytes, so the comparison has to
            // notice the stop by itself.
            if (static_cast<std::size_t>(offset) / block + 1 == stopAt_)
                stop_.request_stop();
            return MemoryFile::readAt(offset, buffer);
        }

    private:
        std::stop_source& stop_;
        std::size_t stopAt_;
    };
    const std::string bytes = counting(40 * block);
    // The first block, an early one, and the last but one of 40, after which there is still a
    // block to stop before.
    for (const std::size_t stopAt : {1u, 2u, 39u}) {
        SCOPED_TRACE(stopAt);
        // Declared before the file that keeps a reference to it, so that it outlives that file.
        std::stop_source stop;
        StoppingFile original(bytes, stop, stopAt);
        MemoryFile tuned(bytes);
        EXPECT_THROW(kvarnol::compareFiles(original, original.size(), tuned, tuned.size(), nullptr,
                                           nullptr, stop.get_token()),
                     kvarnol::ScanStopped);
    }
}

} // namespace
