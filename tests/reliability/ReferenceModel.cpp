/*
 * Replays one search over bytes held in memory and records what the user would see as text events;
 * separately, finds part and version numbers with regular expressions. runOperation hands a Setup
 * to an Operation, whose run leads through openAndScan to scanPass and, at each marker, to
 * extractIdentification. In the upper panel, the checks after a pass may load the preceding
 * profile and rewind for another. The passes share the counters, the result box and a private copy
 * of the Setup that changes as they go. numbersOf uses none of this state: it tries the field
 * matchers at each offset and merges what they find.
 */
#include "ReferenceModel.h"

#include <cctype>
#include <cstdio>
#include <optional>
#include <regex>
#include <stdexcept>

namespace reference {

namespace {

// The character is not always the byte's own: 40 gives "_". The only lowercase letter kept is "l".
struct IdChar {
    const char* hexText;
    const char* character;
};

// The bytes an identification keeps, written out again here, in the order
// of the rules.
const IdChar idCharTable[44] = {
    {"20", " "}, {"30", "0"}, {"31", "1"}, {"32", "2"}, {"33", "3"}, {"34", "4"}, {"35", "5"},
    {"36", "6"}, {"37", "7"}, {"38", "8"}, {"39", "9"}, {"28", "("}, {"2E", "."}, {"2D", "-"},
    {"40", "_"}, {"41", "A"}, {"42", "B"}, {"43", "C"}, {"44", "D"}, {"45", "E"}, {"46", "F"},
    {"47", "G"}, {"48", "H"}, {"49", "I"}, {"4A", "J"}, {"4B", "K"}, {"4C", "L"}, {"4D", "M"},
    {"4E", "N"}, {"4F", "O"}, {"50", "P"}, {"51", "Q"}, {"52", "R"}, {"53", "S"}, {"54", "T"},
    {"55", "U"}, {"56", "V"}, {"57", "W"}, {"58", "X"}, {"59", "Y"}, {"5A", "Z"}, {"2F", "/"},
    {"2C", ","}, {"6C", "l"},
};

// Two uppercase digits with a leading zero, as the markers and the table spell them: byte 10 gives
// "0A". The third char of the buffer holds the terminating null.
std::string hexTextOf(unsigned char byte) {
    char text[3];
    std::snprintf(text, sizeof text, "%02X", byte);
    return text;
}

// A file error, ending the whole operation with this message in the error box.
struct IoFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// One operation, step by step, with the names the rules use.
class Operation {
public:
    // Takes a copy, because a run overwrites the markers, the selected type and errorShown.
    explicit Operation(const Setup& setup) : s(setup) {}

    std::vector<std::int64_t> markerPositions;

    Events run() {
        try {
            openAndScan();
        } catch (const IoFailure& failure) {
            // The events gathered before the failure stay, and this one follows them. The closing
            // "hotovo" and "připraven" are not reached, and the button stays off unless an
            // identification has already turned it on.
            std::string text = failure.what();
            if (text.empty() || text.back() != '.')
                text += ".";
            events.push_back("error " + text);
        }
        return events;
    }

private:
    Setup s;
    Events events;
    // Its emptiness is the test for "nothing found". Each extraction appends at least a line
    // break, so an identification whose bytes were all filtered out still counts as found.
    std::string resultBox;
    std::int64_t size = 0;
    // Equals filePosition whenever a pass compares it with size, so counter == size means that no
    // byte is left to read. Both must be reset together.
    std::int64_t counter = 0;
    std::int64_t filePosition = 0; // 0-based index of the next byte the scan reads
    // 1-based position of the marker's first byte: with "ME7" at 31 to 33, counter is 33 after the
    // third byte and this becomes 31.
    std::int64_t markerPos = 0;
    bool buttonOn = true; // the user has just chosen a type

    std::string panelName() const { return s.upperPanel ? "Upper" : "Lower"; }
    void status(const std::string& text) { events.push_back("status " + text); }
    // Only a change makes an event, so several identifications in one run turn the button on once.
    void button(bool on) {
        if (on != buttonOn)
            events.push_back("button " + panelName() + (on ? " on" : " off"));
        buttonOn = on;
    }

    void openAndScan() {
        button(false);
        resultBox = "";
        // The size is fixed at opening. If readableSize is smaller, the scan still heads for this
        // end and fails on the way.
        size = static_cast<std::int64_t>(s.bytes.size());
        events.push_back("size " + panelName() + " " + std::to_string(size) + " bajtů");
        counter = 0;
        filePosition = 0;
        // Each further pass has lowered typeIndex by one, which ends the loop. Starting from row 4
        // with empty markers, which no byte matches, there are at most five passes: 4, 3, 2, 1, 0.
        for (;;) {
            scanPass();
            if (!s.upperPanel) {
                if (resultBox.empty())
                    reportNotFound();
                break;
            }
            if (!endOfPassAsksForAnotherPass())
                break;
        }
        status("hotovo");
        status("připraven");
    }

    // With 100 bytes at opening and 90 still readable, the read at index 90 throws. An empty file
    // never gets here, since scanPass returns first.
    unsigned char readByteOfScan() {
        if (filePosition >= s.readableSize)
            throw IoFailure("Read beyond end of file");
        return static_cast<unsigned char>(s.bytes[static_cast<std::size_t>(filePosition++)]);
    }

    // A byte read as the second or third of a marker is not tried again as a first one: for the
    // marker 4D 45 37, the bytes 4D 4D 45 37 give no match, because the second 4D is used up. A
    // comparison that backs up would find more than this model does.
    void scanPass() {
        for (;;) {
            // 1
            if (counter == size)
                return;
            // 2
            counter = counter + 1;
            // Shown at 1, 1001, 2001 and so on, but only when that byte is read as a possible
            // first marker byte. If byte 1000 matches marker1, byte 1001 is read in step 4 and no
            // progress is shown for it.
            if (counter % 1000 == 1)
                status("prohledávám soubor: " + std::to_string(counter));
            // 3
            if (hexTextOf(readByteOfScan()) != s.marker1)
                continue;
            // 4
            if (counter == size)
                return;
            const std::string second = hexTextOf(readByteOfScan());
            counter = counter + 1;
            if (second != s.marker2)
                continue;
            // 5
            if (counter == size)
                return;
            const std::string third = hexTextOf(readByteOfScan());
            counter = counter + 1;
            if (third != s.marker3)
                continue;
            // 6
            markerPos = counter - 2;
            // The wording depends on whether a not-found report came before this operation: a
            // report made during it comes after its last pass.
            status(s.errorShown == 1 ? "chyba" : "analyzuji data");
            // Extraction reads by index and leaves filePosition alone, so the scan resumes right
            // after the third marker byte and the windows of close markers may overlap.
            extractIdentification();
            // 7
            if (s.repeatSearch != 1)
                return;
        }
    }

    // The window is clamped to the file: only its bytes that lie in the
    // file are read and filtered.
    void extractIdentification() {
        // markerPos is 1-based and the result 0-based, so the window begins backOffset - 1 bytes
        // before the marker. With a marker at 31 and an offset of 10 it starts at index 21, nine
        // bytes before index 30. A marker at 1 gives -9, and the first nine steps of the loop are
        // skipped.
        const std::int64_t windowStart = markerPos - s.backOffset; // 0-based
        std::string text;
        for (std::int64_t i = 0; i < s.idLength; i = i + 1) {
            const std::int64_t position = windowStart + i;
            if (position < 0 || position >= size)
                continue;
            // Outside the opened size a position is skipped, but between readableSize and size it
            // is a failed read. The partial text is then lost, since the line is added only after
            // the loop.
            if (position >= s.readableSize)
                throw IoFailure("Read beyond end of file");
            const std::string hex =
                hexTextOf(static_cast<unsigned char>(s.bytes[static_cast<std::size_t>(position)]));
            // A byte without an entry adds nothing, so the text can be shorter than idLength.
            for (const IdChar& entry : idCharTable)
                if (hex == entry.hexText)
                    text += entry.character;
        }
        // The line and the button come together, the status after them.
        resultBox += text + "\r\n";
        markerPositions.push_back(markerPos);
        events.push_back("line " + panelName() + " " + text);
        button(true);
        status("nalzen identifikační řetězec");
    }

    void reportNotFound() {
        s.errorShown = 1;
        status("chyba");
        const std::string ending =
            s.upperPanel ? ". Pokud si nejste jisti typem řídící jednotky, zvolte možnost "
                           "\"Neznýmý typ\" v rozbalovacím menu."
                         : ". Pokud si nejste jisti typem řídící jednotky, zvolte možnost "
                           "\"Neznýmý typ\" v rozbalovacím menu  prvního souboru.";
        events.push_back("message V souboru " + s.fileName +
                         " se nepodařilo najít identifikační řetězec pro řídící jednotku " +
                         itemText(s.typeIndex) + ending);
    }

    // An index outside the rows leaves the present markers and window as they are. The mode, the
    // selected type and errorShown are not part of a profile and stay too.
    void applyProfile(int index) {
        if (index < 0 || index > 3)
            return;
        const Profile& row = knownProfiles()[static_cast<std::size_t>(index)];
        s.marker1 = row.marker1;
        s.marker2 = row.marker2;
        s.marker3 = row.marker3;
        s.backOffset = row.backOffset;
        s.idLength = row.idLength;
        s.repeatSearch = row.repeatSearch;
    }

    // The upper panel's checks after each pass, in their order.
    bool endOfPassAsksForAnotherPass() {
        // 1
        if (s.unknownTypeMode == 0 && resultBox.empty())
            reportNotFound();
        // 2
        if (s.unknownTypeMode == 1 && resultBox.empty()) {
            s.typeIndex = s.typeIndex - 1;
            events.push_back("type " + std::to_string(s.typeIndex));
        }
        // 3
        if (s.typeIndex == -1 && resultBox.empty()) {
            // In unknown-type mode this follows a failed pass with row 0. In normal mode with no
            // item selected, the report of check 1 has already been shown and this message comes
            // second.
            events.push_back("message V souboru " + s.fileName +
                             " se nepodařilo najít identifikační řetězec pro žádnou řídící "
                             "jednotku.");
            return false;
        }
        // 4
        if (s.unknownTypeMode == 1)
            applyProfile(s.typeIndex);
        // 5
        if (s.unknownTypeMode == 1 && resultBox.empty()) {
            // Only the read position starts over; the button stays off and the size is not
            // announced again.
            counter = 0;
            filePosition = 0;
            return true;
        }
        // 6
        return false;
    }
};

} // namespace

const std::vector<Profile>& knownProfiles() {
    // Built on the first call and kept, so references to its rows stay valid.
    static const std::vector<Profile> rows{
        {"Bosch EDCxxx", "45", "44", "43", 30, 100, 0},
        {"Bosch Motronic ME7.xx", "4D", "45", "37", 10, 80, 1},
        {"Siemens", "53", "49", "4D", 44, 80, 1},
        {"Magnetti Marelli", "4D", "41", "52", 25, 60, 1},
    };
    return rows;
}

std::string itemText(int index) {
    if (index >= 0 && index <= 3)
        return knownProfiles()[static_cast<std::size_t>(index)].itemText;
    if (index == unknownTypeIndex)
        return unknownTypeItemText;
    return "";
}

Events runOperation(const Setup& setup, std::vector<std::int64_t>* markerPositions) {
    Operation operation(setup);
    Events events = operation.run();
    // The operation has finished and is about to be destroyed, so its list can be moved out.
    if (markerPositions)
        *markerPositions = std::move(operation.markerPositions);
    return events;
}

} // namespace reference

namespace reference {

namespace {

// The cast is needed because isalnum is undefined for negative values, which bytes from 80 hex up
// have where char is signed.
bool isLetterOrDigit(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0;
}

bool startsAField(const std::string& bytes, std::size_t begin) {
    return begin == 0 || !isLetterOrDigit(bytes[begin - 1]);
}
bool endsAField(const std::string& bytes, std::size_t end) {
    return end >= bytes.size() || !isLetterOrDigit(bytes[end]);
}

// No letter or digit right before `begin` nor at `end`.
bool standsApart(const std::string& bytes, std::size_t begin, std::size_t end) {
    return startsAField(bytes, begin) && endsAField(bytes, end);
}

// The length check comes first because substr would silently shorten a slice at the end of the
// file. The pattern must cover the whole slice, which is how field widths are enforced.
bool matchesAt(const std::string& bytes, std::size_t at, std::size_t length,
               const std::regex& pattern) {
    return at + length <= bytes.size() && std::regex_match(bytes.substr(at, length), pattern);
}

std::string trimmed(std::string text) {
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

// The number of digits in a row from `at` on.
std::size_t digitsFrom(const std::string& bytes, std::size_t at) {
    std::size_t count = 0;
    while (at + count < bytes.size() && std::isdigit(static_cast<unsigned char>(bytes[at + count])))
        ++count;
    return count;
}

// A hardware and software number pair at `at`: twenty digits that no
// letter or digit comes before, then at most two digits of a text that a
// letter or a dot goes on with.
bool pairAt(const std::string& bytes, std::size_t at) {
    static const std::regex pair("02[68]1[0-9]{6}103[79][0-9]{6}");
    static const std::regex textBegins("[0-9A-Za-z.]");
    if (!matchesAt(bytes, at, 20, pair) || !startsAField(bytes, at))
        return false;
    // "12ME" after the pair is accepted: two digits, then a letter. "123" is refused for its third
    // digit, and "12" before a space or the end of the file because no text goes on. With no
    // further digit, whatever follows will do.
    const std::size_t more = digitsFrom(bytes, at + 20);
    return more == 0 || (more <= 2 && matchesAt(bytes, at + 20 + more, 1, textBegins));
}

// A software number at `at` that stands apart or is followed by its
// calibration name, "1037530725P785E82A".
bool softwareAt(const std::string& bytes, std::size_t at) {
    static const std::regex software("103[79][0-9]{6}");
    static const std::regex name("[A-Z][0-9A-Z]{3,11}");
    static const std::regex letters("[A-Z]+");
    if (!matchesAt(bytes, at, 10, software) || !startsAField(bytes, at))
        return false;
    // Takes the whole run of letters and digits, so an eleventh digit lands in `following` and
    // fails the name pattern. "P785E82A" passes; "ABCD" has the right form but is refused for
    // having no digit.
    std::size_t end = at + 10;
    while (end < bytes.size() && isLetterOrDigit(bytes[end]))
        ++end;
    const std::string following = bytes.substr(at + 10, end - at - 10);
    return following.empty() ||
           (std::regex_match(following, name) && !std::regex_match(following, letters));
}

// The carmaker's block at `at`, in one of its layouts: the part number
// padded to its field, then the fields, no letter or digit after them.
std::optional<Numbers> blockAt(const std::string& bytes, std::size_t at) {
    static const std::regex part("([0-9A-Z]{3}[0-9]{6}[A-Z]{0,3}|[0-9]{6}[0-9A-Z]{3,6}) *");
    // Twenty printable characters, the first not a space, so a component is never empty after
    // trimming.
    static const std::regex text("[!-~][ -~]{19}");
    static const std::regex version("[0-9]{4}|[A-Z][0-9]{3}");
    static const std::regex blank(" ");
    static const std::regex engineCode("[A-Z][0-9A-Z]{2}[0-9A-Z ]");
    // A part number's digits end within its field.
    if (!startsAField(bytes, at) || digitsFrom(bytes, at) > 12)
        return std::nullopt;
    Numbers block;
    // First layout, 36 bytes: part 12, component 20, version 4. It is tried before the longer one
    // and wins if both fit.
    if (matchesAt(bytes, at, 12, part) && matchesAt(bytes, at + 12, 20, text) &&
        matchesAt(bytes, at + 32, 4, version) && endsAField(bytes, at + 36)) {
        block.part = trimmed(bytes.substr(at, 12));
        block.component = trimmed(bytes.substr(at + 12, 20));
        block.version = bytes.substr(at + 32, 4);
        return block;
    }
    // Second layout, 64 bytes: the version follows the part at 13, and single spaces separate the
    // fields after it. The text at 18 and the engine code at 60 must match but are not returned;
    // the component is the text at 39.
    if (matchesAt(bytes, at, 13, part) && matchesAt(bytes, at + 13, 4, version) &&
        matchesAt(bytes, at + 17, 1, blank) && matchesAt(bytes, at + 18, 20, text) &&
        matchesAt(bytes, at + 38, 1, blank) && matchesAt(bytes, at + 39, 20, text) &&
        matchesAt(bytes, at + 59, 1, blank) && matchesAt(bytes, at + 60, 4, engineCode) &&
        endsAField(bytes, at + 64)) {
        block.part = trimmed(bytes.substr(at, 13));
        block.component = trimmed(bytes.substr(at + 39, 20));
        block.version = bytes.substr(at + 13, 4);
        return block;
    }
    return std::nullopt;
}

} // namespace

Numbers numbersOf(const std::string& bytes) {
    static const std::regex hardware("02[68]1[0-9]{6}");
    Numbers pairFound, lone, block;
    bool havePair = false, haveBlock = false;
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        if (!havePair && pairAt(bytes, at)) {
            havePair = true;
            pairFound.hardware = bytes.substr(at, 10);
            pairFound.software = bytes.substr(at + 10, 10);
        }
        // The halves of a pair do not count as lone numbers: a digit follows the hardware number
        // and another precedes the software number.
        if (matchesAt(bytes, at, 10, hardware) && standsApart(bytes, at, at + 10) &&
            lone.hardware.empty())
            lone.hardware = bytes.substr(at, 10);
        if (softwareAt(bytes, at) && lone.software.empty())
            lone.software = bytes.substr(at, 10);
        if (!haveBlock) {
            if (const auto found = blockAt(bytes, at)) {
                haveBlock = true;
                block = *found;
            }
        }
    }
    // Hardware and software come both from the pair or both from the lone finds, never mixed. A
    // pair late in the file still beats lone numbers before it, so the loop cannot stop at the
    // first find.
    Numbers numbers = havePair ? pairFound : lone;
    numbers.part = block.part;
    numbers.component = block.component;
    numbers.version = block.version;
    return numbers;
}

} // namespace reference
