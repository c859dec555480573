// Texts typed into the document's tables come back as they were typed: the
// end keyword in any case, blanks, line breaks, commas, quotes, number signs,
// a leading dollar and very long texts, in every field that holds a text.
#include "document/CommaText.h"
#include "document/DocumentIO.h"
#include "tests/document/document_whole_support.h"
#include "tests/platform/temp_folder_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace tarvo;

namespace {

constexpr int32_t kVersion = 1010101;

// Texts that a plain comma text or a section's end test would take apart.
std::vector<std::string> hostileTexts() {
    std::string longText;
    for (int i = 0; i < 20000; ++i)
        longText += i % 7 == 0 ? "$END, \"x\" # " : "abc'def";
    return {"$END",
            "$end",
            "$End",
            "$eNd",
            " $END",
            "$END ",
            "$END  ",
            "\t$END",
            "$END,0,0",
            "$END 0",
            "\"$END\"",
            "two words",
            " lead and trail ",
            "line\nbreak",
            "cr\ronly",
            "crlf\r\nend",
            "\n",
            "\r\n",
            "\n\r",
            "ends with\n",
            "\nstarts with",
            "$END\n$END",
            "a,b",
            ",",
            "\"quoted\"",
            "\"",
            "'apostrophe'",
            "''",
            "O'Hara, \"Jr\"",
            "#",
            "x#title#1",
            "$",
            "$DELT",
            "$FLUID_REGION",
            "",
            "   ",
            "\\n",
            "\"a\"\\n\"b\"",
            "'a'\\r'b'",
            "tab\there",
            "\xC3\xBC\xE2\x82\xAC",
            longText};
}

// A field that holds a text: where it lies in the document.
struct TextField {
    const char* name;
    std::function<void(RDocument&, const std::string&)> set;
    // A field of lines: a line break there starts a new line as the dialog
    // splits it, so a line holding one cannot be stored.
    bool lineOfList = false;
};

std::vector<TextField> textFields() {
    auto phi = [](std::shared_ptr<std::vector<std::string>>& p, size_t k, const std::string& t) {
        p = std::make_shared<std::vector<std::string>>(*p);
        (*p)[k] = t;
    };
    auto bcPhi = [](RBC& rec, size_t k, size_t e, const std::string& t) {
        rec.phi = std::make_shared<std::vector<RBoundarySet>>(*rec.phi);
        (*rec.phi)[k].expr[e] = t;
    };
    return {
        {"fluid u of region 0", [](RDocument& d, const std::string& t) { d.fluid[0].u = t; }},
        {"fluid v of region 0", [](RDocument& d, const std::string& t) { d.fluid[0].v = t; }},
        {"fluid T of region 0", [](RDocument& d, const std::string& t) { d.fluid[0].T = t; }},
        {"fluid u of region 1", [](RDocument& d, const std::string& t) { d.fluid[1].u = t; }},
        {"fluid scalar 1 of region 1",
         [phi](RDocument& d, const std::string& t) { phi(d.fluid[1].phi, 1, t); }},
        {"solid T", [](RDocument& d, const std::string& t) { d.solid[0].T = t; }},
        {"solid scalar 0", [phi](RDocument& d, const std::string& t) { phi(d.solid[0].phi, 0, t); }},
        {"boundary flow value 0",
         [](RDocument& d, const std::string& t) { d.bc[1].flow.expr[0] = t; }},
        {"boundary temperature value 9",
         [](RDocument& d, const std::string& t) { d.bc[2].temp.expr[9] = t; }},
        {"boundary scalar value",
         [bcPhi](RDocument& d, const std::string& t) { bcPhi(d.bc[3], 1, 2, t); }},
        {"scalar name", [](RDocument& d, const std::string& t) { d.uas[1].name = t; }},
        {"segment label",
         [](RDocument& d, const std::string& t) { d.mesh->segments[2].label = t; }},
        {"outline label",
         [](RDocument& d, const std::string& t) { d.mesh->outlines[0].label = t; }},
        {"plot definition name",
         [](RDocument& d, const std::string& t) { d.plotSettingName[2] = t; }, true},
        {"plot definition line",
         [](RDocument& d, const std::string& t) { d.plotSettingText[1].push_back(t); }, true},
        {"description line",
         [](RDocument& d, const std::string& t) { d.fileDescription[1] = t; }, true},
        {"property line",
         [](RDocument& d, const std::string& t) { d.equationList[eqDensity].push_back(t); }, true},
        {"scalar source line",
         [](RDocument& d, const std::string& t) { d.equationList[eqScalarSource][1] = t; }, true},
    };
}

bool holdsLineBreak(const std::string& t) {
    return t.find_first_of("\r\n") != std::string::npos;
}

TEST(DocumentTexts, EveryTypedTextReadsBackAsTyped) {
    RDocument whole;
    wholedoc::buildWholeDocument(whole);
    const std::string base = WriteDocumentText(whole, kVersion);
    TempFolder folder;
    const std::string dir = folder.path() + "/";
    for (const TextField& field : textFields()) {
        for (const std::string& text : hostileTexts()) {
            SCOPED_TRACE(std::string(field.name) + ": \"" + text.substr(0, 40) + "\"");
            RDocument doc;
            ASSERT_EQ(ReadDocumentText(doc, base), loadOK);
            field.set(doc, text);
            std::string why;
            SaveOptions options;
            options.reason = &why;
            const int saved = SaveDocument(doc, dir, "t.TVL", kVersion, options);
            if (field.lineOfList && holdsLineBreak(text)) {
                // Refused with the line named; the file of the last case stays.
                EXPECT_EQ(saved, saveWriteError);
                EXPECT_NE(why.find("holds a line break"), std::string::npos) << why;
                continue;
            }
            ASSERT_EQ(saved, saveOK) << why;
            RDocument back;
            ASSERT_EQ(LoadDocument(back, dir, "t.TVL"), loadOK) << LastLoadErrorText();
            wholedoc::expectSameDocument(doc, back);
            // And the reopened document writes the same bytes again.
            EXPECT_EQ(WriteDocumentText(back, kVersion), WriteDocumentText(doc, kVersion));
        }
    }
}

// Ordinary texts keep the plain comma text that earlier builds read and
// write; only the texts that need it take the new forms.
TEST(DocumentTexts, OnlyTextsThatNeedItAreWrittenDifferently) {
    struct Case {
        std::string text, written;
    };
    const std::vector<Case> cases = {
        {"0.5", "0.5"},
        {"a b", "\"a b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"", ""},
        {"$END", "\"$END\""},
        {"$eNd", "\"$eNd\""},
        {"$ENDS", "$ENDS"},
        {"$EN", "$EN"},
        {"a\nb", "\"a\"\\n\"b\""},
        {"a\r\nb", "\"a\"\\r\\n\"b\""},
        {"\n", "\"\"\\n\"\""},
        {"x\"\n", "\"x\"\"\"\\n\"\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(QuoteDocumentItem(c.text), c.written);
        const auto back = SplitCommaText(c.written + ",next", '"', true);
        ASSERT_EQ(back.size(), 2u);
        EXPECT_EQ(back[0], c.text);
        EXPECT_EQ(back[1], "next");
    }
    // The class library's comma text itself is unchanged: other files
    // (curve files, restart files) keep their rules.
    EXPECT_EQ(QuoteCommaItem("$END"), "$END");
    EXPECT_EQ(SplitCommaText("\"a\"\\n\"b\""), (std::vector<std::string>{"a", "\\n\"b\""}));
}

// A section of records still ends at an end line written by hand in any
// case, with blanks or further items after it, as earlier builds read it.
TEST(DocumentTexts, HandWrittenEndLinesStillEndTheirSections) {
    for (const char* end : {"$END", "$end", "  $End", "$END,0,0", "$END 1 2"}) {
        SCOPED_TRACE(end);
        const std::string text = std::string("$TARVO 01010101\r\n$FLUID_REGION\r\n1,2,3\r\n") +
                                 end + "\r\n$SOLID_REGION\r\n4\r\n" + end + "\r\n";
        RDocument doc;
        ASSERT_EQ(ReadDocumentText(doc, text), loadOK) << LastLoadErrorText();
        ASSERT_EQ(doc.fluid.size(), 1u);
        EXPECT_EQ(doc.fluid[0].u, "1");
        ASSERT_EQ(doc.solid.size(), 1u);
        EXPECT_EQ(doc.solid[0].T, "4");
    }
}

// A text line reading as the end line with blanks after it is read back
// without the blank the writer adds.
TEST(DocumentTexts, RawLinesReadingAsTheEndLineComeBackUnchanged) {
    for (const std::string line : {"$END", "$end ", "$End   ", "$END x", " $END"}) {
        SCOPED_TRACE("\"" + line + "\"");
        EXPECT_EQ(RawLineRead(RawLineText(line)), line);
        EXPECT_FALSE(IsEndLine(RawLineText(line)));
    }
}

} // namespace
