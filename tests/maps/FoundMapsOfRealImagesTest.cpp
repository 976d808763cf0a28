// All the tables found in a real image without its definition, the inline
// ones and those the code names joined, measured against the tables that
// the ME7 definition places.

#include "DefinedTables.h"

#include "RealFirmware.h"
#include "engine/MapFinder.h"
#include "maps/XdfReader.h"

#include <gtest/gtest.h>

namespace {

using definedtables::Layout;

TEST(FoundMapsOfRealImages, FindTheMe7DefinitionsTablesEachAtItsPlace) {
    REAL_FIRMWARE_OR_SKIP(image, "me7/8D0907551M-0002.bin");
    const auto tables = definedtables::tablesOf(
        kvarnol::maps::readXdfFile((*imageFolder / "me7/8D0907551M.xdf").string()));
    const auto found = kvarnol::findMaps(realfirmware::readBytes(image));

    const auto inlined = definedtables::score(found, tables, {Layout::inline2d, Layout::inline1d});
    EXPECT_GE(inlined.foundExactly * 100, inlined.defined * 95)
        << inlined.foundExactly << " of " << inlined.defined;
    const auto shared = definedtables::score(found, tables, {Layout::shared2d});
    EXPECT_GE(shared.foundExactly * 2, shared.defined)
        << shared.foundExactly << " of " << shared.defined;
    // Of the tables found where the definition places one, 95 % at least
    // are that table: none shifted, cut or swallowing several.
    EXPECT_GE(inlined.overlappingExact * 100, inlined.foundOverlapping * 95)
        << inlined.overlappingExact << " of " << inlined.foundOverlapping;
}

} // namespace
