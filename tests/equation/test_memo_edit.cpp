// The equation editor's text edits and undo ring, without a window.
#include "equation/MemoEdit.h"
#include "platform/Prompt.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Goes through the editor's own conversion, so line breaks are already reduced to "\n" when a test
// gets its text.
std::u16string u(const std::string& s) {
    return MemoFromUtf8(s);
}

std::string s8(const std::u16string& s) {
    return MemoToUtf8(s);
}

// One Type call per char, which makes one undo record per character. The cast from char is right
// for ASCII only; a multi-byte character would be torn into its bytes.
void typeAll(RMemoEdit& m, const std::string& text) {
    for (char c : text)
        m.Type(std::u16string(1, char16_t(c)));
}

// Counts the steps that really succeeded. A refused Undo ends the loop as well, so it cannot hang
// on a ring that does not empty.
int undoAll(RMemoEdit& m) {
    int steps = 0;
    while (m.CanUndo() && m.Undo())
        ++steps;
    return steps;
}

// The text typed has 11 characters, the line break is the twelfth edit and the Backspace the
// thirteenth. Load and SetSelection add no records, so undoing everything stops at the loaded "x =
// " and not at an empty text.
TEST(MemoEdit, TwelveCharactersAndABackspaceAreThirteenRecords) {
    RMemoEdit m(1000);
    m.Load(u"x = ");
    m.SetSelection(4, 0);
    typeAll(m, "rho*2+mu{1}");
    m.Type(u"\n");
    ASSERT_TRUE(m.Backspace()); // takes the line break back in one step
    EXPECT_EQ(s8(m.text), "x = rho*2+mu{1}");
    EXPECT_EQ(m.UndoCount(), 13);
    EXPECT_EQ(undoAll(m), 13);
    EXPECT_EQ(s8(m.text), "x = ");
    EXPECT_FALSE(m.CanUndo());
    int redone = 0;
    while (m.CanRedo() && m.Redo())
        ++redone;
    EXPECT_EQ(redone, 13);
    EXPECT_EQ(s8(m.text), "x = rho*2+mu{1}");
}

TEST(MemoEdit, LineBreaksAreOnePosition) {
    // Outside line breaks of every kind become one "\n" position.
    struct Case {
        std::string outside;
        std::string inside;
    } cases[] = {{"a\r\nb", "a\nb"},
                 {"a\rb", "a\nb"},
                 {"a\nb", "a\nb"},
                 {"a\r\n\r\nb", "a\n\nb"},
                 {"a\xE2\x80\xA9"
                  "b",
                  "a\nb"}};
    for (const Case& c : cases)
        EXPECT_EQ(s8(MemoFromUtf8(c.outside)), c.inside) << c.outside;
    // The way out is the reverse: a single "\n" becomes CR LF again.
    EXPECT_EQ(s8(MemoToCrLf(u"a\nb\n")), "a\r\nb\r\n");

    RMemoEdit m(1000);
    m.Load(u("ab\r\ncd"));
    EXPECT_EQ(m.text.size(), 5u);
    m.SetSelection(3, 0); // right behind the line break
    ASSERT_TRUE(m.Backspace());
    EXPECT_EQ(s8(m.text), "abcd");
    // The text was a, b, break, c, d. Backspace at 3 removes the break at index 2 and leaves the
    // caret there.
    EXPECT_EQ(m.selStart, 2);
    ASSERT_TRUE(m.Undo());
    EXPECT_EQ(s8(m.text), "ab\ncd");
    // A pasted CR LF text is one position per break.
    m.SetSelection(5, 0);
    // The pasted text shrinks from six characters to four, so the caret moves from 5 to 9.
    ASSERT_TRUE(m.Paste(u"\r\nx\r\ny"));
    EXPECT_EQ(s8(m.text), "ab\ncd\nx\ny");
    EXPECT_EQ(m.selStart, 9);
}

TEST(MemoEdit, BackspaceAtTheStartAndSurrogatePairs) {
    RMemoEdit m(1000);
    m.Load(u"ab");
    m.SetSelection(0, 0);
    // With no selection there is nothing in front of the caret, so the call reports false and must
    // not leave an empty record.
    EXPECT_FALSE(m.Backspace());
    EXPECT_FALSE(m.CanUndo());
    // A selection starting at 0 is deleted.
    m.SetSelection(0, 1);
    EXPECT_TRUE(m.Backspace());
    EXPECT_EQ(s8(m.text), "b");
    // A character outside the basic plane is never split.
    m.Load(u("a\xF0\x9D\x9C\x8C"));
    // The character after "a" takes two UTF-16 units, so the text has size 3. Backspace has to
    // remove both units, since half a pair is not valid text.
    m.SetSelection(static_cast<int>(m.text.size()), 0);
    EXPECT_TRUE(m.Backspace());
    EXPECT_EQ(s8(m.text), "a");
}

// A ring of depth n offers n - 1 undo steps, and further edits push out the oldest ones. With
// depth 4 and 10 edits, 3 can be undone.
TEST(MemoEdit, RingHoldsDepthMinusOneRecords) {
    struct Case {
        int depth;
        int edits;
        int undoable;
    } cases[] = {{1000, 1200, 999}, {1000, 999, 999}, {1000, 10, 10}, {4, 10, 3}, {2, 5, 1}};
    for (const Case& c : cases) {
        RMemoEdit m(c.depth);
        for (int i = 0; i < c.edits; ++i)
            m.Type(i % 2 ? u"a" : u"b");
        EXPECT_EQ(m.UndoCount(), c.undoable) << c.depth << "/" << c.edits;
        EXPECT_EQ(undoAll(m), c.undoable) << c.depth << "/" << c.edits;
        EXPECT_FALSE(m.CanUndo());
        // The edits whose records were pushed out stay in the text: 10 typed minus 3 undone leaves
        // 7 characters.
        EXPECT_EQ(m.text.size(), size_t(c.edits - c.undoable));
    }
}

// The undone "c" was typed behind "ab". Once "x" stands in that place, the redo record no longer
// fits and has to go.
TEST(MemoEdit, AnEditAfterUndoDiscardsRedo) {
    RMemoEdit m(1000);
    typeAll(m, "abc");
    ASSERT_TRUE(m.Undo());
    EXPECT_TRUE(m.CanRedo());
    m.Type(u"x");
    EXPECT_FALSE(m.CanRedo());
    EXPECT_EQ(s8(m.text), "abx");
}

TEST(MemoEdit, TypeReplacesTheSelectionAndOneUndoRestoresIt) {
    RMemoEdit m(1000);
    m.Load(u"rho = 1.0");
    // The arguments are start and length, so this selects "1.0". Removing it and inserting the new
    // text is one record, and the seven characters count as one edit because they come in a single
    // Type call.
    m.SetSelection(6, 3);
    m.Type(u"dens{1}");
    EXPECT_EQ(s8(m.text), "rho = dens{1}");
    ASSERT_TRUE(m.Undo());
    EXPECT_EQ(s8(m.text), "rho = 1.0");
    EXPECT_FALSE(m.CanUndo());
}

// Load leaves the ring as it is, so protection lies in Undo and Redo: they compare the record with
// the text before changing it. Here the last record says "e" at index 4, where the new text has
// "t". The call then returns false, leaves the text untouched and drops the records in both
// directions.
TEST(MemoEdit, UndoChecksTheTextAtTheCaretAndEmptiesTheRingWhenItDiffers) {
    RMemoEdit m(1000);
    m.Load(u"abc");
    m.SetSelection(3, 0);
    m.Type(u"d");
    m.Type(u"e");
    // The text is loaded anew (a dialog assigned its lines): the records no
    // longer describe it.
    m.Load(u"something else");
    EXPECT_FALSE(m.Undo());
    EXPECT_EQ(s8(m.text), "something else");
    EXPECT_FALSE(m.CanUndo());
    EXPECT_FALSE(m.CanRedo());

    // Redo checks as well.
    m.Load(u"xy");
    m.SetSelection(2, 0);
    m.Type(u"z");
    ASSERT_TRUE(m.Undo());
    m.Load(u"q");
    // CanRedo looks at the ring alone and still says yes. Only Redo itself finds that the
    // one-character text cannot take a "z" at index 2.
    EXPECT_TRUE(m.CanRedo());
    EXPECT_FALSE(m.Redo());
    EXPECT_EQ(s8(m.text), "q");
}

// Answers the editor's message boxes from a script. A test queues an answer before a call that is
// expected to ask, and the zero check on prompts.unexpected at its end proves that no other box
// came up.
class MemoFind : public ::testing::Test {
protected:
    platform::ScriptedPrompt prompts;
};

// With the first argument 0, Replace only searches: it selects the match and returns 1, or shows a
// message and returns 0. Whole-word search compares lexer tokens, not letter boundaries, so "<" is
// not found in "a<=b", where "<=" is one token. Match positions count UTF-16 units: in the last
// row the lone alpha is at 5, although it starts at byte 7.
TEST_F(MemoFind, WholeWordComparesTokens) {
    struct Case {
        std::string text;
        int caret;
        int matchCase;
        int wholeWord;
        std::string find;
        int found; // match start, -1 none
    } cases[] = {
        {"a = rho*2", 0, 0, 1, "rho", 4},
        {"rhos = 1", 0, 0, 1, "rho", -1},
        {"xrho = 1", 0, 0, 1, "rho", -1},
        {"xrho = 1", 1, 0, 1, "rho", 1}, // the caret between x and r reads the tail
        {"xrho = 1", 0, 0, 0, "rho", 1},
        {"RHO+1", 0, 0, 1, "rho", 0},
        {"Rho+1", 0, 0, 0, "rho", 0},
        {"Rho+1", 0, 1, 0, "rho", -1},
        {"Rho+1", 0, 1, 1, "Rho", 0},
        {"a<=b", 0, 0, 1, "<=", 1},
        {"a<=b", 0, 0, 1, "<", -1},
        {"\xC3\xA9t\xC3\xA9", 0, 0, 0, "\xC3\x89T\xC3\x89", -1}, // accents are not folded
        {"\xC3\xA9t\xC3\xA9", 0, 0, 0, "\xC3\xA9T\xC3\xA9", 0},
        {"\xEF\xBD\x81", 0, 0, 0, "\xEF\xBC\xA1", -1}, // nor full-width letters
        {"x=\xCE\xB1\xCE\xB2+\xCE\xB1", 0, 0, 1, "\xCE\xB1", 5},
    };
    for (const Case& c : cases) {
        RMemoEdit m(1000);
        m.Load(u(c.text));
        m.SetSelection(c.caret, 0);
        // Only a failing search asks. An answer queued for a successful one would stay in the
        // script and be used up by a later case.
        if (c.found < 0) prompts.answer(platform::resOK);
        // The prompt log is shared by the whole table, so each case checks how far it grew, not
        // its total size.
        const size_t asked = prompts.asked.size();
        const int count = m.Replace(0, u(c.find), u"", c.matchCase, c.wholeWord, 0);
        EXPECT_EQ(count, c.found < 0 ? 0 : 1) << c.text << " / " << c.find;
        if (c.found >= 0) {
            EXPECT_EQ(m.selStart, c.found) << c.text;
            EXPECT_EQ(m.selLength, static_cast<int>(u(c.find).size()));
            EXPECT_EQ(prompts.asked.size(), asked);
        } else {
            ASSERT_EQ(prompts.asked.size(), asked + 1) << c.text;
            EXPECT_EQ(prompts.asked.back().text, "No match strings");
        }
        EXPECT_FALSE(m.CanUndo()); // a find records nothing
    }
    EXPECT_EQ(prompts.unexpected, 0);
}

// A new search starts behind the selected match. In "mu+mu*2" the second match ends at 5 of 7, so
// the third search covers just "*2" and fails without wrapping round. Only a selection that ends
// exactly at the end of the text sends the search back to 0.
TEST_F(MemoFind, RepeatedFindMovesOnStopsAtTheLastAndWrapsFromTheEnd) {
    RMemoEdit m(1000);
    m.Load(u"mu+mu*2");
    EXPECT_EQ(m.Replace(0, u"mu", u"", 0, 0, 0), 1);
    EXPECT_EQ(m.selStart, 0);
    EXPECT_EQ(m.Replace(0, u"mu", u"", 0, 0, 0), 1);
    EXPECT_EQ(m.selStart, 3);
    prompts.answer(platform::resOK);
    EXPECT_EQ(m.Replace(0, u"mu", u"", 0, 0, 0), 0);
    EXPECT_EQ(prompts.texts(), std::vector<std::string>{"No match strings"});
    EXPECT_EQ(m.selStart, 3); // the selection stays on the last match
    EXPECT_EQ(m.selLength, 2);

    // A match that ends the text: the next find starts at the beginning.
    m.Load(u"mu+mu");
    m.SetSelection(3, 2);
    EXPECT_EQ(m.Replace(0, u"mu", u"", 0, 0, 0), 1);
    EXPECT_EQ(m.selStart, 0);
    EXPECT_EQ(prompts.unexpected, 0);
}

// This check comes before everything else in Replace: no message, and no undo record even for
// replace-all, which otherwise leaves one without a match.
TEST_F(MemoFind, EmptyFindTextReturnsZeroAtOnce) {
    RMemoEdit m(1000);
    m.Load(u"abc");
    for (int replace : {0, 1})
        for (int all : {0, 1})
            EXPECT_EQ(m.Replace(replace, u"", u"x", 0, 0, all), 0);
    EXPECT_TRUE(prompts.asked.empty());
    EXPECT_FALSE(m.CanUndo());
    EXPECT_EQ(s8(m.text), "abc");
}

TEST_F(MemoFind, SingleReplacementIsOneRecordAndReplacesASelectedMatch) {
    RMemoEdit m(1000);
    m.Load(u"rho=rho0*rho");
    m.SetSelection(4, 3); // the selected match is replaced first
    // At the selection, index 4, the whole token is "rho0", so the first match is the last word at
    // 9. Its replacement has four characters, which puts the caret at 13 with nothing selected.
    EXPECT_EQ(m.Replace(1, u"rho", u"dens", 0, 1, 0), 1);
    EXPECT_EQ(s8(m.text), "rho=rho0*dens"); // whole word: "rho0" is another token
    EXPECT_EQ(m.selStart, 13);
    EXPECT_EQ(m.selLength, 0);
    EXPECT_EQ(m.UndoCount(), 1);
    ASSERT_TRUE(m.Undo());
    EXPECT_EQ(s8(m.text), "rho=rho0*rho");
}

// The search goes on behind the inserted text. "aaaa" with "aa" to "a" has matches at 0 and 2 and
// gives "aa"; searching the result again would shrink it to "a". However many places change, one
// Undo brings back the complete old text.
TEST_F(MemoFind, ReplaceAllIsOneRecordAndNeverSearchesItsOwnInsertions) {
    struct Case {
        std::string text;
        int caret;
        std::string find, with;
        int wholeWord;
        std::string after;
        int count;
    } cases[] = {
        {"a+a*ba", 0, "a", "aa", 0, "aa+aa*baa", 3},
        {"a+a*ba", 0, "a", "aa", 1, "aa+aa*ba", 2},
        {"aaaa", 0, "aa", "a", 0, "aa", 2},
        {"x y x", 2, "x", "z", 0, "x y z", 1}, // from the selection start on
        {"x y x", 5, "x", "z", 0, "z y z", 2}, // caret at the end: from the start
        {"abc", 0, "q", "z", 0, "abc", 0},
    };
    for (const Case& c : cases) {
        RMemoEdit m(1000);
        m.Load(u(c.text));
        m.SetSelection(c.caret, 0);
        // Replace-all reports its count in a box even when it is 0, so every row needs an answer.
        prompts.answer(platform::resOK);
        const size_t asked = prompts.asked.size();
        EXPECT_EQ(m.Replace(1, u(c.find), u(c.with), 0, c.wholeWord, 1), c.count) << c.text;
        EXPECT_EQ(s8(m.text), c.after);
        ASSERT_EQ(prompts.asked.size(), asked + 1);
        EXPECT_EQ(prompts.asked.back().text, std::to_string(c.count) + " replaced.");
        EXPECT_EQ(m.UndoCount(), 1) << c.text; // one record, also without a match
        ASSERT_TRUE(m.Undo());
        EXPECT_EQ(s8(m.text), c.text);
        ASSERT_TRUE(m.Redo());
        EXPECT_EQ(s8(m.text), c.after);
    }
    EXPECT_EQ(prompts.unexpected, 0);
}

// The replacement contains the search text, so a search that went back into its own insertions
// would not come to an end. With one "a" in each of the 5000 lines, the text grows by exactly 5000
// characters.
TEST_F(MemoFind, ReplaceAllDoublesEachAOnceInALongText) {
    RMemoEdit m(1000);
    std::u16string text;
    for (int i = 0; i < 5000; ++i)
        text += u"a b\n";
    m.Load(text);
    prompts.answer(platform::resOK);
    EXPECT_EQ(m.Replace(1, u"a", u"aa", 1, 0, 1), 5000);
    EXPECT_EQ(m.text.size(), text.size() + 5000);
    EXPECT_EQ(prompts.texts().back(), "5000 replaced.");
}

} // namespace
