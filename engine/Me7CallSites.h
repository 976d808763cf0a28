#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace kvarnol::me7 {

// What the code of an ME7 image hands to its far calls, read off the few
// instructions before each call (Me7Code.h tells the processor's
// instructions). The image's library routines take their arguments in the
// registers R12 to R15 and further ones on the user stack (R0 its
// pointer), and return their result in R4.

// What a register or a stacked word holds at the call, as far as the
// instructions before it tell.
struct HeldValue {
    enum class Kind : std::uint8_t {
        unknown,
        immediate,    // a word the code names: "mov Rn, #word"
        wordVariable, // the word at an address of the processor's memory: "mov Rn, address"
        byteVariable, // a byte there, widened: "movbz Rn, address"
        callResult,   // R4 as an earlier far call left it
    };
    Kind kind = Kind::unknown;
    // The immediate, or the variable's address (variableAddress).
    std::uint32_t word = 0;
    // For a call's result: the offset of that call.
    std::size_t call = 0;

    friend bool operator==(const HeldValue&, const HeldValue&) = default;
};

// The address by which a variable is known: the 16-bit address the
// instruction names, or where an "extp #page" or "exts #segment" prefix
// before it extends that, the 24-bit address it comes to (a page of 16
// KiB, a segment of 64 KiB). A variable named once through a data page
// register and once through a prefix has two addresses here; the code
// that stores a routine's result and the code that loads it again name
// it the same way.
std::uint32_t variableAddress(std::uint32_t named, std::optional<std::uint32_t> page,
                              std::optional<std::uint32_t> segment);

// How the code keeps a call's result right after the call.
enum class ResultKept : std::uint8_t { unknown, asWord, asByte };

// One far call with what its arguments hold. Where the code reaches the
// call along several paths (a jump that skips some loads), each path that
// hands it other values is a call site of its own, at the same offset.
struct CallSite {
    std::size_t at = 0;       // the offset of the call ("calls segment, address")
    std::uint32_t target = 0; // the processor's address of the routine called
    // R12, R13, R14, R15.
    std::array<HeldValue, 4> arguments;
    // The word pushed last onto the user stack, then the one before.
    std::array<HeldValue, 2> stacked;
    // The variable the result is stored to right after the call ("mov
    // address, R4"), and whether it is kept as a word or as a byte.
    std::optional<std::uint32_t> resultVariable;
    ResultKept resultKept = ResultKept::unknown;
};

// A far call after a load of an immediate into R12, the first argument:
// a call that may name a structure of the calibration data to a routine.
// Read off the instructions from the load to the call alone, which is
// quick: R12, R13 where an immediate is loaded into it there too, and
// the variable the result is stored to right after the call.
struct StructureCall {
    std::size_t at = 0;       // the offset of the call
    std::uint32_t target = 0; // the processor's address of the routine called
    std::uint16_t r12 = 0;
    std::optional<std::uint16_t> r13;
    std::optional<std::uint32_t> resultVariable; // as variableAddress tells it
};

// Each load of an immediate into R12 with the first far call after it,
// in the order of the code, where the instructions from the load on reach
// the call without R12 loaded again, a jump, a return or another call.
std::vector<StructureCall> findStructureCalls(std::span<const std::uint8_t> image);

class CodeWords;

// The same with the image's code words marked before (Me7CodeWords.h).
std::vector<StructureCall> findStructureCalls(std::span<const std::uint8_t> image,
                                              const CodeWords& words);

// The call sites of the far call at `call` on each path (a few) that the
// instructions from `from` on take to it, those whose R12 holds an
// immediate, added to `sites`. What the instructions before `from` load
// is not known. The instructions are decoded from `from`, or from the
// word after it where that does not reach the call on an instruction's
// boundary; `from` should lie a few instructions before the first one of
// interest, so that the decoding has found the code's boundaries by then.
// False where neither reaches the call, or `from` lies more than 96 bytes
// before it.
bool readCallSites(std::span<const std::uint8_t> image, std::size_t call, std::size_t from,
                   std::vector<CallSite>& sites);

} // namespace kvarnol::me7
