// Token table and number scanning of the equation language's lexer.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "equation/Lexer.h"

namespace {

using Tokens = std::vector<std::pair<std::string, int>>;

// Walks the text by feeding the position returned by one getToken call into the next, until a
// negative return marks the end. The guard of 1000 rounds lets a lexer that stands still end in
// failed expectations instead of an endless loop.
Tokens lexAll(const std::string& text) {
    Tokens out;
    int pos = 0;
    for (int guard = 0; guard < 1000; ++guard) {
        std::string token;
        int code = 0;
        const int next = getToken(text, pos, token, code);
        if (next < 0) break;
        // EXPECT rather than ASSERT is needed here: the fatal gtest macros contain a plain return
        // and do not compile in a function that returns a value.
        EXPECT_GT(next, pos) << "lexer must advance in '" << text << "'";
        out.emplace_back(token, code);
        pos = next;
    }
    return out;
}

// One input text and the full token sequence expected for it. Blanks are listed as tokens too, so
// the token texts joined together give back the input, and a dropped character shows up as a
// mismatch.
struct LexCase {
    std::string text;
    Tokens tokens;
};

class LexerTable : public ::testing::TestWithParam<LexCase> {};

// Comparing the two vectors checks token text, code, order and count in one step.
TEST_P(LexerTable, CutsAndClassifies) {
    const auto& c = GetParam();
    EXPECT_EQ(lexAll(c.text), c.tokens) << "text: " << c.text;
}

// The rows fix where a cut falls and how the rest of the text affects it. "1E+" at the end of the
// text gives "1E" (1002) and "+", while in "1E+x" the sign is taken into the number and "1E+" gets
// 1003. Likewise "7." alone is 1002, but before "x" it is 1003. An underscore can continue a name
// but not start one: "_x" is cut into "_" (1000) and "x" (1001).
INSTANTIATE_TEST_SUITE_P(
    Tokens, LexerTable,
    ::testing::Values(
        LexCase{"rho*2", {{"rho", 1001}, {"*", 1023}, {"2", 1002}}},
        LexCase{"a**b", {{"a", 1001}, {"**", 1025}, {"b", 1001}}},
        LexCase{"+-/^~", {{"+", 1021}, {"-", 1022}, {"/", 1024}, {"^", 1026}, {"~", 1033}}},
        LexCase{"=", {{"=", 1027}}},
        LexCase{"> >= => < <= =<",
                {{">", 1028},
                 {" ", 1000},
                 {">=", 1029},
                 {" ", 1000},
                 {"=>", 1029},
                 {" ", 1000},
                 {"<", 1030},
                 {" ", 1000},
                 {"<=", 1031},
                 {" ", 1000},
                 {"=<", 1031}}},
        LexCase{"<>><", {{"<>", 1032}, {"><", 1032}}},
        // Two-character operators only when adjacent.
        LexCase{"* *", {{"*", 1023}, {" ", 1000}, {"*", 1023}}},
        LexCase{"< >", {{"<", 1030}, {" ", 1000}, {">", 1028}}},
        LexCase{"a b", {{"a", 1001}, {" ", 1000}, {"b", 1001}}},
        LexCase{"(),{}:%#&|\t",
                {{"(", 1000},
                 {")", 1000},
                 {",", 1000},
                 {"{", 1000},
                 {"}", 1000},
                 {":", 1000},
                 {"%", 1000},
                 {"#", 1000},
                 {"&", 1000},
                 {"|", 1000},
                 {"\t", 1000}}},
        LexCase{"a_1b_ _x 9a",
                {{"a_1b_", 1001},
                 {" ", 1000},
                 {"_", 1000},
                 {"x", 1001},
                 {" ", 1000},
                 {"9", 1002},
                 {"a", 1001}}},
        LexCase{"12", {{"12", 1002}}}, LexCase{"1.5D-3", {{"1.5D-3", 1003}}},
        LexCase{"2e+5", {{"2e+5", 1003}}}, LexCase{".5", {{".5", 1003}}},
        LexCase{"3.E2", {{"3.E2", 1003}}}, LexCase{"1d5", {{"1d5", 1003}}},
        LexCase{"1.5.3", {{"1.5.", 1003}, {"3", 1002}}}, LexCase{"2E", {{"2", 1002}, {"E", 1001}}},
        LexCase{"2Ex", {{"2", 1002}, {"Ex", 1001}}}, LexCase{"1E+", {{"1E", 1002}, {"+", 1021}}},
        LexCase{"1E+x", {{"1E+", 1003}, {"x", 1001}}}, LexCase{"7.", {{"7.", 1002}}},
        LexCase{"7.x", {{"7.", 1003}, {"x", 1001}}},
        LexCase{"1e5.5", {{"1e5.", 1003}, {"5", 1002}}},
        LexCase{"x.y", {{"x", 1001}, {".", 1000}, {"y", 1001}}}, LexCase{".", {{".", 1000}}},
        // Unicode letters belong to identifiers; other characters stay whole.
        LexCase{"\xCE\xB1"
                "1+\xC3\xA9t\xC3\xA9",
                {{"\xCE\xB1"
                  "1",
                  1001},
                 {"+", 1021},
                 {"\xC3\xA9t\xC3\xA9", 1001}}},
        LexCase{"a\xC3\x97"
                "b",
                {{"a", 1001}, {"\xC3\x97", 1000}, {"b", 1001}}},
        LexCase{"\xE6\xB8\xA9\xE5\xBA\xA6*2",
                {{"\xE6\xB8\xA9\xE5\xBA\xA6", 1001}, {"*", 1023}, {"2", 1002}}}));

// At the end both outputs are overwritten, not left alone: "junk" becomes empty and the code goes
// from 0 to 1000. A start beyond the text (10 in a text of length 3) ends the same way as a start
// exactly at its length.
TEST(Lexer, EndOfTextReturnsMinusOne) {
    std::string token = "junk";
    int code = 0;
    EXPECT_EQ(getToken("abc", 3, token, code), -1);
    EXPECT_EQ(token, "");
    EXPECT_EQ(code, 1000);
    EXPECT_EQ(getToken("", 0, token, code), -1);
    EXPECT_EQ(getToken("abc", 10, token, code), -1);
}

// The return value is the index just behind the token, so it serves directly as the next start:
// ">=" begins at 2 and gives 4, "3" begins at 5 and gives 6.
TEST(Lexer, PositionIsAfterTheToken) {
    std::string token;
    int code = 0;
    EXPECT_EQ(getToken("x >= 3", 2, token, code), 4);
    EXPECT_EQ(token, ">=");
    EXPECT_EQ(code, 1029);
    EXPECT_EQ(getToken("x >= 3", 5, token, code), 6);
    EXPECT_EQ(token, "3");
}

// Calls the number scanner directly, with the two trailing flags that describe where scanning
// already stands. It returns the index behind the last character taken and reports integer or real
// through code.
TEST(Lexer, GetNumberFlags) {
    int code = 0;
    // Called inside a fraction, digits alone already make a real number.
    EXPECT_EQ(getNumber("25", 0, code, 1, 0), 2);
    EXPECT_EQ(code, 1003);
    // Inside an exponent neither a second exponent nor a fraction starts.
    EXPECT_EQ(getNumber("3e4", 0, code, 1, 1), 1);
    // The point itself is still taken, but not the digit behind it, hence 2 and not 1.
    EXPECT_EQ(getNumber("3.4", 0, code, 1, 1), 2);
    // With both flags clear, bare digits stay an integer (1002); the same kind of text gave 1003
    // above with the first flag set.
    EXPECT_EQ(getNumber("42", 0, code, 0, 0), 2);
    EXPECT_EQ(code, 1002);
}

TEST(Lexer, MalformedUtf8IsOneByteTokens) {
    // 0xC3 announces a two-byte character, but "a" cannot be its second byte, and 0xFF does not
    // occur in UTF-8 at all. The pieces are joined at run time because "\xC3a" in one literal
    // would be read as a single longer hex escape.
    const auto tokens = lexAll(std::string("\xC3") + "a" + std::string("\xFF"));
    ASSERT_EQ(tokens.size(), 3u);
    EXPECT_EQ(tokens[0].second, 1000);
    EXPECT_EQ(tokens[1], (std::pair<std::string, int>{"a", 1001}));
    EXPECT_EQ(tokens[2].second, 1000);
}

} // namespace
