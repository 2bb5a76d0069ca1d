// Outside text on its way into a log line.
#include <gtest/gtest.h>

#include <string>

#include "engine/Log.h"

namespace {

struct SafeTextCase {
    std::string in;
    size_t max;
    std::string out;
};

TEST(LogSafeText, KeepsTextAndReplacesWhatWouldBreakALogLine) {
    const SafeTextCase cases[] = {
        {"plain text", 256, "plain text"},
        {"Ärjan \xE2\x9C\x93", 256, "Ärjan \xE2\x9C\x93"},
        {"two\nlines\tand\x7f", 256, "two?lines?and?"},
        {"bad \xff byte", 256, "bad ? byte"},
        {"cut \xC3", 256, "cut ?"},                   // a sequence cut short
        {"over \xC0\xAF long", 256, "over ?? long"},  // an overlong '/'
        {"surrogate \xED\xA0\x80", 256, "surrogate ???"},
        {"abcdef", 4, "abcd..."},
        {"ab\xE2\x9C\x93", 4, "ab..."},  // never half a character
    };
    for (const auto& c : cases) EXPECT_EQ(iron::LogSafeText(c.in, c.max), c.out) << c.in;
}

}  // namespace
