#include "search/Texts.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace kvarnol {

namespace {

struct PartText {
    IdentityPart part;
    std::string_view name;
    std::string_view caption; // of a number
};

constexpr std::array<PartText, 7> partTexts{{
    {IdentityPart::Type, "typ", ""},
    {IdentityPart::Identification, "identifikace", ""},
    {IdentityPart::Hardware, "HW", "HW"},
    {IdentityPart::Software, "SW", "SW"},
    {IdentityPart::Part, "díl", "díl"},
    {IdentityPart::Component, "komponenta", ""},
    {IdentityPart::Version, "verze", "verze"},
}};

} // namespace

std::string_view partName(IdentityPart part) {
    return std::ranges::find(partTexts, part, &PartText::part)->name;
}

std::string_view numberCaption(const FirmwareNumberField& field) {
    return std::ranges::find(partTexts, field.part, &PartText::part)->caption;
}

std::string progressText(std::int64_t position) {
    char digits[24];
    const auto end = std::to_chars(std::begin(digits), std::end(digits), position).ptr;
    std::string text(StatusText::ScanningPrefix);
    text.append(digits, end);
    return text;
}

std::string sizeText(std::int64_t size) {
    return std::to_string(size) + " bajtů";
}

std::string errorBoxText(const std::exception& error) {
    std::string text = error.what();
    if (text.empty() || text.back() != '.')
        text += '.';
    return text;
}

} // namespace kvarnol
