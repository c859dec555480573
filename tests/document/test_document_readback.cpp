// Save's last guard: the text about to replace the old file is read back and
// written again; a document whose text does not give the same bytes is
// refused with the record named, and nothing is written.
#include "document/DocumentIO.h"
#include "tests/document/document_whole_support.h"
#include "tests/platform/temp_folder_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>

using namespace tarvo;

namespace {

constexpr int32_t kVersion = 1010101;

// The line (from 1) of the first line of `text` that starts with `start`
// after the line that reads `section`.
size_t lineOf(const std::string& text, const std::string& section, const std::string& start) {
    const size_t at = text.find("\r\n" + section + "\r\n");
    if (at == std::string::npos) return 0;
    const size_t found = text.find("\r\n" + start, at + 2);
    if (found == std::string::npos) return 0;
    size_t line = 1;
    for (size_t k = 0; k <= found; ++k)
        line += text[k] == '\n';
    return line + 1;
}

struct HostileCase {
    const char* name;
    const char* section;
    std::function<void(RDocument&, const std::string&)> put;
    bool drawing; // the document keeps its drawing and mesh
    // The line named, from the record: -1 where the read-back's table is
    // empty and the writer leaves out its keyword line as well.
    int shift;
};

// A text that ends a section typed into a condition table: Save either writes
// a file that opens to the same document, or refuses, naming the record, and
// keeps the old file byte for byte.
TEST(SaveReadBack, TextThatEndsItsSectionIsNeverWrittenUnreadable) {
    const std::vector<HostileCase> cases = {
        {"fluid u of region 0", "$FLUID_REGION",
         [](RDocument& d, const std::string& t) { d.fluid[0].u = t; }, true, 0},
        {"fluid u of a later region", "$FLUID_REGION",
         [](RDocument& d, const std::string& t) { d.fluid[1].u = t; }, true, 0},
        {"solid T", "$SOLID_REGION", [](RDocument& d, const std::string& t) { d.solid[0].T = t; },
         true, 0},
        {"fluid u without a drawing", "$FLUID_REGION",
         [](RDocument& d, const std::string& t) { d.fluid[0].u = t; }, false, 0},
        {"solid T without a drawing", "$SOLID_REGION",
         [](RDocument& d, const std::string& t) { d.solid[0].T = t; }, false, -1},
    };
    for (const char* text : {"$END", "$end", "$End"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " = " + text);
            TempFolder folder;
            RDocument doc;
            wholedoc::buildWholeDocument(doc);
            if (!c.drawing) {
                doc.NewDomainModel();
                doc.integTable1().clear();
                doc.integTable2().clear();
            }
            const std::string old = "the old file\r\n";
            writeBytes(folder.file("doc.TVL"), old);

            c.put(doc, text);
            std::string why;
            SaveOptions options;
            options.reason = &why;
            const int code = SaveDocument(doc, folder.path() + "/", "doc.TVL", kVersion, options);
            if (code == saveOK) {
                RDocument back;
                ASSERT_EQ(LoadDocument(back, folder.path() + "/", "doc.TVL"), loadOK)
                    << LastLoadErrorText();
                wholedoc::expectSameDocument(doc, back);
                continue;
            }
            EXPECT_EQ(code, saveWriteError);
            // The record is the first of its section that starts with the text.
            const std::string written = WriteDocumentText(doc, kVersion);
            const size_t line = lineOf(written, c.section, text) + c.shift;
            ASSERT_GT(line, 0u);
            EXPECT_EQ(why.rfind("line " + std::to_string(line) + " (in " + c.section + ")", 0), 0u)
                << why;
            EXPECT_NE(why.find("would not read back as written"), std::string::npos) << why;
            EXPECT_EQ(readBytes(folder.file("doc.TVL")), old);
            EXPECT_EQ(folder.names(), std::set<std::string>{"doc.TVL"});
        }
    }
}

// The guard on texts: the writer's own text passes; a text changed in one
// record is named by that record's line and section, whether Open would take
// it (and write it otherwise) or refuse it.
TEST(SaveReadBack, TheFirstRecordThatDiffersIsNamed) {
    RDocument doc;
    wholedoc::buildWholeDocument(doc);
    const std::string text = WriteDocumentText(doc, kVersion);
    ASSERT_EQ(DocumentReadBackProblem(text, kVersion), "");

    // Lines as the writer ends them; `line` counts from 1.
    std::vector<std::string> lines;
    for (size_t at = 0; at < text.size();) {
        const size_t end = text.find("\r\n", at);
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    const auto lineAfter = [&](const std::string& section, size_t records) {
        const auto it = std::find(lines.begin(), lines.end(), section);
        EXPECT_NE(it, lines.end()) << section;
        return static_cast<size_t>(it - lines.begin()) + 1 + records;
    };
    struct Case {
        const char* name;
        std::string section;
        size_t line;          // from 1
        std::string replaced; // the line's new text
        int refused;          // Open would refuse the text: 1, 0, or -1 either way
    };
    const std::vector<Case> cases = {
        {"a point's x as a shorter number", "$SEG_POINT", lineAfter("$SEG_POINT", 1), "", 0},
        {"a fluid record that ends its section", "$FLUID_REGION", lineAfter("$FLUID_REGION", 1),
         "$END,0,0", -1},
        {"a later fluid record that ends its section", "$FLUID_REGION",
         lineAfter("$FLUID_REGION", 2), "$end,0,0", -1},
        {"a control value as a shorter number", "$DELT", lineAfter("$TARVO 01010101", 7),
         "$DELT 0.5", 0},
        {"a header Open takes as too new", "$TARVO", 1, "$TARVO 01020000", 1},
        {"a scalar equation line that ends its section", "$UAS_DIFFUSION",
         lineAfter("$UAS_DIFFUSION", 1), "$END", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_LT(c.line - 1, lines.size());
        std::vector<std::string> changed = lines;
        std::string& line = changed[c.line - 1];
        if (c.section == "$DELT") {
            ASSERT_EQ(line.rfind("$DELT ", 0), 0u) << line;
        }
        if (c.replaced.empty()) {
            // The record's first real, "%23.14E", as plain digits.
            const size_t e = line.find("E+");
            ASSERT_NE(e, std::string::npos) << line;
            line = " 0" + line.substr(e + 4);
        } else {
            line = c.replaced;
        }
        std::string edited;
        for (const auto& l : changed)
            edited += l + "\r\n";
        const std::string why = DocumentReadBackProblem(edited, kVersion);
        const std::string named = "line " + std::to_string(c.line) + " (in " + c.section + ")";
        EXPECT_EQ(why.rfind(named + " would not read back as written", 0), 0u) << why;
        if (c.refused >= 0) {
            EXPECT_EQ(why.find("Open would refuse it") != std::string::npos, c.refused == 1) << why;
        }
    }
}

// A header that Open refuses (a version it takes as too new) is refused by
// Save at line 1; the old file stays as it was.
TEST(SaveReadBack, HeaderOpenRefusesIsNotWritten) {
    TempFolder folder;
    RDocument doc;
    wholedoc::buildWholeDocument(doc);
    std::string why;
    SaveOptions options;
    options.reason = &why;
    const std::string old = "the old file\r\n";
    writeBytes(folder.file("new.TVL"), old);
    EXPECT_EQ(SaveDocument(doc, folder.path() + "/", "new.TVL", kFirstRefusedVersion, options),
              saveWriteError);
    EXPECT_EQ(why.rfind("line 1 (in $TARVO) would not read back as written", 0), 0u) << why;
    EXPECT_EQ(readBytes(folder.file("new.TVL")), old);
    EXPECT_EQ(folder.names(), std::set<std::string>{"new.TVL"});
    std::string refusal;
    EXPECT_TRUE(SavedDocumentBytes(doc, kFirstRefusedVersion, refusal).empty());
    EXPECT_EQ(refusal, why);
    // The version below it saves.
    EXPECT_EQ(SaveDocument(doc, folder.path() + "/", "new.TVL", kFirstRefusedVersion - 1), saveOK);
}

// The read-back leaves what the last Open said alone.
TEST(SaveReadBack, LastLoadErrorSurvivesSave) {
    RDocument bad;
    ASSERT_EQ(ReadDocumentText(bad, "$TARVO 01010101\r\n$TIMEGRID\r\nx\r\n$END\r\n"),
              loadReadError);
    const std::string said = LastLoadErrorText();
    ASSERT_FALSE(said.empty());
    RDocument doc;
    std::string refusal;
    EXPECT_FALSE(SavedDocumentBytes(doc, kVersion, refusal).empty());
    EXPECT_EQ(refusal, "");
    EXPECT_EQ(LastLoadErrorText(), said);
}

} // namespace
