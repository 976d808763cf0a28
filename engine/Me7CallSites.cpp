#include "engine/Me7CallSites.h"

#include "engine/Me7Code.h"
#include "engine/Me7CodeWords.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace kvarnol::me7 {

namespace {

// How far after a load of R12 its call is looked for, and how far before
// a call its instructions are read at most: the loads of the four
// argument registers and the pushes, and the call before them whose
// result is pushed or passed, take up to about sixteen instructions.
constexpr std::size_t windowBytes = 64;
constexpr std::size_t mostBytesBefore = 96;

constexpr std::uint8_t farCall = 0xDA;

// What an instruction does, as far as the arguments of a call go; its
// first byte tells.
enum class Does : std::uint8_t {
    writesNoRegister,      // comparisons, stores, mul and div (into MDH, MDL), nop
    extendsAddresses,      // extp, exts, extpr, extsr: the next instructions' addresses
    writesNamedRegister,   // the register its second byte names, where 0xF0 + n names Rn
    writesNibbleRegisters, // either register a nibble of its second byte names
    loadsImmediate,        // mov Rn, #word
    loadsNibble,           // mov Rn, #nibble
    loadsWord,             // mov Rn, address
    loadsByte,             // movbz Rn, address; movbs Rn, address
    copies,                // mov Rn, Rm
    pushes,                // mov [-Rm], Rn
    addsNibble,            // add Rn, #0 to #7
    addsWord,              // add Rn, #word
    callsFar,              // calls segment, address: the result in R4
    calls,                 // calla, callr, calli
    // From here on the instructions that jump or leave.
    jumpsRelative, // jmpr cc, relative
    jumpsOnBit,    // jb, jnb, jbc, jnbs bit, relative
    jumpsAbsolute, // jmpa cc, address in the code's segment
    leaves,        // jmps, jmpi, ret, rets, reti, retp
};

constexpr Does whatItDoes(std::uint32_t opcode) {
    const std::uint32_t row = opcode >> 4;
    const std::uint32_t column = opcode & 0x0F;
    if (column == 0x0D)
        return Does::jumpsRelative;
    switch (opcode) {
    case 0xE6:
        return Does::loadsImmediate;
    case 0xE0:
        return Does::loadsNibble;
    case 0xF2:
        return Does::loadsWord;
    case 0xC2:
    case 0xD2:
        return Does::loadsByte;
    case 0xF0:
        return Does::copies;
    case 0x88:
        return Does::pushes;
    case 0x08:
        return Does::addsNibble;
    case 0x06:
        return Does::addsWord;
    case 0xDA:
        return Does::callsFar;
    case 0xCA:
    case 0xBB:
    case 0xAB:
        return Does::calls;
    case 0x8A:
    case 0x9A:
    case 0xAA:
    case 0xBA:
        return Does::jumpsOnBit;
    case 0xEA:
        return Does::jumpsAbsolute;
    case 0xFA:
    case 0x9C:
    case 0xCB:
    case 0xDB:
    case 0xFB:
    case 0xEB:
        return Does::leaves;
    case 0x0B: // mul, mulu, div, divu, divl, divlu
    case 0x1B:
    case 0x4B:
    case 0x5B:
    case 0x6B:
    case 0x7B:
    case 0x84: // mov [Rw], memory; movb [Rw], memory
    case 0xA4:
    case 0xB8: // mov [Rw], Rw; movb [Rw], Rb; mov [Rw], [Rw]; movb [Rw], [Rw]
    case 0xB9:
    case 0xC8:
    case 0xC9:
    case 0xC4: // mov [Rw + #data16], Rw; movb [Rw + #data16], Rb
    case 0xE4:
    case 0xF6: // mov memory, register; movb memory, register
    case 0xF7:
    case 0xCC: // nop
    case 0xD1: // atomic, extr
        return Does::writesNoRegister;
    case 0xD7: // extp, exts, extpr, extsr #page or #segment
    case 0xDC: // the same with the page or segment in Rw
        return Does::extendsAddresses;
    case 0x94: // the moves between memory and [Rw] or [Rw + #data16]: two registers
    case 0xB4:
    case 0xD4:
    case 0xF4:
        return Does::writesNibbleRegisters;
    default:
        break;
    }
    if (opcode < 0x80 && (column == 0x4 || column == 0x5)) // "op memory, register"
        return Does::writesNoRegister;
    if (row == 0x4 && column <= 0x9) // cmp, cmpb
        return Does::writesNoRegister;
    if (column >= 0x0E) // bclr, bset: a general register's bit from 0xF0 on
        return Does::writesNamedRegister;
    return instructionLength(static_cast<std::uint8_t>(opcode)) == 4 ? Does::writesNamedRegister
                                                                     : Does::writesNibbleRegisters;
}

// Each instruction's length and what it does, by its first byte, looked
// up: every instruction of every window is decoded.
struct Opcode {
    std::uint8_t length;
    Does does;
};

constexpr std::array<Opcode, 256> opcodes = [] {
    std::array<Opcode, 256> table{};
    for (std::uint32_t opcode = 0; opcode < table.size(); ++opcode)
        table[opcode] = {
            static_cast<std::uint8_t>(instructionLength(static_cast<std::uint8_t>(opcode))),
            whatItDoes(opcode)};
    return table;
}();

std::uint32_t wordAt(std::span<const std::uint8_t> image, std::size_t at) {
    return image[at] | static_cast<std::uint32_t>(image[at + 1]) << 8;
}

// What a register holds along one path, packed in one word of four bytes
// (a path's state is copied at each jump and compared where paths meet):
// the kind in the low byte and above it the immediate or the variable's
// address, or for a call's result how many words before the call it was
// read. Zero holds nothing known.
using Held = std::uint32_t;

Held packed(HeldValue::Kind kind, std::uint32_t payload) {
    return static_cast<std::uint32_t>(kind) | payload << 8;
}

HeldValue::Kind kindOf(Held value) {
    return static_cast<HeldValue::Kind>(value & 0xFF);
}

// The extension of the next instructions' addresses that an "extp" or
// "exts" prefix gives: none, a page, a segment, or one held in a register
// and not known.
enum class Extension : std::uint32_t { none, page, segment, unknown };

struct Extended {
    Extension by;
    std::uint32_t number; // the page's or the segment's
};

// What the registers and the last words pushed hold along one path;
// nothing known where value-initialized ("Registers{}").
struct Registers {
    std::array<Held, 16> held;
    std::array<Held, 4> stack; // the last word pushed first
    std::uint32_t depth;       // how many of `stack` are known
    Extended extension;        // of the addresses of the next `extended` instructions
    std::uint32_t extended;

    void forget(std::uint32_t reg) {
        held[reg & 0x0F] = 0;
        if ((reg & 0x0F) == 0)
            depth = 0; // R0, the stack's pointer, changed
    }
    // A byte register's word too: RL0, RH0, RL1, ... are halves of R0 to R7.
    void forgetWithByteHalf(std::uint32_t reg) {
        forget(reg);
        forget((reg & 0x0F) >> 1);
    }
    void push(Held value) {
        std::copy_backward(stack.begin(), stack.end() - 1, stack.end());
        stack[0] = value;
        depth = std::min<std::uint32_t>(depth + 1, stack.size());
    }
    void pop(std::uint32_t words) {
        if (words >= depth) {
            depth = 0;
            return;
        }
        std::copy(stack.begin() + words, stack.end(), stack.begin());
        depth -= words;
    }

    // Two paths that hold the same are one: compared byte for byte, as
    // they have no padding.
    friend bool operator==(const Registers& a, const Registers& b) {
        return std::memcmp(&a, &b, sizeof(Registers)) == 0;
    }
};
static_assert(std::has_unique_object_representations_v<Registers>);

// The variable an instruction names at `address`, as extended.
std::uint32_t variableNamed(std::uint32_t address, const Extended& extension) {
    switch (extension.by) {
    case Extension::page:
        return variableAddress(address, extension.number, std::nullopt);
    case Extension::segment:
        return variableAddress(address, std::nullopt, extension.number);
    default:
        return variableAddress(address, std::nullopt, std::nullopt);
    }
}

Held variableHeld(HeldValue::Kind kind, std::uint32_t address, const Extended& extension) {
    if (extension.by == Extension::unknown)
        return 0;
    return packed(kind, variableNamed(address, extension));
}

// "extp #page, #count" and the like (0xD7: the kind and the count in the
// second byte, the page or segment after it), or with the page or segment
// in a register (0xDC): the next one to four instructions' addresses.
Extended extensionAt(std::span<const std::uint8_t> image, std::size_t at) {
    if (image[at] == 0xDC)
        return {Extension::unknown, 0};
    if ((image[at + 1] & 0x40) != 0)
        return {Extension::page, wordAt(image, at + 2) & 0x3FF};
    return {Extension::segment, image[at + 2]};
}

void extend(std::span<const std::uint8_t> image, std::size_t at, Registers& registers) {
    registers.extended = (image[at + 1] >> 4 & 0x03) + 1;
    registers.extension = extensionAt(image, at);
}

// What one instruction, `wordsBack` words before the call, does to what
// the registers hold. An instruction that is not read here forgets each
// register it may write.
void apply(std::span<const std::uint8_t> image, std::size_t at, Does does, std::uint8_t wordsBack,
           Registers& registers) {
    const std::uint32_t second = image[at + 1];
    // The register a load names: 0xF0 + n is Rn; a special register below
    // that is not followed.
    Held ignored = 0;
    Held& named = second >= 0xF0 ? registers.held[second & 0x0F] : ignored;
    const Extended extension =
        registers.extended > 0 ? registers.extension : Extended{Extension::none, 0};
    if (registers.extended > 0)
        --registers.extended;
    switch (does) {
    case Does::loadsImmediate:
        named = packed(HeldValue::Kind::immediate, wordAt(image, at + 2));
        return;
    case Does::loadsNibble: // the nibble above the register's
        registers.held[second & 0x0F] = packed(HeldValue::Kind::immediate, second >> 4);
        return;
    case Does::loadsWord:
        named = variableHeld(HeldValue::Kind::wordVariable, wordAt(image, at + 2), extension);
        return;
    case Does::loadsByte:
        named = variableHeld(HeldValue::Kind::byteVariable, wordAt(image, at + 2), extension);
        return;
    case Does::extendsAddresses:
        extend(image, at, registers);
        return;
    case Does::copies:
        registers.held[second >> 4] = registers.held[second & 0x0F];
        return;
    case Does::pushes: // onto the user stack where Rm is R0
        if ((second & 0x0F) == 0)
            registers.push(registers.held[second >> 4]);
        else
            registers.forget(second);
        return;
    case Does::addsNibble: // to R0: the stack's arguments dropped
        if (second >> 4 == 0 && (second & 0x08) == 0)
            registers.pop((second & 0x07) / 2);
        else
            registers.forgetWithByteHalf(second >> 4);
        return;
    case Does::addsWord:
        if (second == 0xF0)
            registers.pop(wordAt(image, at + 2) / 2);
        else if (second > 0xF0)
            registers.forgetWithByteHalf(second);
        return;
    case Does::callsFar: // a routine may change any register but R0
        registers.held = {};
        registers.held[4] = packed(HeldValue::Kind::callResult, wordsBack);
        return;
    case Does::calls:
        registers.held = {};
        return;
    case Does::writesNamedRegister:
    case Does::jumpsOnBit: // jbc and jnbs change the bit
        if (second >= 0xF0)
            registers.forgetWithByteHalf(second);
        return;
    case Does::writesNibbleRegisters:
        registers.forgetWithByteHalf(second >> 4);
        registers.forgetWithByteHalf(second);
        return;
    case Does::writesNoRegister:
    case Does::jumpsRelative:
    case Does::jumpsAbsolute:
    case Does::leaves:
        return;
    }
}

// Where the code goes after an instruction.
struct Transfer {
    enum class Kind { next, branch, jump, end };
    Kind kind = Kind::next; // branch: to the target or on; jump: to the target; end: elsewhere
    std::size_t target = 0;
};

// `at` plus the instruction's length and a signed count of words.
std::size_t relativeTarget(std::size_t at, std::size_t length, std::uint8_t words) {
    return at + length + static_cast<std::size_t>(2 * static_cast<std::int8_t>(words));
}

Transfer transferAt(std::span<const std::uint8_t> image, std::size_t at, Does does) {
    switch (does) {
    case Does::jumpsRelative: // cc 0 always jumps
        return {image[at] == 0x0D ? Transfer::Kind::jump : Transfer::Kind::branch,
                relativeTarget(at, 2, image[at + 1])};
    case Does::jumpsOnBit:
        return {Transfer::Kind::branch, relativeTarget(at, 4, image[at + 2])};
    case Does::jumpsAbsolute:
        return {(image[at + 1] >> 4) == 0 ? Transfer::Kind::jump : Transfer::Kind::branch,
                (at & ~std::size_t{0xFFFF}) | wordAt(image, at + 2)};
    case Does::leaves:
        return {Transfer::Kind::end, 0};
    default:
        return {};
    }
}

// The paths that reach one instruction, each with what it holds; a few are
// kept, the ones that agree once.
class Paths {
public:
    void add(const Registers& registers) {
        if (count_ == states_.size() || std::find(states_.begin(), states_.begin() + count_,
                                                  registers) != states_.begin() + count_)
            return;
        states_[count_++] = registers;
    }
    void clear() { count_ = 0; }
    bool empty() const { return count_ == 0; }
    bool single() const { return count_ == 1; }
    std::span<Registers> states() { return {states_.data(), count_}; }

private:
    std::array<Registers, 4> states_; // the first count_ filled
    std::size_t count_ = 0;
};

// The paths that jump ahead to an instruction of the window.
class JumpsAhead {
public:
    void add(std::size_t target, Paths& paths) {
        for (const Registers& registers : paths.states()) {
            if (count_ == waiting_.size())
                return;
            waiting_[count_++] = {target, registers};
            nearest_ = std::min(nearest_, target);
        }
    }
    // Whether paths may arrive at `at`, or have passed it.
    bool dueAt(std::size_t at) const { return at >= nearest_; }
    // The paths that arrive at `at` join those that come along the code;
    // those whose target is passed (no instruction's start) are dropped.
    void arriveAt(std::size_t at, Paths& paths) {
        std::size_t kept = 0;
        nearest_ = none;
        for (std::size_t i = 0; i < count_; ++i) {
            if (waiting_[i].target == at) {
                paths.add(waiting_[i].registers);
            } else if (waiting_[i].target > at) {
                nearest_ = std::min(nearest_, waiting_[i].target);
                if (kept++ != i)
                    waiting_[kept - 1] = waiting_[i];
            }
        }
        count_ = kept;
    }

private:
    static constexpr std::size_t none = ~std::size_t{0};
    struct Waiting {
        std::size_t target;
        Registers registers;
    };
    std::array<Waiting, 8> waiting_; // the first count_ filled
    std::size_t count_ = 0;
    std::size_t nearest_ = none; // the nearest target waited for
};

// A jump or a return: the paths that jump ahead within the window wait
// for their target; those that cannot go on end here.
void followTransfer(std::span<const std::uint8_t> image, std::size_t at, std::size_t call,
                    Does does, Paths& paths, JumpsAhead& jumps) {
    const Transfer transfer = transferAt(image, at, does);
    if (transfer.kind == Transfer::Kind::end) {
        paths.clear();
        return;
    }
    if (does == Does::jumpsOnBit) // jbc and jnbs change the bit
        for (Registers& registers : paths.states())
            apply(image, at, does, 0, registers);
    if (transfer.target > at && transfer.target <= call)
        jumps.add(transfer.target, paths);
    if (transfer.kind == Transfer::Kind::jump)
        paths.clear();
}

// What reaches the call along each path, decoded from `first`, a little
// before the window, on; false where the decoding does not reach the call
// on an instruction's boundary. A path starts with nothing known where
// the decoding starts, and where the code is entered from outside (after
// a jump or a return).
bool followPaths(std::span<const std::uint8_t> image, std::size_t first, std::size_t call,
                 Paths& paths) {
    JumpsAhead jumps;
    paths.clear();
    paths.add(Registers{});
    std::size_t at = first;
    while (at < call) {
        const Opcode opcode = opcodes[image[at]];
        const auto wordsBack = static_cast<std::uint8_t>((call - at) / 2);
        if (paths.single() && !jumps.dueAt(at) && opcode.does < Does::jumpsRelative) {
            // The common case, one path along code that does not jump.
            apply(image, at, opcode.does, wordsBack, paths.states()[0]);
        } else {
            if (jumps.dueAt(at))
                jumps.arriveAt(at, paths);
            if (paths.empty())
                paths.add(Registers{});
            if (opcode.does >= Does::jumpsRelative)
                followTransfer(image, at, call, opcode.does, paths, jumps);
            else
                for (Registers& registers : paths.states())
                    apply(image, at, opcode.does, wordsBack, registers);
        }
        at += opcode.length;
    }
    if (at != call)
        return false;
    jumps.arriveAt(call, paths);
    if (paths.empty())
        paths.add(Registers{});
    return true;
}

HeldValue valueAtCall(Held value, std::size_t call) {
    if (kindOf(value) == HeldValue::Kind::callResult)
        return {HeldValue::Kind::callResult, 0, call - 2 * std::size_t{value >> 8}};
    return {kindOf(value), value >> 8, 0};
}

// The paths to `call`, decoded from `from` or the word after it (two
// decodings two bytes apart meet at the first instruction of two bytes
// either finds); false where neither reaches the call.
bool pathsToCall(std::span<const std::uint8_t> image, std::size_t from, std::size_t call,
                 Paths& paths) {
    const std::size_t first = from & ~std::size_t{1};
    return followPaths(image, first, call, paths) || followPaths(image, first + 2, call, paths);
}

// What the code does with the result right after the call, the stack's
// arguments dropped first ("add R0, #bytes").
struct ResultUse {
    std::optional<std::uint32_t> variable;
    ResultKept kept = ResultKept::unknown;
};

ResultUse resultUseAfter(std::span<const std::uint8_t> image, std::size_t call) {
    std::size_t at = call + 4;
    for (int dropped = 0; dropped < 2 && at + 4 <= image.size(); ++dropped) {
        if (image[at] == 0x08 && image[at + 1] >> 4 == 0)
            at += 2;
        else if (image[at] == 0x06 && image[at + 1] == 0xF0)
            at += 4;
        else
            break;
    }
    // The store may be extended to a page or segment of its own.
    Extended extension{Extension::none, 0};
    if (at + 8 <= image.size() && image[at] == 0xD7) {
        extension = extensionAt(image, at);
        at += 4;
    }
    if (at + 4 > image.size())
        return {};
    if (image[at] == 0xF6 && image[at + 1] == 0xF4) // mov address, R4
        return {variableNamed(wordAt(image, at + 2), extension), ResultKept::asWord};
    if (image[at] == 0xF7 && image[at + 1] == 0xF8) // movb address, RL4
        return {std::nullopt, ResultKept::asByte};
    return {};
}

std::uint32_t targetOf(std::span<const std::uint8_t> image, std::size_t call) {
    return static_cast<std::uint32_t>(image[call + 1]) << 16 | wordAt(image, call + 2);
}

// The structure call of the load of R12 at `load`, decoded from it, into
// `found`; false where there is none.
bool structureCallAfter(std::span<const std::uint8_t> image, std::size_t load,
                        StructureCall& found) {
    found.r12 = static_cast<std::uint16_t>(wordAt(image, load + 2));
    found.r13.reset();
    const std::size_t end = std::min(load + windowBytes, image.size() >= 4 ? image.size() - 3 : 0);
    for (std::size_t at = load + 4; at < end; at += opcodes[image[at]].length) {
        const std::uint8_t opcode = image[at];
        if (opcode == farCall) {
            found.at = at;
            found.target = targetOf(image, at);
            found.resultVariable = resultUseAfter(image, at).variable;
            return true;
        }
        const Does does = opcodes[opcode].does;
        if (does == Does::loadsImmediate) {
            if (image[at + 1] == 0xFC) // R12 loaded again
                return false;
            if (image[at + 1] == 0xFD)
                found.r13 = static_cast<std::uint16_t>(wordAt(image, at + 2));
        } else if (does == Does::calls ||
                   (does >= Does::jumpsRelative &&
                    transferAt(image, at, does).kind != Transfer::Kind::branch)) {
            return false;
        }
    }
    return false;
}

} // namespace

std::uint32_t variableAddress(std::uint32_t named, std::optional<std::uint32_t> page,
                              std::optional<std::uint32_t> segment) {
    constexpr std::uint32_t pageSize = 0x4000;
    if (page)
        return *page * pageSize + (named & (pageSize - 1));
    if (segment)
        return *segment << 16 | (named & 0xFFFF);
    return named & 0xFFFF;
}

std::vector<StructureCall> findStructureCalls(std::span<const std::uint8_t> image) {
    return findStructureCalls(image, CodeWords(image));
}

std::vector<StructureCall> findStructureCalls(std::span<const std::uint8_t> image,
                                              const CodeWords& words) {
    // Real images have a load of R12 to a few hundred bytes of code.
    constexpr std::size_t bytesPerCall = 512;
    std::vector<StructureCall> calls;
    calls.reserve(image.size() / bytesPerCall);
    StructureCall call;
    words.forEachLoadOfR12([&](std::size_t load) {
        if (load + 4 <= image.size() && structureCallAfter(image, load, call))
            calls.push_back(call);
    });
    return calls;
}

bool readCallSites(std::span<const std::uint8_t> image, std::size_t call, std::size_t from,
                   std::vector<CallSite>& sites) {
    if (call + 4 > image.size() || image[call] != farCall || from > call ||
        call - from > mostBytesBefore)
        return false;
    Paths paths;
    if (!pathsToCall(image, from, call, paths))
        return false;
    CallSite site;
    site.at = call;
    site.target = targetOf(image, call);
    const ResultUse use = resultUseAfter(image, call);
    site.resultVariable = use.variable;
    site.resultKept = use.kept;
    for (const Registers& registers : paths.states()) {
        if (kindOf(registers.held[12]) != HeldValue::Kind::immediate)
            continue;
        for (std::size_t i = 0; i < site.arguments.size(); ++i)
            site.arguments[i] = valueAtCall(registers.held[12 + i], call);
        for (std::size_t i = 0; i < site.stacked.size(); ++i)
            site.stacked[i] =
                i < registers.depth ? valueAtCall(registers.stack[i], call) : HeldValue{};
        sites.push_back(site);
    }
    return true;
}

} // namespace kvarnol::me7
