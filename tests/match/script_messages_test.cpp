// What a bad inputs script's message quotes of it: short, whatever bytes the line holds.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "match/match_runner.h"

namespace bp {
namespace {

std::string errorFor(const std::string& script) {
    std::istringstream in(script);
    std::vector<ScriptedPress> out;
    std::string error;
    EXPECT_FALSE(parseInputScript(in, "s.txt", out, error));
    return error;
}

TEST(ScriptMessages, ABadLineIsQuotedShortlyWhateverItsBytes) {
    const std::string tail(100000, '\x9b');  // continuation bytes with no character to continue
    const struct {
        const char* what;
        std::string script;
    } cases[] = {
        {"unknown operation, ASCII", "1 press " + std::string(100000, 'k') + "\n"},
        {"unknown operation, stray continuation bytes", "1 press k" + tail + "\n"},
        {"unknown action", "1 " + std::string("\xe2\x82\xac") + tail + "\n"},
        {"bad time", "x" + tail + " press a\n"},
        {"no action", tail + "\n"},
    };
    for (const auto& c : cases) {
        std::string error = errorFor(c.script);
        EXPECT_EQ(error.rfind("s.txt:1: ", 0), 0u) << c.what;
        // The operation names the message lists are a few hundred characters; the quote is at most
        // kMaxQuotedChars characters of four bytes.
        EXPECT_LT(error.size(), 1200u) << c.what;
    }
}

TEST(ScriptMessages, ShortenedKeepsWholeCharacters) {
    EXPECT_EQ(shortened("abc", 5), "abc");
    EXPECT_EQ(shortened("abcdef", 3), "abc...");
    EXPECT_EQ(shortened("\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac", 2), "\xe2\x82\xac\xe2\x82\xac...");
    // A run of stray continuation bytes counts a character every four bytes.
    EXPECT_EQ(shortened("a" + std::string(10, '\x9b'), 2), "a" + std::string(7, '\x9b') + "...");
}

}  // namespace
}  // namespace bp
