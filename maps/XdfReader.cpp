#include "maps/XdfReader.h"
#include "maps/SystemMemory.h"
#include "maps/TextBuffer.h"
#include "maps/TextEncoding.h"

#include <pugixml.hpp>

#include <charconv>
#include <climits>
#include <cmath>
#include <map>
#include <string>
#include <system_error>
#include <utility>

namespace kvarnol::maps {

namespace {

// What the header says for the whole definition.
struct Header {
    // DEFAULTS: how a cell is stored where an item does not say.
    int elementBits = 8;
    bool isSigned = false;
    bool lsbFirst = false;
    bool isFloat = false;
    // Added to every address, or subtracted (BASEOFFSET subtract="1").
    std::int64_t baseOffset = 0;
    std::map<std::int64_t, std::string> categories;
    // The first faulty number of the header (NumberFields): every item's
    // fault, as any of them may stand on it.
    std::string fault;
};

// EMBEDDEDDATA mmedtypeflags, as public descriptions of the format give
// them and as the real definitions confirm for the first two (the values
// of a gearbox controller's 16-bit cells read right only LSB first, those
// of signed ME7 ignition maps only signed). Column-major and float cells
// are rarer and not seen in the definitions at hand.
constexpr std::int64_t signedFlag = 0x01;
constexpr std::int64_t lsbFirstFlag = 0x02;
constexpr std::int64_t columnMajorFlag = 0x04;
constexpr std::int64_t floatFlag = 0x10000;

// Addresses and base offsets beyond this lie past any file; keeping them
// out keeps the sums of places far from overflowing.
constexpr std::int64_t farthestAddress = std::int64_t{1} << 48;

// More rows or columns, or cells, than any control unit's table has: a
// count that is no count, kept from being multiplied into sizes.
constexpr int mostCellsAlong = 65535;

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Most texts have no blanks around them: a look at either end, instead of
// a search of the set of blanks for each character.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

std::string quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

int digitValue(char c, int base) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (base == 16 && c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (base == 16 && c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A whole number in hex ("0x3FD8") or decimal ("16384"), one minus sign
// before it at most, nothing else around it but blanks; nothing where the
// text is anything else or the number does not fit in 64 bits. Every
// number of a definition is read here.
std::optional<std::int64_t> parseNumber(std::string_view text) {
    text = trimmed(text);
    const bool negative = !text.empty() && text.front() == '-';
    if (negative)
        text.remove_prefix(1);
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    if (text.empty())
        return std::nullopt;
    constexpr std::uint64_t largest = INT64_MAX;
    std::uint64_t magnitude = 0;
    for (const char c : text) {
        const int digit = digitValue(c, base);
        if (digit < 0 || magnitude > (largest - static_cast<std::uint64_t>(digit)) / base)
            return std::nullopt;
        magnitude = magnitude * base + static_cast<std::uint64_t>(digit);
    }
    const auto value = static_cast<std::int64_t>(magnitude);
    return negative ? -value : value;
}

// The numbers of one item, or of the header, as they are read: a number
// written wrongly or too large for what it counts is the item's fault,
// never taken for another number or for none. The first fault is kept.
class NumberFields {
public:
    // The number an attribute gives, or an element's text; nothing where
    // it is absent (an element without text too) or faulty.
    template <typename T> std::optional<T> read(pugi::xml_attribute attribute) {
        if (!attribute)
            return std::nullopt;
        return read<T>(attribute.name(), attribute.value());
    }

    template <typename T> std::optional<T> read(pugi::xml_node element) {
        const std::string_view text = trimmed(element.text().get());
        if (text.empty())
            return std::nullopt;
        return read<T>(element.name(), text);
    }

    template <typename T> std::optional<T> read(std::string_view name, std::string_view text) {
        const auto number = parseNumber(text);
        if (!number) {
            note(std::string(name) + " " + quoted(text) + " is not a number");
            return std::nullopt;
        }
        if (!std::in_range<T>(*number)) {
            note(std::string(name) + " " + quoted(text) + " is out of range");
            return std::nullopt;
        }
        return static_cast<T>(*number);
    }

    void note(std::string fault) {
        if (fault_.empty())
            fault_ = std::move(fault);
    }

    const std::string& fault() const { return fault_; }

private:
    std::string fault_;
};

std::string textOf(pugi::xml_node element) {
    return std::string(trimmed(element.text().get()));
}

std::string childText(pugi::xml_node node, const char* name) {
    return textOf(node.child(name));
}

template <std::size_t Size, std::size_t... At>
bool sameCharacters(const char* name, const char (&wanted)[Size], std::index_sequence<At...>) {
    return ((name[At] == wanted[At]) && ...);
}

// Whether `name` is `wanted`, its closing zero included. Names are short
// and most that are not `wanted` differ in their first characters: compared
// here character by character, unrolled with the length known when
// compiling, without the call of strcmp. The first character that differs
// ends the comparison, so that nothing past the end of a shorter `name` is
// read.
template <std::size_t Size> bool hasName(const char* name, const char (&wanted)[Size]) {
    return sameCharacters(name, wanted, std::make_index_sequence<Size>());
}

// The elements the reader looks at, told apart by their first character
// before their whole name is compared: most children of an axis are LABELs,
// and an item's other children are a handful of names.
enum class Tag {
    Other,
    Title,
    Description,
    CategoryMember,
    Axis,
    Data,
    Math,
    Units,
    Decimals,
    IndexCount,
    EmbedInfo,
    Mask,
    Minimum,
    Maximum,
    Label
};

template <std::size_t Size> Tag tagIf(const char* name, const char (&wanted)[Size], Tag tag) {
    return hasName(name, wanted) ? tag : Tag::Other;
}

Tag tagOf(const char* name) {
    switch (name[0]) {
    case 'L':
        return tagIf(name, "LABEL", Tag::Label);
    case 'X':
        return tagIf(name, "XDFAXIS", Tag::Axis);
    case 'E':
        return tagIf(name, "EMBEDDEDDATA", Tag::Data);
    case 'M':
        return tagIf(name, "MATH", Tag::Math);
    case 'C':
        return tagIf(name, "CATEGORYMEM", Tag::CategoryMember);
    case 'u':
        return tagIf(name, "units", Tag::Units);
    case 'd':
        return name[1] == 'e' && name[2] == 's' ? tagIf(name, "description", Tag::Description)
                                                : tagIf(name, "decimalpl", Tag::Decimals);
    case 'i':
        return tagIf(name, "indexcount", Tag::IndexCount);
    case 'e':
        return tagIf(name, "embedinfo", Tag::EmbedInfo);
    case 't':
        return tagIf(name, "title", Tag::Title);
    case 'm':
        if (name[1] == 'i')
            return tagIf(name, "min", Tag::Minimum);
        return name[2] == 's' ? tagIf(name, "mask", Tag::Mask) : tagIf(name, "max", Tag::Maximum);
    default:
        return Tag::Other;
    }
}

// The children of an item or an axis that the reader looks at, found in
// one walk: pugixml's child(name) walks the children again for each name,
// and an axis has a LABEL for each of its values. Each is the first
// element of its name, the axes the first XDFAXIS of their id.
struct Children {
    pugi::xml_node title, description, category, data, math, units, decimals, indexCount, embedInfo,
        mask, minimum, maximum, label, x, y, z;

    explicit Children(pugi::xml_node node) {
        for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling())
            keep(tagOf(child.name()), child);
    }

private:
    static void keepFirst(pugi::xml_node& slot, pugi::xml_node child) {
        if (!slot)
            slot = child;
    }

    void keep(Tag tag, pugi::xml_node child) {
        switch (tag) {
        case Tag::Other:
            return;
        case Tag::Axis:
            return keepAxis(child);
        default:
            return keepFirst(slotFor(tag), child);
        }
    }

    pugi::xml_node& slotFor(Tag tag) {
        switch (tag) {
        case Tag::Title:
            return title;
        case Tag::Description:
            return description;
        case Tag::CategoryMember:
            return category;
        case Tag::Data:
            return data;
        case Tag::Math:
            return math;
        case Tag::Units:
            return units;
        case Tag::Decimals:
            return decimals;
        case Tag::IndexCount:
            return indexCount;
        case Tag::EmbedInfo:
            return embedInfo;
        case Tag::Mask:
            return mask;
        case Tag::Minimum:
            return minimum;
        case Tag::Maximum:
            return maximum;
        default:
            return label;
        }
    }

    void keepAxis(pugi::xml_node axis) {
        const std::string_view id = axis.attribute("id").value();
        if (id == "x")
            keepFirst(x, axis);
        else if (id == "y")
            keepFirst(y, axis);
        else if (id == "z")
            keepFirst(z, axis);
    }
};

// The attributes of an EMBEDDEDDATA element that the reader looks at,
// found in one walk instead of one for each.
struct DataAttributes {
    pugi::xml_attribute address, elementBits, typeFlags, rows, columns, majorStride, minorStride;

    explicit DataAttributes(pugi::xml_node data) {
        for (pugi::xml_attribute attribute = data.first_attribute(); attribute;
             attribute = attribute.next_attribute())
            if (pugi::xml_attribute* slot = slotFor(attribute.name()); slot && !*slot)
                *slot = attribute;
    }

private:
    // Each name begins "mmed"; the character after it tells them apart
    // before the rest is compared.
    pugi::xml_attribute* slotFor(const char* name) {
        if (name[0] != 'm' || name[1] != 'm' || name[2] != 'e' || name[3] != 'd')
            return nullptr;
        const char* rest = name + 4;
        switch (rest[0]) {
        case 'a':
            return slotIf(rest, "address", address);
        case 'e':
            return slotIf(rest, "elementsizebits", elementBits);
        case 't':
            return slotIf(rest, "typeflags", typeFlags);
        case 'r':
            return slotIf(rest, "rowcount", rows);
        case 'c':
            return slotIf(rest, "colcount", columns);
        case 'm':
            return rest[1] == 'a' ? slotIf(rest, "majorstridebits", majorStride)
                                  : slotIf(rest, "minorstridebits", minorStride);
        default:
            return nullptr;
        }
    }

    template <std::size_t Size>
    static pugi::xml_attribute* slotIf(const char* name, const char (&wanted)[Size],
                                       pugi::xml_attribute& slot) {
        return hasName(name, wanted) ? &slot : nullptr;
    }
};

std::string equationOf(const Children& children) {
    const std::string equation(trimmed(children.math.attribute("equation").value()));
    return equation.empty() ? "X" : equation;
}

void readBaseOffset(pugi::xml_node header, Header& out, NumberFields& numbers) {
    std::optional<std::int64_t> offset;
    bool subtract = false;
    std::string_view text;
    if (const pugi::xml_node element = header.child("BASEOFFSET")) {
        text = element.attribute("offset").value();
        offset = numbers.read<std::int64_t>("base offset", text);
        subtract = numbers.read<int>(element.attribute("subtract")).value_or(0) == 1;
    } else if (const pugi::xml_node element = header.child("baseoffset")) {
        text = element.text().get();
        offset = numbers.read<std::int64_t>("base offset", text);
    }
    if (!offset)
        return;
    if (*offset < -farthestAddress || *offset > farthestAddress)
        numbers.note("base offset " + quoted(text) + " lies past any file");
    else
        out.baseOffset = subtract ? -*offset : *offset;
}

Header readHeader(pugi::xml_node header) {
    Header out;
    NumberFields numbers;
    const pugi::xml_node defaults = header.child("DEFAULTS");
    out.elementBits = numbers.read<int>(defaults.attribute("datasizeinbits")).value_or(8);
    out.isSigned = numbers.read<std::int64_t>(defaults.attribute("signed")).value_or(0) != 0;
    out.lsbFirst = numbers.read<std::int64_t>(defaults.attribute("lsbfirst")).value_or(0) != 0;
    out.isFloat = numbers.read<std::int64_t>(defaults.attribute("float")).value_or(0) != 0;
    readBaseOffset(header, out, numbers);
    for (const pugi::xml_node category : header.children("CATEGORY"))
        if (const auto index = numbers.read<std::int64_t>(category.attribute("index")))
            out.categories[*index] = category.attribute("name").value();
    out.fault = numbers.fault();
    return out;
}

void readStorageFlags(const DataAttributes& data, const Header& header, CellStorage& cells,
                      NumberFields& numbers) {
    const auto flags = numbers.read<std::uint32_t>(data.typeFlags);
    if (!flags) {
        cells.isSigned = header.isSigned;
        cells.lsbFirst = header.lsbFirst;
        cells.isFloat = header.isFloat;
        return;
    }
    cells.isSigned = (*flags & signedFlag) != 0;
    cells.lsbFirst = (*flags & lsbFirstFlag) != 0;
    cells.columnMajor = (*flags & columnMajorFlag) != 0;
    cells.isFloat = (*flags & floatFlag) != 0;
}

// Why cells of this size and these strides cannot be read, or nothing.
std::string layoutProblem(const CellStorage& cells) {
    const bool knownSize =
        cells.elementBits == 8 || cells.elementBits == 16 || cells.elementBits == 32;
    if (!knownSize || (cells.isFloat && cells.elementBits != 32))
        return "cells of " + std::to_string(cells.elementBits) + " bits";
    if (cells.majorStrideBits < 0 || cells.majorStrideBits % 8 != 0 || cells.minorStrideBits < 0 ||
        cells.minorStrideBits % 8 != 0)
        return "strides of " + std::to_string(cells.majorStrideBits) + " and " +
               std::to_string(cells.minorStrideBits) + " bits";
    if (cells.rows < 1 || cells.columns < 1 || cells.rows > mostCellsAlong ||
        cells.columns > mostCellsAlong ||
        std::int64_t{cells.rows} * cells.columns > mostCellsAlong * 256)
        return std::to_string(cells.rows) + " rows of " + std::to_string(cells.columns) + " cells";
    return {};
}

std::string addressProblem(const DataAttributes& data, const Header& header, CellStorage& cells,
                           NumberFields& numbers) {
    if (!data.address)
        return "no address";
    const std::string_view text = data.address.value();
    const auto address = numbers.read<std::int64_t>("address", text);
    if (!address)
        return numbers.fault();
    if (*address < -farthestAddress || *address > farthestAddress)
        return "address " + quoted(text) + " lies past any file";
    cells.offset = *address + header.baseOffset;
    return {};
}

CellStorage readCells(pugi::xml_node dataNode, const Header& header, NumberFields& numbers) {
    CellStorage cells;
    if (!dataNode) {
        cells.problem = "no data";
        return cells;
    }
    const DataAttributes data(dataNode);
    cells.elementBits = numbers.read<int>(data.elementBits).value_or(header.elementBits);
    readStorageFlags(data, header, cells, numbers);
    cells.rows = numbers.read<int>(data.rows).value_or(1);
    cells.columns = numbers.read<int>(data.columns).value_or(1);
    cells.majorStrideBits = numbers.read<int>(data.majorStride).value_or(0);
    cells.minorStrideBits = numbers.read<int>(data.minorStride).value_or(0);
    cells.problem = addressProblem(data, header, cells, numbers);
    if (cells.problem.empty())
        cells.problem = layoutProblem(cells);
    return cells;
}

// An axis's cells: `count` values one after another, the major stride
// between them where it is given (the definitions at hand give the
// element's size).
CellStorage readAxisCells(pugi::xml_node data, const Header& header, int count,
                          NumberFields& numbers) {
    CellStorage cells = readCells(data, header, numbers);
    cells.rows = count;
    cells.columns = 1;
    cells.columnMajor = false;
    if (cells.problem.empty())
        cells.problem = layoutProblem(cells);
    return cells;
}

// embedinfo type 1: the axis's own cells; type 3: another table's values
// (linkobjid, that table's uniqueid). An axis without embedinfo that has
// labels shows them even where it also carries an address, as the editors
// show it; without labels its address serves.
AxisSource axisSource(const Children& axis, std::optional<int> type, bool linked) {
    const bool hasAddress = axis.data.attribute("mmedaddress");
    if (type == 3 && linked)
        return AxisSource::Linked;
    if (axis.label)
        return type == 1 && hasAddress ? AxisSource::Embedded : AxisSource::Labels;
    return hasAddress && (!type || type == 1) ? AxisSource::Embedded : AxisSource::None;
}

// The labels from `first`, the axis's first LABEL, on.
std::vector<std::string> labelsFrom(pugi::xml_node first, NumberFields& numbers) {
    constexpr int mostLabels = 65536;
    std::vector<std::string> labels;
    for (pugi::xml_node label = first; label; label = label.next_sibling("LABEL")) {
        const pugi::xml_attribute indexAttribute = label.attribute("index");
        const auto index = numbers.read<int>(indexAttribute);
        if (!index)
            continue;
        if (*index < 0 || *index >= mostLabels) {
            numbers.note("LABEL index " + quoted(indexAttribute.value()) + " is out of range");
            continue;
        }
        if (labels.size() <= static_cast<std::size_t>(*index))
            labels.resize(*index + 1);
        labels[*index] = label.attribute("value").value();
    }
    return labels;
}

Axis readAxis(pugi::xml_node axis, const Header& header, int cellsAlong, NumberFields& numbers) {
    Axis out;
    if (!axis)
        return out;
    const Children children(axis);
    const auto type = numbers.read<int>(children.embedInfo.attribute("type"));
    const auto linkedId = numbers.read<std::uint32_t>(children.embedInfo.attribute("linkobjid"));
    out.source = axisSource(children, type, linkedId.has_value());
    out.count = numbers.read<int>(children.indexCount).value_or(cellsAlong);
    out.units = textOf(children.units);
    out.equation = equationOf(children);
    if (out.source == AxisSource::Embedded)
        out.cells = readAxisCells(children.data, header, out.count, numbers);
    else if (out.source == AxisSource::Linked)
        out.linkedId = *linkedId;
    else if (out.source == AxisSource::Labels)
        out.labels = labelsFrom(children.label, numbers);
    return out;
}

// CATEGORYMEM counts the header's CATEGORY indices from 1: the ME7
// definition at hand puts its code patches, category index 2, in
// category 3.
std::vector<std::string> categoriesFrom(pugi::xml_node first, const Header& header,
                                        NumberFields& numbers) {
    std::vector<std::string> names;
    for (pugi::xml_node member = first; member; member = member.next_sibling("CATEGORYMEM")) {
        const auto category = numbers.read<std::int64_t>(member.attribute("category"));
        if (!category)
            continue;
        const auto found = header.categories.find(*category - 1);
        names.push_back(found != header.categories.end() ? found->second
                                                         : std::to_string(*category));
    }
    return names;
}

void readCommon(pugi::xml_node node, const Children& children, ItemKind kind, const Header& header,
                MapItem& item, NumberFields& numbers) {
    item.kind = kind;
    item.title = textOf(children.title);
    item.description = textOf(children.description);
    item.categories = categoriesFrom(children.category, header, numbers);
    item.uniqueId = numbers.read<std::uint32_t>(node.attribute("uniqueid"));
}

// A decimal number ("-40.500000"), nothing else around it but blanks.
std::optional<double> parseDecimal(std::string_view text) {
    text = trimmed(text);
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// The range of values that the definition gives an item, where it gives
// both ends as numbers and the lower one first. A range is the editor's
// aid, no part of where the cells lie: one written wrongly is no fault of
// the item's, only no range.
void readRange(const Children& children, MapItem& item) {
    const auto minimum = parseDecimal(children.minimum.text().get());
    const auto maximum = parseDecimal(children.maximum.text().get());
    if (minimum && maximum && *minimum <= *maximum)
        item.range = ValueRange{*minimum, *maximum};
}

void readTable(pugi::xml_node node, const Header& header, MapItem& item, NumberFields& numbers) {
    const Children children(node);
    readCommon(node, children, ItemKind::Table, header, item, numbers);
    const Children z(children.z);
    item.cells = readCells(z.data, header, numbers);
    item.equation = equationOf(z);
    item.units = textOf(z.units);
    item.decimals = numbers.read<int>(z.decimals).value_or(0);
    readRange(z, item);
    item.axes = std::make_shared<const TableAxes>(
        TableAxes{readAxis(children.x, header, item.cells.columns, numbers),
                  readAxis(children.y, header, item.cells.rows, numbers)});
}

// A constant or a flag: one cell, whatever counts its data gives.
void readSingleCell(pugi::xml_node node, ItemKind kind, const Header& header, MapItem& item,
                    NumberFields& numbers) {
    const Children children(node);
    readCommon(node, children, kind, header, item, numbers);
    item.cells = readCells(children.data, header, numbers);
    item.cells.rows = 1;
    item.cells.columns = 1;
    item.equation = equationOf(children);
    item.units = textOf(children.units);
    item.decimals = numbers.read<int>(children.decimals).value_or(0);
    readRange(children, item);
    item.mask = numbers.read<std::uint32_t>(children.mask).value_or(0);
    if (kind == ItemKind::Flag && item.mask == 0 && item.cells.problem.empty())
        item.cells.problem = "no mask";
}

// pugixml tells where parsing stopped as a byte offset: as a line and a
// column of characters, both from 1, the way an editor shows them.
std::pair<int, int> lineAndColumn(std::string_view text, std::ptrdiff_t offset) {
    int line = 1;
    int column = 1;
    for (std::ptrdiff_t at = 0; at < offset && at < static_cast<std::ptrdiff_t>(text.size());
         ++at) {
        const auto byte = static_cast<std::uint8_t>(text[at]);
        if (byte == '\n') {
            ++line;
            column = 1;
        } else if ((byte & 0xC0) != 0x80) {
            ++column;
        }
    }
    return {line, column};
}

std::optional<ItemKind> itemKindOf(pugi::xml_node node) {
    const char* name = node.name();
    if (name[0] != 'X')
        return std::nullopt;
    if (hasName(name, "XDFTABLE"))
        return ItemKind::Table;
    if (hasName(name, "XDFCONSTANT"))
        return ItemKind::Constant;
    if (hasName(name, "XDFFLAG"))
        return ItemKind::Flag;
    return std::nullopt;
}

std::size_t itemCount(pugi::xml_node root) {
    std::size_t count = 0;
    for (pugi::xml_node node = root.first_child(); node; node = node.next_sibling())
        count += itemKindOf(node) ? 1 : 0;
    return count;
}

// Reads the item into `item`, a new one in its place in the definition,
// instead of building it aside and moving it there.
// A faulty number anywhere in the item, or in the header, is the reason
// it is not placed, before any other.
void readItem(pugi::xml_node node, ItemKind kind, const Header& header, MapItem& item) {
    NumberFields numbers;
    numbers.note(header.fault);
    if (kind == ItemKind::Table)
        readTable(node, header, item, numbers);
    else
        readSingleCell(node, kind, header, item, numbers);
    if (!numbers.fault().empty())
        item.cells.problem = numbers.fault();
}

// Asks for the bytes from `start` on, as many as lie between `previous`,
// the same place one element before, and `start`; none where the two lie
// far apart or out of order, as nodes on a page elsewhere do.
void prefetchAfter(const pugi::xml_node_struct* start, const pugi::xml_node_struct* previous) {
    constexpr std::ptrdiff_t mostBytes = 16 * 1024;
    constexpr std::ptrdiff_t line = 64;
    const auto* from = reinterpret_cast<const char*>(start);
    const std::ptrdiff_t span = from - reinterpret_cast<const char*>(previous);
    if (span <= 0 || span > mostBytes)
        return;
    for (std::ptrdiff_t at = 0; at < span; at += line)
        __builtin_prefetch(from + at);
}

// Asks for the memory of the nodes after `node` while `node` is read: as
// much of the tree from the next element on as `node` itself spans.
// pugixml allocates the nodes one after another in the order of the text,
// so an element's nodes lie together and the next element's right after;
// read only as the walk reaches them, each would wait for memory on its
// own. (Asking for the text the same way gains nothing measurable.)
void prefetchFollowing(pugi::xml_node node) {
    if (const pugi::xml_node next = node.next_sibling())
        prefetchAfter(next.internal_object(), node.internal_object());
}

// The nodes of the items read are freed, and the memory they took goes
// back to the system each time this much more text has been read: the
// allocator keeps what is freed for itself, and the items, which grow
// meanwhile, lie in their own reserved block.
constexpr std::ptrdiff_t textBetweenTrims = 4 * 1024 * 1024;

// Frees `node` once it is read, and now and then the memory of those freed
// before it; the next element to read.
pugi::xml_node freedAfterReading(pugi::xml_node root, pugi::xml_node node,
                                 const char*& lastTrimmedAt) {
    const pugi::xml_node next = node.next_sibling();
    const char* at = node.name();
    root.remove_child(node);
    if (at - lastTrimmedAt >= textBetweenTrims) {
        system_memory::trimHeap();
        lastTrimmedAt = at;
    }
    return next;
}

// The text of each item is given back once the item is read (the pages
// before it, a batch at a time), and so are its nodes: the items take
// copies of what they keep, and the nodes of what follows point further
// on. So the items grow as the text and the tree go, and the three are
// never held whole at once: for a definition of many small items, whose
// items take more memory than their text, the tree held whole would be
// the larger part of the peak.
// The size of the file that the definition's region describes, where it
// says. A size written wrongly is no fault of any item's.
std::optional<std::int64_t> regionSizeOf(pugi::xml_node header) {
    const auto size = parseNumber(header.child("REGION").attribute("size").value());
    if (!size || *size <= 0)
        return std::nullopt;
    return size;
}

MapDefinition definitionOf(const pugi::xml_document& document, TextBuffer& text) {
    const pugi::xml_node root = document.child("XDFFORMAT");
    if (!root)
        throw XdfError(1, 1, "no XDFFORMAT element");
    const pugi::xml_node headerNode = root.child("XDFHEADER");
    const Header header = readHeader(headerNode);

    MapDefinition definition;
    definition.title = childText(headerNode, "deftitle");
    definition.description = childText(headerNode, "description");
    definition.regionSize = regionSizeOf(headerNode);
    definition.items.reserve(itemCount(root));
    const char* lastTrimmedAt = text.data();
    for (pugi::xml_node node = root.first_child(); node;) {
        prefetchFollowing(node);
        if (const auto kind = itemKindOf(node))
            readItem(node, *kind, header, definition.items.emplace_back());
        text.releaseBefore(node.name());
        node = freedAfterReading(root, node, lastTrimmedAt);
    }
    return definition;
}

} // namespace

XdfError::XdfError(int line, int column, const std::string& message)
    : std::runtime_error("line " + std::to_string(line) + ", column " + std::to_string(column) +
                         ": " + message),
      line_(line), column_(column) {}

namespace {

// Definitions in the wild are UTF-8 or, without a declaration that says
// so, Windows-1252; a text that is no valid UTF-8 is taken for the latter.
// The whole text is made UTF-8 before parsing, so that texts and entities
// (&#176;) come out in one encoding.
std::string utf8Text(std::string_view bytes) {
    return isValidUtf8(bytes) ? std::string(bytes) : utf8FromCp1252(bytes);
}

// Reads the definition from the UTF-8 `text`, which pugixml parses in
// place: its nodes point into the text instead of into a copy, so that the
// definition's text is held once. Parsing writes over the text, so where
// it fails, `original` gives the text again to count the place in.
// An element's text is kept in the element itself rather than in a node
// of its own beneath it: the same text, a node fewer for each element that
// has one.
constexpr unsigned parseOptions = pugi::parse_default | pugi::parse_embed_pcdata;

template <typename Original> MapDefinition readXdfText(TextBuffer& text, const Original& original) {
    pugi::xml_document document;
    const pugi::xml_parse_result parsed =
        document.load_buffer_inplace(text.data(), text.size(), parseOptions, pugi::encoding_utf8);
    if (!parsed) {
        const auto [line, column] = lineAndColumn(original(), parsed.offset);
        throw XdfError(line, column, parsed.description());
    }
    return definitionOf(document, text);
}

// Parses `bytes` where they are when they are UTF-8 already, else their
// UTF-8 form.
template <typename Original>
MapDefinition readXdfBytes(TextBuffer bytes, const Original& original) {
    if (!isValidUtf8(bytes.view()))
        bytes = TextBuffer::copyOf(utf8FromCp1252(bytes.view()));
    return readXdfText(bytes, original);
}

} // namespace

MapDefinition readXdf(std::string_view bytes) {
    const auto original = [bytes] { return utf8Text(bytes); };
    return readXdfBytes(TextBuffer::copyOf(bytes), original);
}

DefinitionTooLarge::DefinitionTooLarge()
    : std::runtime_error("larger than " + std::to_string(largestDefinitionSize / (1024 * 1024)) +
                         " MiB, too large for a map definition") {}

// Where the text is no XML, its place is counted in the text read once more
// through the same opening: parsing has written over the first reading.
MapDefinition readXdfFile(FileSystem& files, const std::string& path) {
    const auto file = files.openForReading(path);
    const std::int64_t size = file->size();
    if (size > largestDefinitionSize)
        throw DefinitionTooLarge();
    const auto original = [&] { return utf8Text(TextBuffer::ofFile(*file, size).view()); };
    MapDefinition definition = readXdfBytes(TextBuffer::ofFile(*file, size), original);
    file->close();
    return definition;
}

MapDefinition readXdfFile(const std::string& path) {
    SystemFileSystem files;
    return readXdfFile(files, path);
}

} // namespace kvarnol::maps
