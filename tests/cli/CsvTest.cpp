/*
 * Checks the CSV quoting of single fields, then a whole record written from such fields.
 */
#include "cli/Csv.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using kvarnol::cli::csvField;

TEST(Csv, QuotesOnlyFieldsThatNeedItAndDoublesTheirQuotes) {
    // A comma, quote, line feed or carriage return calls for quotes; outer spaces do not. A field
    // of one quote becomes four: two around it and the inner one doubled.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"", ""},
        {"plain 0261 ME7.5", "plain 0261 ME7.5"},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"\"", "\"\"\"\""},
        {"two\nlines", "\"two\nlines\""},
        {"cr\r", "\"cr\r\""},
        {" spaces kept ", " spaces kept "},
    };
    for (const auto& [text, field] : cases)
        EXPECT_EQ(csvField(text), field) << text;
}

TEST(Csv, ARecordEndsWithCrLf) {
    std::ostringstream out;
    kvarnol::cli::writeCsvRecord(out, {"a,1", "", "b"});
    EXPECT_EQ(out.str(), "\"a,1\",,b\r\n");
}

} // namespace
