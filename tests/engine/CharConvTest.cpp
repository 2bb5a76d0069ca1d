/*
 * Holds the engine's two fallback number conversions against the standard ones. Reading runs side
 * by side with std::from_chars on the same text, and the error code, the stopping place and the
 * value must agree. Writing is judged by reading the text back with strtod and by its length next
 * to what std::to_chars writes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "engine/CharConv.h"

namespace {

// The fallback the web build uses must read exactly what std::from_chars reads, and stop or
// refuse where it does.
TEST(CharConv, TheFallbackReadsNumbersAsFromCharsDoes) {
    // "12abc" and "1e" are read up to the part that does not belong, so they stop after 2 and 1
    // characters, while " 1" and "+1" are refused, because from_chars skips no space and takes no
    // plus sign.
    const char* inputs[] = {"0",        "-0",    "12",
                            "-3.25",    "1e3",   "1E-3",
                            "2.5e+2",   ".5",    "5.",
                            "-.5e1",    "1e",    "1e+",
                            "12abc",    "1.2.3", "",
                            "-",        ".",     "+1",
                            " 1",       "0x1A",  "abc",
                            "1e-7",     "1e400", "-1e400",
                            "4.9e-324", "0.1",   "123456789012345678901"};
    for (const char* in : inputs) {
        std::string text = in;
        const char* first = text.data();
        const char* last = first + text.size();
        double want = -42, got = -42;
        auto a = std::from_chars(first, last, want, std::chars_format::general);
        auto b = iron::detail::FromCharsFallback(first, last, got);
        EXPECT_EQ(b.ec, a.ec) << '"' << in << '"';
        EXPECT_EQ(b.ptr - first, a.ptr - first) << '"' << in << '"';
        if (a.ec == std::errc()) {
            EXPECT_EQ(got, want) << '"' << in << '"';
            // -0.0 == 0.0 holds, so for "-0" it is the sign bit that shows a lost minus.
            EXPECT_EQ(std::signbit(got), std::signbit(want)) << '"' << in << '"';
        }
    }
}

TEST(CharConv, TheFallbackWritesTheShortestTextThatReadsBack) {
    const double values[] = {0.0,       0.1,    -2.5,
                             1.0 / 3.0, 1e-7,   123456789.0,
                             1e300,     5e-324, std::numeric_limits<double>::max()};
    for (double v : values) {
        char buf[64];
        auto r = iron::detail::ToCharsFallback(buf, buf + sizeof buf, v);
        ASSERT_EQ(r.ec, std::errc()) << v;
        // The length comes from r.ptr, not from a terminator; the string then supplies the one
        // strtod needs.
        std::string text(buf, r.ptr);
        EXPECT_EQ(std::strtod(text.c_str(), nullptr), v) << text;
        char shortest[64];
        auto s = std::to_chars(shortest, shortest + sizeof shortest, v);
        // %g may choose the other notation, never more significant digits.
        EXPECT_LE(text.size(), size_t(s.ptr - shortest) + 5) << text;
    }
    char tiny[3];
    EXPECT_EQ(iron::detail::ToCharsFallback(tiny, tiny + sizeof tiny, 1.0 / 3.0).ec,
              std::errc::value_too_large);
}

}  // namespace
