// The forms of code read here are told in docs/ME7-CHECKSUMS.md, with the
// images they were read off.

#include "engine/Me7DataRoutine.h"

#include "engine/Me7Code.h"
#include "engine/WordSearch.h"

#include <algorithm>
#include <map>
#include <set>

namespace kvarnol::me7 {

namespace {

constexpr ByteRange dataWindow = ByteRange::fromOffsets(0x10000, 0x3FFFF);

bool inDataWindow(std::optional<std::int64_t> offset) {
    return offset && *offset >= dataWindow.firstOffset() && *offset <= dataWindow.lastOffset();
}

std::uint32_t registerField(int reg) {
    return 0xF0 + static_cast<std::uint32_t>(reg);
}

// "movb RLk, variable; cmpb RLk, #state" (0xF3, the register, the
// variable's address; 0x47, the register, the state, 0): the test with
// which each state's block begins.
struct StateTest {
    std::int64_t at;
    std::uint32_t variable;
    std::uint32_t state;
};

std::optional<StateTest> stateTestAt(const Me7Image& image, std::int64_t at) {
    if (at < 0 || !image.holds(at, 8) || image.byteAt(at) != 0xF3 || at % 2 != 0 ||
        image.byteAt(at + 1) < 0xF0 || image.byteAt(at + 4) != 0x47 ||
        image.byteAt(at + 5) != image.byteAt(at + 1) || image.byteAt(at + 7) != 0)
        return std::nullopt;
    return StateTest{at, image.wordAt(at + 2), image.byteAt(at + 6)};
}

// "movb RLk, #state; movb variable, RLk" (0xE7, the register, the state,
// 0; 0xF7, the register, the variable's address): the next state set.
std::optional<std::uint32_t> stateSetAt(const Me7Image& image, std::int64_t at,
                                        std::uint32_t variable) {
    if (!image.holds(at, 8) || image.byteAt(at) != 0xE7 || image.byteAt(at + 1) < 0xF0 ||
        image.byteAt(at + 3) != 0 || image.byteAt(at + 4) != 0xF7 ||
        image.byteAt(at + 5) != image.byteAt(at + 1) || image.wordAt(at + 6) != variable)
        return std::nullopt;
    return image.byteAt(at + 2);
}

// An address of the data window loaded into a pair of registers.
std::optional<std::int64_t> dataAddressLoadAt(const Me7Image& image, std::int64_t at) {
    const auto load = pairLoadAt(image, at);
    if (!load)
        return std::nullopt;
    const auto offset = offsetOfCodeAddress(load->value);
    return inDataWindow(offset) ? offset : std::nullopt;
}

// A range's first byte added to the chunk's offset in a pair of registers:
// "add Rn, #low" (0x06, Rn, the word; or 0x08, n and a value below 8) then
// "addc Rn+1, #high" (0x16, Rn+1, the word), the addc at `at`.
struct AddedStart {
    int reg;
    std::int64_t offset;
};

std::optional<AddedStart> addedStartAt(const Me7Image& image, std::int64_t at) {
    if (at < 4 || !image.holds(at, 4) || image.byteAt(at) != 0x16 || image.byteAt(at + 1) < 0xF1)
        return std::nullopt;
    const int reg = static_cast<int>(image.byteAt(at + 1) & 0x0F) - 1;
    const std::uint32_t high = image.wordAt(at + 2);
    std::optional<std::uint32_t> low;
    if (image.byteAt(at - 4) == 0x06 && image.byteAt(at - 3) == registerField(reg))
        low = image.wordAt(at - 2);
    else if (image.byteAt(at - 2) == 0x08 &&
             (image.byteAt(at - 1) >> 4) == static_cast<std::uint32_t>(reg) &&
             (image.byteAt(at - 1) & 0x08) == 0)
        low = image.byteAt(at - 1) & 0x07;
    if (!low)
        return std::nullopt;
    const auto offset = offsetOfCodeAddress(high << 16 | *low);
    if (!inDataWindow(offset))
        return std::nullopt;
    return AddedStart{reg, *offset};
}

// The end of a range whose start was added: what is left of it after the
// chunk at Rn, "mov Rx, Rn; mov Ry, #end; sub Ry, Rx" (0xF0, x and n;
// 0xE6, Ry, the word; 0x20, y and x), `end` the low word of the address
// after the range's last byte.
std::optional<std::int64_t> endAfterChunkAt(const Me7Image& image, std::int64_t at,
                                            const AddedStart& start) {
    if (!image.holds(at, 8) || image.byteAt(at) != 0xF0 ||
        (image.byteAt(at + 1) & 0x0F) != static_cast<std::uint32_t>(start.reg) ||
        image.byteAt(at + 2) != 0xE6 || image.byteAt(at + 3) < 0xF0 || image.byteAt(at + 6) != 0x20)
        return std::nullopt;
    const std::uint32_t x = image.byteAt(at + 1) >> 4;
    const std::uint32_t y = image.byteAt(at + 3) & 0x0F;
    if (image.byteAt(at + 7) != (y << 4 | x))
        return std::nullopt;
    const std::int64_t end = (start.offset & ~std::int64_t{0xFFFF}) | image.wordAt(at + 4);
    return end > start.offset ? std::optional<std::int64_t>(end - 1) : std::nullopt;
}

// A stretch of the data read whole, "mov Rn, #low; mov Rn+1, #high; mov
// Rn+2, #length" (0xE0, the length and n+2 for a length below 16; or 0xE6,
// Rn+2, the word) and a far call right after: the pre-block.
std::optional<ByteRange> stretchReadAt(const Me7Image& image, std::int64_t at) {
    const auto load = pairLoadAt(image, at);
    if (!load || !inDataWindow(offsetOfCodeAddress(load->value)))
        return std::nullopt;
    const std::int64_t next = at + 8;
    if (!image.holds(next, 4))
        return std::nullopt;
    std::int64_t length = 0;
    std::int64_t call = 0;
    if (image.byteAt(next) == 0xE0 &&
        (image.byteAt(next + 1) & 0x0F) == static_cast<std::uint32_t>(load->reg + 2)) {
        length = image.byteAt(next + 1) >> 4;
        call = next + 2;
    } else if (image.byteAt(next) == 0xE6 &&
               image.byteAt(next + 1) == registerField(load->reg + 2)) {
        length = image.wordAt(next + 2);
        call = next + 4;
    }
    if (length == 0 || !farCallAt(image, call))
        return std::nullopt;
    const std::int64_t first = *offsetOfCodeAddress(load->value);
    return ByteRange::fromOffsets(first, first + length - 1);
}

// The place of a stored value, loaded into a pair of registers and handed
// to the routine that reads it: an address of the flash outside the data
// window, and a far call right after.
std::optional<std::int64_t> storedValueLoadAt(const Me7Image& image, std::int64_t at) {
    const auto load = pairLoadAt(image, at);
    if (!load)
        return std::nullopt;
    const auto offset = offsetOfCodeAddress(load->value);
    if (!offset || inDataWindow(offset) || !farCallAt(image, at + 8))
        return std::nullopt;
    return offset;
}

// A CRC is finished by inverting its bits: "xor Rn, #0xFFFF" (0x56, Rn,
// 0xFFFF), or 0xFFFFFFFF loaded into a pair of registers to invert it with.
bool invertsAt(const Me7Image& image, std::int64_t at) {
    if (image.holds(at, 4) && image.byteAt(at) == 0x56 && image.byteAt(at + 1) >= 0xF0 &&
        image.wordAt(at + 2) == 0xFFFF)
        return true;
    const auto load = pairLoadAt(image, at);
    return load && load->value == 0xFFFFFFFF;
}

// What one state's block does.
struct Block {
    std::optional<ByteRange> range;
    std::vector<std::int64_t> storedValues;
    bool finishesCrc = false;
    std::optional<ByteRange> preBlock;
    std::optional<std::uint32_t> next;
};

// The longest a block runs; blocks end where the next state's test begins.
constexpr std::int64_t longestBlock = 0x400;

// One instruction of a block, by its first byte: each form read here
// begins with its own.
void readInstruction(const Me7Image& image, std::int64_t at, const StateTest& test, Block& block,
                     std::optional<std::int64_t>& start, std::optional<AddedStart>& added) {
    switch (image.byteAt(at)) {
    case 0xE7:
        if (!block.next)
            block.next = stateSetAt(image, at, test.variable);
        return;
    case 0x56:
        block.finishesCrc = block.finishesCrc || invertsAt(image, at);
        return;
    case 0x16:
        if (!start && !added && !block.range)
            added = addedStartAt(image, at);
        return;
    case 0xF0:
        if (added && !block.range)
            if (const auto last = endAfterChunkAt(image, at, *added))
                block.range = ByteRange::fromOffsets(added->offset, *last);
        return;
    case 0xE6:
        break;
    default:
        return;
    }
    if (invertsAt(image, at)) {
        block.finishesCrc = true;
    } else if (const auto stretch = stretchReadAt(image, at)) {
        if (!block.preBlock)
            block.preBlock = stretch;
    } else if (const auto place = storedValueLoadAt(image, at)) {
        block.storedValues.push_back(*place);
    } else if (const auto address = dataAddressLoadAt(image, at); address && !block.range) {
        if (!start && !added)
            start = address;
        else if (start && *address >= *start)
            block.range = ByteRange::fromOffsets(*start, *address);
    }
}

Block readBlock(const Me7Image& image, const StateTest& test, std::int64_t end) {
    Block block;
    std::optional<std::int64_t> start;
    std::optional<AddedStart> added;
    for (std::int64_t at = test.at + 8; at < end; at += 2)
        readInstruction(image, at, test, block, start, added);
    return block;
}

// The state tests of one variable, from the first range's on, as long as
// another follows within a block's length; each state's block read when
// the walk comes to it.
class StateMachine {
public:
    // The tests are found by their "cmpb RLk, #state" word (0x47, 0xF0 +
    // k), searched a vector register at a time.
    StateMachine(const Me7Image& image, const StateTest& first) : image_(image), tests_{first} {
        for (std::int64_t at = first.at + 2;;) {
            const std::int64_t end = std::min(tests_.back().at + longestBlock + 4, image.size());
            if (at + 4 >= end)
                break;
            const auto words = image.bytes().subspan(static_cast<std::size_t>(at + 4),
                                                     static_cast<std::size_t>(end - at - 4));
            const std::int64_t compare =
                at + 4 + static_cast<std::int64_t>(findMaskedWord(words, 0xF0FF, 0xF047));
            if (compare >= end)
                break;
            if (const auto test = stateTestAt(image, compare - 4);
                test && test->variable == first.variable)
                tests_.push_back(*test);
            at = compare - 2;
        }
    }

    // The block of `state`: the first test of it, up to the next test.
    const Block* block(std::uint32_t state) {
        if (const auto read = blocks_.find(state); read != blocks_.end())
            return &read->second;
        for (std::size_t i = 0; i < tests_.size(); ++i)
            if (tests_[i].state == state)
                return &blocks_.emplace(state, readBlock(image_, tests_[i], endOf(i)))
                            .first->second;
        return nullptr;
    }

    // Each state's block, read.
    std::vector<const Block*> everyBlock() {
        std::vector<const Block*> blocks;
        for (const StateTest& test : tests_)
            blocks.push_back(block(test.state));
        return blocks;
    }

private:
    std::int64_t endOf(std::size_t test) const {
        const std::int64_t farthest = std::min(tests_[test].at + longestBlock, image_.size());
        return test + 1 < tests_.size() ? std::min(tests_[test + 1].at, farthest) : farthest;
    }

    const Me7Image& image_;
    std::vector<StateTest> tests_;
    std::map<std::uint32_t, Block> blocks_;
};

// The routine's ranges and stored values in the order its states follow
// each other, from the first range's state. A stored value compared in a
// block that finishes a CRC is the CRC of the range read last; any other
// is the sum's. The pre-block is read where the routine starts, in a block
// of its own or at the end of another.
DataRoutine walk(StateMachine& machine, std::uint32_t firstState) {
    DataRoutine routine;
    std::vector<std::int64_t> sumPlaces;
    std::set<std::uint32_t> visited;
    for (std::optional<std::uint32_t> state = firstState; state && visited.insert(*state).second;) {
        const Block* block = machine.block(*state);
        if (!block)
            break;
        if (block->range) {
            routine.ranges.push_back(*block->range);
            routine.crcPlaces.emplace_back();
        }
        for (const std::int64_t place : block->storedValues) {
            if (block->finishesCrc && !routine.crcPlaces.empty() && !routine.crcPlaces.back())
                routine.crcPlaces.back() = place;
            else
                sumPlaces.push_back(place);
        }
        state = block->next;
    }
    if (sumPlaces.size() == 1)
        routine.sumPlace = sumPlaces.front();
    return routine;
}

std::optional<ByteRange> preBlockOf(StateMachine& machine) {
    for (const Block* block : machine.everyBlock())
        if (block->preBlock)
            return block->preBlock;
    return std::nullopt;
}

// The state test before a range's load, a few instructions back.
std::optional<StateTest> stateTestBefore(const Me7Image& image, std::int64_t at) {
    constexpr std::int64_t farthestBack = 0x40;
    for (std::int64_t before = at - 8; before >= std::max<std::int64_t>(0, at - farthestBack);
         before -= 2)
        if (const auto test = stateTestAt(image, before))
            return test;
    return std::nullopt;
}

// The first state test of each variable that the blocks of two ranges'
// loads or more test, in the order of the code: where each routine that may
// check the data begins. Range loads are found by the high word of an
// address in the data window, 0x0081 to 0x0083, which the image's survey
// lists.
std::vector<StateTest> firstRangeTests(const Me7Image& image) {
    std::map<std::uint32_t, std::set<std::uint32_t>> statesOf;
    std::map<std::uint32_t, StateTest> firstOf;
    for (const std::int64_t high : image.survey().flashHighWords) {
        const std::uint32_t word = image.wordAt(high);
        if (word < 0x81 || word > 0x83)
            continue;
        std::optional<std::int64_t> load;
        if (dataAddressLoadAt(image, high - 6))
            load = high - 6;
        else if (addedStartAt(image, high - 2))
            load = high - 2;
        if (!load)
            continue;
        if (const auto test = stateTestBefore(image, *load)) {
            statesOf[test->variable].insert(test->state);
            firstOf.try_emplace(test->variable, *test);
        }
    }
    std::vector<StateTest> tests;
    for (const auto& [variable, states] : statesOf)
        if (states.size() >= 2)
            tests.push_back(firstOf.at(variable));
    std::sort(tests.begin(), tests.end(),
              [](const StateTest& a, const StateTest& b) { return a.at < b.at; });
    return tests;
}

// How much of the data a routine checks: its ranges, then its stored values.
std::pair<std::size_t, std::size_t> extent(const DataRoutine& routine) {
    return {routine.ranges.size(),
            std::count_if(routine.crcPlaces.begin(), routine.crcPlaces.end(),
                          [](const auto& place) { return place.has_value(); }) +
                (routine.sumPlace ? 1 : 0)};
}

} // namespace

// Other state machines load data addresses too; the routine that checks
// the data is the one that walks through the most ranges.
std::optional<DataRoutine> readDataRoutine(const Me7Image& image) {
    std::optional<DataRoutine> best;
    // The best routine's machine, whose blocks read so far serve the search
    // for its pre-block.
    std::optional<StateMachine> bestMachine;
    for (const StateTest& first : firstRangeTests(image)) {
        StateMachine machine(image, first);
        DataRoutine routine = walk(machine, first.state);
        if (routine.ranges.size() >= 2 && (!best || extent(routine) > extent(*best))) {
            best = std::move(routine);
            bestMachine.emplace(std::move(machine));
        }
    }
    if (best)
        best->preBlock = preBlockOf(*bestMachine);
    return best;
}

} // namespace kvarnol::me7
