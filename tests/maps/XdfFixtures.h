/*
 * Builds the text of small definitions by joining strings: constant, table and axis each give one
 * element, and definition wraps such elements together with what the header is to hold. Nothing is
 * escaped, so callers can pass whole attributes and elements but must write entities themselves.
 */
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Small XDF definitions written in the tests: a header and the items'
// XML in between.
namespace xdf {

inline std::string definition(const std::string& items, const std::string& header = {}) {
    return "<!-- Written by hand -->\n<XDFFORMAT version=\"1.60\">\n"
           "<XDFHEADER><deftitle>Test</deftitle>" +
           header + "</XDFHEADER>\n" + items + "</XDFFORMAT>\n";
}

inline std::string constant(const std::string& title, const std::string& data,
                            const std::string& equation = "X", const std::string& extra = {}) {
    return "<XDFCONSTANT uniqueid=\"0x1\"><title>" + title + "</title><EMBEDDEDDATA " + data +
           " /><MATH equation=\"" + equation + "\"><VAR id=\"X\" /></MATH>" + extra +
           "</XDFCONSTANT>\n";
}

inline std::string axis(const std::string& id, const std::string& body) {
    return "<XDFAXIS id=\"" + id + "\">" + body + "</XDFAXIS>";
}

// x and y are whole elements as axis gives them, while z is only the body of one.
inline std::string table(const std::string& title, const std::string& z, const std::string& x = {},
                         const std::string& y = {}, const std::string& uniqueId = "0x0") {
    return "<XDFTABLE uniqueid=\"" + uniqueId + "\"><title>" + title + "</title>" + x + y +
           axis("z", z) + "</XDFTABLE>\n";
}

// The span refers to the vector's own bytes, so the vector must outlive it.
inline std::span<const std::uint8_t> bytesOf(const std::vector<std::uint8_t>& bytes) {
    return bytes;
}

} // namespace xdf
