#include "comparison/DefinitionFit.h"

#include <algorithm>
#include <cctype>

namespace kvarnol {

namespace {

// "Most" of a few is no sign.
constexpr std::int64_t fewestCounted = 3;

bool most(std::int64_t count, std::int64_t of) {
    return of >= fewestCounted && count * 2 > of;
}

// For the changed items the bar is higher: a definition's ranges are often
// its editor's defaults (0 to 255 also for 16-bit cells, signed code
// patches), and a tuner may take a few items past them. Over a definition
// of other files nearly every changed item leaves its range.
bool nearlyAll(std::int64_t count, std::int64_t of) {
    return of >= fewestCounted && count * 4 >= of * 3;
}

// The words of a text, its runs of letters and digits, in capitals.
std::vector<std::string> wordsOf(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    for (const char c : text + ' ') {
        if (std::isalnum(static_cast<unsigned char>(c)) != 0) {
            word += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        } else if (!word.empty()) {
            words.push_back(std::move(word));
            word.clear();
        }
    }
    return words;
}

bool allDigits(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
}

// A Bosch software number: ten digits, "1037..." or "1039...".
bool isSoftwareNumber(const std::string& word) {
    return word.size() == 10 && allDigits(word) && word.starts_with("103");
}

// A carmaker's part number as VW group units carry it: a digit and two
// letters or digits, "9" and five digits, up to three letters
// ("8D0907551M", "06A906032HJ").
bool isPartNumber(const std::string& word) {
    if (word.size() < 9 || word.size() > 12 ||
        std::isdigit(static_cast<unsigned char>(word[0])) == 0)
        return false;
    const std::string_view rest = std::string_view(word).substr(3);
    const std::string_view digits = rest.substr(0, 6);
    const std::string_view letters = rest.substr(std::min<std::size_t>(6, rest.size()));
    return digits.size() == 6 && digits[0] == '9' && allDigits(digits) &&
           std::all_of(letters.begin(), letters.end(),
                       [](char c) { return std::isupper(static_cast<unsigned char>(c)) != 0; });
}

std::string normalised(const std::string& number) {
    const auto words = wordsOf(number);
    std::string joined;
    for (const auto& word : words)
        joined += word;
    return joined;
}

// The numbers of one kind that the files carry, normalised.
std::vector<std::string> carriedOf(const std::optional<std::string>& original,
                                   const std::optional<std::string>& tuned) {
    std::vector<std::string> carried;
    for (const auto* number : {&original, &tuned})
        if (*number)
            carried.push_back(normalised(**number));
    return carried;
}

// The definition's title and description name a number of one kind, and
// the files carry one of that kind, but not that one.
std::optional<Misfit> namedNumberMisfit(const std::vector<std::string>& definitionWords,
                                        bool (*isOfKind)(const std::string&),
                                        const std::vector<std::string>& carried) {
    std::vector<std::string> named;
    std::copy_if(definitionWords.begin(), definitionWords.end(), std::back_inserter(named),
                 isOfKind);
    if (named.empty() || carried.empty())
        return std::nullopt;
    for (const auto& number : named)
        if (std::find(carried.begin(), carried.end(), number) != carried.end())
            return std::nullopt;
    return Misfit{
        .kind = Misfit::Kind::NamedNumber, .named = named.front(), .carried = carried.front()};
}

std::optional<Misfit> regionMisfit(const maps::MapDefinition& definition,
                                   const ComparedPair& pair) {
    if (!definition.regionSize || *definition.regionSize == pair.originalSize ||
        *definition.regionSize == pair.tunedSize)
        return std::nullopt;
    return Misfit{
        .kind = Misfit::Kind::RegionSize, .count = *definition.regionSize, .of = pair.originalSize};
}

std::optional<Misfit> itemsOutsideMisfit(const maps::MapChanges& changes) {
    // However few its items, a definition whose items lie mostly outside
    // the files is of others.
    const auto outside = std::ssize(changes.notPlaced);
    if (outside * 2 <= changes.itemCount)
        return std::nullopt;
    return Misfit{
        .kind = Misfit::Kind::ItemsOutsideFiles, .count = outside, .of = changes.itemCount};
}

std::optional<Misfit> bytesOutsideMisfit(const maps::MapChanges& changes,
                                         std::span<const std::optional<PlaceKind>> uncoveredWhat,
                                         const ComparedPair& pair) {
    std::int64_t unexplained = 0;
    std::int64_t explained = 0;
    for (std::size_t i = 0; i < changes.uncovered.size(); ++i) {
        const bool known = i < uncoveredWhat.size() && uncoveredWhat[i].has_value();
        (known ? explained : unexplained) += changes.uncovered[i].length();
    }
    const std::int64_t counted = pair.differingBytes - explained;
    if (!most(unexplained, counted))
        return std::nullopt;
    return Misfit{.kind = Misfit::Kind::BytesOutsideItems, .count = unexplained, .of = counted};
}

std::optional<Misfit> itemsMisfit(const maps::MapChanges& changes, Misfit::Kind kind) {
    std::int64_t count = 0;
    std::int64_t of = 0;
    for (const maps::ItemChange& change : changes.items) {
        if (kind == Misfit::Kind::ValuesOutOfRange) {
            if (!change.item->range || change.cellsChanged == 0 ||
                !change.valuesUnavailable.empty())
                continue;
            ++of;
            count += change.outsideRange ? 1 : 0;
        } else {
            if (change.item->kind != maps::ItemKind::Table || !change.item->axes)
                continue;
            ++of;
            count += change.axisDecreases ? 1 : 0;
        }
    }
    if (!nearlyAll(count, of))
        return std::nullopt;
    return Misfit{.kind = kind, .count = count, .of = of};
}

} // namespace

std::vector<Misfit> misfitsOf(const maps::MapDefinition& definition,
                              const maps::MapChanges& changes,
                              std::span<const std::optional<PlaceKind>> uncoveredWhat,
                              const ComparedPair& pair) {
    const auto definitionWords = wordsOf(definition.title + ' ' + definition.description);
    const std::optional<Misfit> signs[] = {
        regionMisfit(definition, pair),
        namedNumberMisfit(definitionWords, isPartNumber,
                          carriedOf(pair.originalNumbers.part, pair.tunedNumbers.part)),
        namedNumberMisfit(definitionWords, isSoftwareNumber,
                          carriedOf(pair.originalNumbers.software, pair.tunedNumbers.software)),
        itemsOutsideMisfit(changes),
        bytesOutsideMisfit(changes, uncoveredWhat, pair),
        itemsMisfit(changes, Misfit::Kind::ValuesOutOfRange),
        itemsMisfit(changes, Misfit::Kind::AxesDecreasing),
    };
    std::vector<Misfit> misfits;
    for (const auto& sign : signs)
        if (sign)
            misfits.push_back(*sign);
    return misfits;
}

} // namespace kvarnol
