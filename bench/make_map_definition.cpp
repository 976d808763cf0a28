// Writes a map definition and two files it describes, for timing the
// reading of definitions and kvarnol-id --compare --maps:
//
//   make_map_definition FOLDER [--items N] [--seed N] [--shape SHAPE]
//
// FOLDER/definition.xdf is an XDF in the shape of the definitions that
// tuners use: a header with defaults and categories, then tables (16-bit
// maps of up to 16 by 16 cells and 8-bit curves, with axes of their own
// cells or linked to a table of axis values), constants and flags, each
// with its title, description, categories and scaling equation. 2,500
// items (the default) make about 3.5 MB. FOLDER/original.bin is 1 MiB of
// firmware-like bytes (FirmwareLike.h) and FOLDER/tuned.bin the same file
// with the cells of about one item in twenty changed, some axes among
// them, and a few bytes that no item covers. The same seed gives the same
// files on every machine.
//
// The other shapes are the extremes that bound a comparison's memory and
// time, each over two 1 MiB files that differ in every byte, and each with
// FOLDER/empty.xdf, the same header and no item, to measure beside:
// "large-tables", 40 tables of 1024 by 1024 cells over the whole file
// (equation X, a definition of a few KB); "linked-axes", 60,000 one-cell
// tables, each with its x axis linked to the next one's values; and
// "equations", 200,000 8-bit constants, each with an equation of its own;
// "described-equations", the same as 16-bit constants written as tuners
// write them, with a description, a category and units.

#include "FirmwareLike.h"

#include <CLI/CLI.hpp>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr std::size_t fileSize = 1024 * 1024;
// The calibration data lies past the code, as in an ME7 image.
constexpr std::size_t firstItemAt = 0x10000;
constexpr int categoryCount = 48;

std::string hex(std::uint64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
    return text;
}

// The places and sizes of the items written so far, to change some of
// them in the tuned file.
struct Placed {
    std::size_t first;
    std::size_t length;
};

class DefinitionWriter {
public:
    explicit DefinitionWriter(bench::FirmwareLikeBytes& random) : random_(random) {}

    std::string header() {
        std::string out = "<!-- Written by make_map_definition -->\n"
                          "<XDFFORMAT version=\"1.50\">\n  <XDFHEADER>\n"
                          "    <fileversion>Version 1</fileversion>\n"
                          "    <deftitle>Synthetic 4B0906018</deftitle>\n"
                          "    <description>Generated for the benchmarks</description>\n"
                          "    <baseoffset>0</baseoffset>\n"
                          "    <DEFAULTS datasizeinbits=\"8\" sigdigits=\"2\" outputtype=\"1\" "
                          "signed=\"0\" lsbfirst=\"1\" float=\"0\" />\n"
                          "    <REGION type=\"0xFFFFFFFF\" startaddress=\"0x0\" size=\"0x100000\" "
                          "regionflags=\"0x0\" name=\"Binary File\" desc=\"This region describes "
                          "the bin file edited by this XDF\" />\n";
        for (int i = 0; i < categoryCount; ++i)
            out += "    <CATEGORY index=\"" + hex(i) + "\" name=\"Gruppe " + std::to_string(i) +
                   ": Kennfeld f&#252;r Z&#252;ndung und Ladedruck\" />\n";
        return out + "  </XDFHEADER>\n";
    }

    // One item, chosen in turn: three tables, a constant, a flag.
    std::string item(int index) {
        switch (index % 5) {
        case 0:
            return axisTable(index);
        case 1:
        case 2:
            return table(index);
        case 3:
            return constant(index);
        }
        return flag(index);
    }

    bool full() const { return next_ + 1024 > fileSize; }
    const std::vector<Placed>& placed() const { return placed_; }
    const std::vector<Placed>& axes() const { return axes_; }

private:
    std::size_t take(std::size_t length, int alignment = 2) {
        next_ = (next_ + alignment - 1) / alignment * alignment;
        const std::size_t at = next_;
        next_ += length;
        return at;
    }

    std::string common(int index, const char* kind) {
        const int category = 1 + static_cast<int>(random_.random() % categoryCount);
        return "    <title>" + std::string(kind) + std::to_string(index) +
               "</title>\n"
               "    <description>Kennfeld " +
               std::to_string(index) +
               " f&#252;r den Z&#252;ndwinkel &amp; die Last, gepr&#252;ft am "
               "Pr&#252;fstand</description>\n"
               "    <CATEGORYMEM index=\"0\" category=\"" +
               std::to_string(category) + "\" />\n";
    }

    static std::string math(const std::string& equation, const char* indent) {
        return std::string(indent) + "<MATH equation=\"" + equation + "\">\n" + indent +
               "  <VAR id=\"X\" />\n" + indent + "</MATH>\n";
    }

    std::string equation() {
        static const char* const equations[] = {"X*0.75-48.0", "X/128", "(X-64)*0.5",
                                                "0.023438*X",  "X*10",  "X/2.56"};
        return equations[random_.random() % std::size(equations)];
    }

    std::string embeddedAxis(const char* id, int count) {
        const std::size_t at = take(2 * static_cast<std::size_t>(count));
        axes_.push_back({at, 2 * static_cast<std::size_t>(count)});
        std::string out = "    <XDFAXIS id=\"" + std::string(id) +
                          "\" uniqueid=\"0x0\">\n"
                          "      <EMBEDDEDDATA mmedtypeflags=\"0x02\" mmedaddress=\"" +
                          hex(at) +
                          "\" mmedelementsizebits=\"16\" mmedmajorstridebits=\"16\" "
                          "mmedminorstridebits=\"0\" />\n"
                          "      <units>1/min</units>\n      <indexcount>" +
                          std::to_string(count) +
                          "</indexcount>\n      <decimalpl>0</decimalpl>\n"
                          "      <embedinfo type=\"1\" />\n      <datatype>0</datatype>\n"
                          "      <unittype>0</unittype>\n      <DALINK index=\"0\" />\n";
        for (int i = 0; i < count; ++i)
            out += "      <LABEL index=\"" + std::to_string(i) + "\" value=\"0.00\" />\n";
        return out + math("X*0.25", "      ") + "    </XDFAXIS>\n";
    }

    std::string linkedAxis(const char* id, int count) {
        return "    <XDFAXIS id=\"" + std::string(id) +
               "\" uniqueid=\"0x0\">\n"
               "      <embedinfo type=\"3\" linkobjid=\"" +
               hex(lastAxisTableId_) + "\" />\n      <indexcount>" + std::to_string(count) +
               "</indexcount>\n      <units>%</units>\n      <decimalpl>1</decimalpl>\n" +
               math("X", "      ") + "    </XDFAXIS>\n";
    }

    std::string zAxis(std::size_t at, int bits, int rows, int columns, const char* flags) {
        return "    <XDFAXIS id=\"z\">\n      <EMBEDDEDDATA mmedtypeflags=\"" + std::string(flags) +
               "\" mmedaddress=\"" + hex(at) + "\" mmedelementsizebits=\"" + std::to_string(bits) +
               "\" mmedrowcount=\"" + std::to_string(rows) + "\" mmedcolcount=\"" +
               std::to_string(columns) +
               "\" mmedmajorstridebits=\"0\" mmedminorstridebits=\"0\" />\n"
               "      <units>grad KW</units>\n      <decimalpl>2</decimalpl>\n"
               "      <min>0.000000</min>\n      <max>255.000000</max>\n"
               "      <outputtype>1</outputtype>\n" +
               math(equation(), "      ") + "    </XDFAXIS>\n";
    }

    // A row of axis values that later tables link to.
    std::string axisTable(int index) {
        const int count = 8 + static_cast<int>(random_.random() % 9);
        const std::size_t at = take(static_cast<std::size_t>(count) * 2);
        placed_.push_back({at, static_cast<std::size_t>(count) * 2});
        lastAxisTableId_ = 0x1000 + static_cast<std::uint32_t>(index);
        lastAxisCount_ = count;
        return "  <XDFTABLE uniqueid=\"" + hex(lastAxisTableId_) + "\" flags=\"0x0\">\n" +
               common(index, "SY_") + embeddedAxis("x", count) + embeddedAxis("y", 1) +
               zAxis(at, 16, 1, count, "0x02") + "  </XDFTABLE>\n";
    }

    // A map of 16-bit cells or a curve of 8-bit ones, its x axis linked to
    // the last row of axis values or cells of its own.
    std::string table(int index) {
        const bool map = random_.random() % 2 == 0;
        const int rows = map ? 4 + static_cast<int>(random_.random() % 13) : 1;
        const bool linked = lastAxisCount_ > 0 && random_.random() % 3 == 0;
        const int columns = linked ? lastAxisCount_ : 4 + static_cast<int>(random_.random() % 13);
        const int bits = map ? 16 : 8;
        std::string axes = (linked ? linkedAxis("x", columns) : embeddedAxis("x", columns)) +
                           embeddedAxis("y", rows);
        const std::size_t length = static_cast<std::size_t>(rows * columns * bits / 8);
        const std::size_t at = take(length);
        placed_.push_back({at, length});
        return "  <XDFTABLE uniqueid=\"0x0\" flags=\"0x0\">\n" + common(index, "KF_") + axes +
               zAxis(at, bits, rows, columns, map ? "0x03" : "0x00") + "  </XDFTABLE>\n";
    }

    std::string constant(int index) {
        const std::size_t at = take(2);
        placed_.push_back({at, 2});
        return "  <XDFCONSTANT uniqueid=\"0x0\">\n" + common(index, "K_") +
               "    <EMBEDDEDDATA mmedtypeflags=\"0x02\" mmedaddress=\"" + hex(at) +
               "\" mmedelementsizebits=\"16\" />\n    <units>Nm</units>\n"
               "    <decimalpl>1</decimalpl>\n    <datatype>0</datatype>\n"
               "    <unittype>0</unittype>\n    <DALINK index=\"0\" />\n" +
               math(equation(), "    ") + "  </XDFCONSTANT>\n";
    }

    std::string flag(int index) {
        const std::size_t at = take(1, 1);
        placed_.push_back({at, 1});
        return "  <XDFFLAG uniqueid=\"0x0\">\n" + common(index, "CW_") +
               "    <EMBEDDEDDATA mmedaddress=\"" + hex(at) +
               "\" mmedelementsizebits=\"8\" />\n    <mask>" + hex(1u << (random_.random() % 8)) +
               "</mask>\n  </XDFFLAG>\n";
    }

    bench::FirmwareLikeBytes& random_;
    std::size_t next_ = firstItemAt;
    std::vector<Placed> placed_;
    std::vector<Placed> axes_;
    std::uint32_t lastAxisTableId_ = 0;
    int lastAxisCount_ = 0;
};

// The tuned file: some bytes of about one item in twenty and one axis in
// a hundred changed, and a few bytes in the code that no item covers.
std::vector<std::uint8_t> tunedFrom(std::vector<std::uint8_t> bytes, const DefinitionWriter& writer,
                                    bench::FirmwareLikeBytes& random) {
    const auto change = [&](std::size_t at) {
        bytes[at] = static_cast<std::uint8_t>(bytes[at] ^ (1 + random.random() % 255));
    };
    for (const Placed& item : writer.placed())
        if (random.random() % 20 == 0)
            for (std::size_t i = 0; i < item.length; i += 1 + random.random() % 8)
                change(item.first + i);
    for (const Placed& axis : writer.axes())
        if (random.random() % 100 == 0)
            change(axis.first);
    for (int i = 0; i < 20; ++i)
        change(random.random() % firstItemAt);
    return bytes;
}

// The extremes: items written from a loop, over files that differ in
// every byte.
std::string largeTables() {
    std::string out;
    for (int i = 0; i < 40; ++i)
        out += "  <XDFTABLE uniqueid=\"" + hex(0x100 + i) + "\">\n    <title>Large " +
               std::to_string(i) +
               "</title>\n    <XDFAXIS id=\"z\">\n      <EMBEDDEDDATA mmedaddress=\"0x0\" "
               "mmedelementsizebits=\"8\" mmedrowcount=\"1024\" mmedcolcount=\"1024\" />\n"
               "      <MATH equation=\"X\" />\n    </XDFAXIS>\n  </XDFTABLE>\n";
    return out;
}

std::string linkedAxes() {
    constexpr int tables = 60000;
    std::string out;
    for (int i = 0; i < tables; ++i) {
        // The last links to the first.
        const int linked = (i + 1) % tables;
        out += "  <XDFTABLE uniqueid=\"" + hex(0x10000 + i) + "\">\n    <title>Linked " +
               std::to_string(i) +
               "</title>\n    <XDFAXIS id=\"x\">\n      <embedinfo type=\"3\" linkobjid=\"" +
               hex(0x10000 + linked) +
               "\" />\n      <indexcount>1</indexcount>\n    </XDFAXIS>\n"
               "    <XDFAXIS id=\"z\">\n      <EMBEDDEDDATA mmedaddress=\"" +
               hex(firstItemAt + static_cast<std::size_t>(i)) +
               "\" mmedelementsizebits=\"8\" />\n    </XDFAXIS>\n  </XDFTABLE>\n";
    }
    return out;
}

constexpr int distinctEquationCount = 200000;

// Constants of a title, an address and an equation of their own.
std::string distinctEquations() {
    std::string out;
    for (int i = 0; i < distinctEquationCount; ++i)
        out += "  <XDFCONSTANT>\n    <title>K " + std::to_string(i) +
               "</title>\n    <EMBEDDEDDATA mmedaddress=\"" +
               hex(firstItemAt + static_cast<std::size_t>(i)) +
               "\" mmedelementsizebits=\"8\" />\n    <MATH equation=\"X*0.5+" + std::to_string(i) +
               "\" />\n  </XDFCONSTANT>\n";
    return out;
}

// The same as the tuners' definitions write constants (DefinitionWriter's),
// with a description, a category and units.
std::string describedEquations() {
    std::string out;
    for (int i = 0; i < distinctEquationCount; ++i)
        out += "  <XDFCONSTANT uniqueid=\"0x0\">\n    <title>K_" + std::to_string(i) +
               "</title>\n    <description>Konstante " + std::to_string(i) +
               " f&#252;r den Z&#252;ndwinkel &amp; die Last</description>\n"
               "    <CATEGORYMEM index=\"0\" category=\"1\" />\n"
               "    <EMBEDDEDDATA mmedtypeflags=\"0x02\" mmedaddress=\"" +
               hex(firstItemAt + 2 * static_cast<std::size_t>(i)) +
               "\" mmedelementsizebits=\"16\" />\n    <units>Nm</units>\n"
               "    <decimalpl>1</decimalpl>\n    <datatype>0</datatype>\n"
               "    <unittype>0</unittype>\n    <DALINK index=\"0\" />\n"
               "    <MATH equation=\"X*0.5+" +
               std::to_string(i) + "\">\n      <VAR id=\"X\" />\n    </MATH>\n  </XDFCONSTANT>\n";
    return out;
}

void writeExtreme(const fs::path& folder, const std::string& items,
                  bench::FirmwareLikeBytes& random) {
    const std::string header = "<XDFFORMAT version=\"1.50\">\n  <XDFHEADER>\n"
                               "    <deftitle>Extreme</deftitle>\n  </XDFHEADER>\n";
    const std::string definition = header + items + "</XDFFORMAT>\n";
    std::ofstream(folder / "definition.xdf", std::ios::binary) << definition;
    std::ofstream(folder / "empty.xdf", std::ios::binary) << header + "</XDFFORMAT>\n";
    std::vector<std::uint8_t> bytes(fileSize);
    random.fill(bytes);
    bench::writeBytes(folder / "original.bin", bytes);
    for (std::uint8_t& byte : bytes)
        byte = static_cast<std::uint8_t>(~byte);
    bench::writeBytes(folder / "tuned.bin", bytes);
    std::cout << "definition.xdf of " << definition.size()
              << " bytes, empty.xdf, and original.bin and tuned.bin of 1 MiB differing in every "
                 "byte, in "
              << folder.string() << '\n';
}

} // namespace

int main(int argc, char** argv) {
    CLI::App app{"Writes a map definition of about 3.5 MB and two 1 MiB files it describes"};
    std::string folder;
    int items = 2500;
    std::uint64_t seed = 20261216;
    app.add_option("FOLDER", folder, "Where definition.xdf, original.bin and tuned.bin go")
        ->required();
    app.add_option("--items", items, "Items in the definition (fewer when 1 MiB is full)")
        ->check(CLI::PositiveNumber)
        ->capture_default_str();
    app.add_option("--seed", seed, "Seed of the pseudo-random choices")->capture_default_str();
    std::string shape = "tuners";
    app.add_option("--shape", shape,
                   "tuners (the default), or an extreme: large-tables, linked-axes, equations,\n"
                   "described-equations")
        ->check(CLI::IsMember(
            {"tuners", "large-tables", "linked-axes", "equations", "described-equations"}));
    CLI11_PARSE(app, argc, argv);

    fs::create_directories(folder);
    bench::FirmwareLikeBytes random(seed);
    if (shape != "tuners") {
        const std::string items = shape == "large-tables"  ? largeTables()
                                  : shape == "linked-axes" ? linkedAxes()
                                  : shape == "equations"   ? distinctEquations()
                                                           : describedEquations();
        writeExtreme(folder, items, random);
        return 0;
    }
    DefinitionWriter writer(random);
    std::string definition = writer.header();
    int written = 0;
    for (; written < items && !writer.full(); ++written)
        definition += writer.item(written);
    definition += "</XDFFORMAT>\n";
    std::ofstream(fs::path(folder) / "definition.xdf", std::ios::binary) << definition;

    std::vector<std::uint8_t> bytes(fileSize);
    random.fill(bytes);
    bench::writeBytes(fs::path(folder) / "original.bin", bytes);
    bench::writeBytes(fs::path(folder) / "tuned.bin", tunedFrom(bytes, writer, random));
    std::cout << "definition.xdf of " << definition.size() << " bytes, " << written
              << " items; original.bin and tuned.bin of 1 MiB, in " << folder << '\n';
}
