#include "Texts.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace kvarnol {

namespace {

struct PartText {
    IdentityPart part;
    std::string_view numberField; // FirmwareNumberField::id, for the numbers
    std::string_view name;
    std::string_view caption;
};

constexpr std::array<PartText, 7> partTexts{{
    {IdentityPart::Type, "", "typ", ""},
    {IdentityPart::Identification, "", "identifikace", ""},
    {IdentityPart::Hardware, "hardware", "HW", "HW"},
    {IdentityPart::Software, "software", "SW", "SW"},
    {IdentityPart::Part, "part", "díl", "díl"},
    {IdentityPart::Component, "component", "komponenta", ""},
    {IdentityPart::Version, "version", "verze", "verze"},
}};

} // namespace

std::string_view partName(IdentityPart part) {
    return std::ranges::find(partTexts, part, &PartText::part)->name;
}

std::string_view numberCaption(const FirmwareNumberField& field) {
    return std::ranges::find(partTexts, field.id, &PartText::numberField)->caption;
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
