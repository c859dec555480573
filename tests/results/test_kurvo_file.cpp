// The plotting-program file: its bytes for documents with and without
// user-added scalars, the check value, the refresh of an existing file, the
// backup, and existing files that cannot be understood.
#include "document/Document.h"
#include "results/KurvoFile.h"
#include "tests/platform/temp_folder_support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

using namespace results;

namespace {

// The expected file starts with the UTF-8 byte order mark, and the last line ends in CR LF like
// the others.
std::string crlf(const std::vector<std::string>& lines) {
    std::string s = "\xEF\xBB\xBF";
    for (const auto& l : lines)
        s += l + "\r\n";
    return s;
}

// Builds the whole expected file as lines without line ends. The creator count, the scalar blocks
// and the extra names are passed separately and not checked against each other, so a caller must
// keep them in step: one block and three names for each scalar counted. The file id is passed as a
// complete line.
std::vector<std::string> expectedLines(const std::string& dataFile, int creatorCount,
                                       const std::vector<std::string>& scalarBlocks,
                                       const std::string& fileId,
                                       const std::vector<std::string>& extraNames) {
    std::vector<std::string> l = {"$KURVO,01000101",
                                  dataFile,
                                  "$DATAFILEENCODING,0",
                                  "$CREATOR",
                                  "TARVO," + std::to_string(creatorCount),
                                  "$END",
                                  "$IMPORTFORMAT",
                                  "$2D",
                                  "skip",
                                  "skip,skip,skip,n4",
                                  "n1,n2,n3",
                                  "repeat(grid1(x,y)){",
                                  "  skip,x,y/",
                                  "  }:count(n1)",
                                  "repeat(element1){",
                                  "  skip,polygon(grid1):count(3):base(0)/",
                                  "  }:count(n2)",
                                  "{/}:count(n3)",
                                  "repeat(grid2(t)){",
                                  "  skip,t//",
                                  "  repeat(element1){",
                                  "    skip,v1,v2,v3,v4,v5,v6,v7,v8,v9,v10",
                                  "    }",
                                  "  {/}:count(n3)",
                                  "  //",
                                  "  repeat(element1){",
                                  "    skip,v11,v12,v13,v14,v15",
                                  "    }"};
    // Each scalar adds its own element loop after the one that ends with v15, so the first added
    // block starts at v16.
    for (const auto& b : scalarBlocks) {
        l.push_back("  //");
        l.push_back("  repeat(element1){");
        l.push_back(b);
        l.push_back("    }");
    }
    for (const char* s : {"  /", "  }:end=eof", "$END"})
        l.push_back(s);
    l.push_back(fileId);
    l.push_back("$SCALARNAME");
    // These fifteen names belong, in order, to v1 .. v15 above; the names of added scalars must
    // follow them in the order of their blocks.
    for (const char* s : {"p", "rho", "u", "v", "S", "omega", "epsilon", "mu", "fx", "fy", "T",
                          "lambda", "q", "H", "Cp"})
        l.push_back(s);
    for (const auto& s : extraNames)
        l.push_back(s);
    l.push_back("$END");
    return l;
}

// A document in its own temporary folder, which lives as long as the fixture. Nothing is written
// at construction; each test creates the field file itself, because CreateKurvoFile reads it for
// the check value.
struct KurvoDoc {
    TempFolder tmp;
    RDocument doc;
    explicit KurvoDoc(const std::string& name = "case.tvd") {
        doc.docFolder = tmp.path() + "/";
        doc.docFileName = name;
    }
    std::string file(const std::string& ext) const {
        // Swaps the last extension, so "case.tvd" with ".TVO" gives "case.TVO" in the temporary
        // folder.
        std::string base = doc.docFileName.substr(0, doc.docFileName.find_last_of('.'));
        return tmp.file(base + ext);
    }
    void addScalar(const std::string& name) {
        RUAS u;
        u.name = name;
        doc.uas.push_back(u);
    }
};

} // namespace

TEST(KurvoCrc, KnownInputsAndBase94Text) {
    TCrc32 crc;
    const unsigned char abc[] = {'a', 'b', 'c'};
    EXPECT_EQ(crc.update_crc(abc, 3), 0x352441C2u);
    // Continued over two buffers gives the same value as one.
    TCrc32 split;
    // The object carries the running value from call to call, which is why each independent sum
    // here gets a new TCrc32.
    split.update_crc(abc, 1);
    EXPECT_EQ(split.update_crc(abc + 1, 2), 0x352441C2u);
    // The check value of "123456789" every CRC-32 catalogue lists.
    TCrc32 check;
    const std::string digits = "123456789";
    EXPECT_EQ(check.update_crc(reinterpret_cast<const unsigned char*>(digits.data()), 9),
              0xCBF43926u);

    // The text holds base 94 digits, lowest first, each written as the character 32 above its
    // value. 94 is digit 0 then digit 1, giving a blank and "!"; 93 is the single digit "}". Zero
    // has no digits and gives an empty text, and 32 bits never need more than five.
    EXPECT_EQ(Base94Text(0x352441C2u), "*nGG+");
    EXPECT_EQ(Base94Text(0), "");
    EXPECT_EQ(Base94Text(94), " !");
    EXPECT_EQ(Base94Text(93), "}");
    EXPECT_EQ(Base94Text(0xFFFFFFFFu).size(), 5u);

    TempFolder tmp;
    writeBytes(tmp.file("abc"), "abc");
    writeBytes(tmp.file("empty"), "");
    // Larger than one read block, so the blocks are chained.
    std::string big(5000, 'x');
    writeBytes(tmp.file("big"), big);
    TCrc32 f;
    // One object serves all the files below, so the file functions must start afresh each time; a
    // value left over from "abc" would spoil the zero expected for the empty file.
    EXPECT_EQ(f.GetFileCRC32Str(tmp.file("abc")), "*nGG+");
    EXPECT_EQ(f.GetFileCRC32(tmp.file("empty")), 0u);
    TCrc32 whole;
    EXPECT_EQ(f.GetFileCRC32(tmp.file("big")),
              whole.update_crc(reinterpret_cast<const unsigned char*>(big.data()), 5000));
    // A missing file has to throw, since 0 is already the valid result for an empty one.
    EXPECT_THROW(f.GetFileCRC32(tmp.file("missing")), RKurvoFileError);
}

TEST(KurvoFile, BytesWithoutScalars) {
    KurvoDoc k;
    writeBytes(k.file(".TVO"), "abc");
    // False means the file was written; true is the answer when an existing file is left alone.
    EXPECT_FALSE(CreateKurvoFile(k.doc));
    EXPECT_EQ(readBytes(k.file(".Kurvo")),
              crlf(expectedLines("$DATAFILE,.\\case.TVO", 0, {}, "$FILEID,*nGG+", {})));
    // There was no earlier file to keep, so no backup appears.
    EXPECT_FALSE(std::filesystem::exists(k.file(".KVbak")));
}

TEST(KurvoFile, BytesWithTwoScalars) {
    KurvoDoc k;
    k.addScalar("a");
    k.addScalar("b");
    writeBytes(k.file(".TVO"), "abc");
    EXPECT_FALSE(CreateKurvoFile(k.doc));
    // Each scalar takes three value columns and three names: its own, then cphi and Sphi with its
    // position counted from 1. The second scalar therefore has v19 .. v21 and the suffix {2}.
    EXPECT_EQ(readBytes(k.file(".Kurvo")),
              crlf(expectedLines("$DATAFILE,.\\case.TVO", 2,
                                 {"    skip,v16,v17,v18", "    skip,v19,v20,v21"}, "$FILEID,*nGG+",
                                 {"a", "cphi{1}", "Sphi{1}", "b", "cphi{2}", "Sphi{2}"})));
}

TEST(KurvoFile, BlanksInNamesFollowCommaTextRules) {
    KurvoDoc k("my case.tvd");
    k.addScalar("salt water");
    writeBytes(k.file(".TVO"), "");
    EXPECT_FALSE(CreateKurvoFile(k.doc));
    // The empty field file gives the empty check text; the blank in the
    // scalar name splits it into two name lines.
    EXPECT_EQ(readBytes(k.file(".Kurvo")),
              crlf(expectedLines("$DATAFILE,\".\\my case.TVO\"", 1, {"    skip,v16,v17,v18"},
                                 "$FILEID,", {"salt", "water", "cphi{1}", "Sphi{1}"})));
}

TEST(KurvoFile, RefreshChangesOnlyTheFileIdAndNormalises) {
    KurvoDoc k;
    writeBytes(k.file(".TVO"), "abc");
    ASSERT_FALSE(CreateKurvoFile(k.doc));
    const std::string first = readBytes(k.file(".Kurvo"));

    // Only the field file changes. The scalar count still matches the one in the existing file, so
    // that file is refreshed and not built anew.
    writeBytes(k.file(".TVO"), "abcd");
    TCrc32 crc;
    const std::string id = crc.GetFileCRC32Str(k.file(".TVO"));
    ASSERT_FALSE(CreateKurvoFile(k.doc));
    EXPECT_EQ(readBytes(k.file(".KVbak")), first);

    // Expected: every line as comma text (indentation gone), new check text.
    std::vector<std::string> lines = expectedLines("$DATAFILE,.\\case.TVO", 0, {}, "", {});
    // The empty file id passed above is a placeholder. No other expected line is empty, so after
    // the indentation is stripped the next loop can find it and put the new id there.
    for (auto& l : lines) {
        size_t b = l.find_first_not_of(' ');
        l = b == std::string::npos ? "" : l.substr(b);
    }
    // The base 94 digits include the blank, the comma and the double quote, so the check text
    // itself may need quoting as comma text.
    for (auto& l : lines)
        if (l.empty())
            l = "$FILEID," +
                (id.find_first_of(" ,\"") == std::string::npos ? id : "\"" + id + "\"");
    EXPECT_EQ(readBytes(k.file(".Kurvo")), crlf(lines));

    // A second refresh of the normalised file is stable but for the id.
    const std::string second = readBytes(k.file(".Kurvo"));
    // The field file is unchanged, so even the id stays the same, and the backup now holds the
    // normalised file in place of the first one.
    ASSERT_FALSE(CreateKurvoFile(k.doc));
    EXPECT_EQ(readBytes(k.file(".Kurvo")), second);
    EXPECT_EQ(readBytes(k.file(".KVbak")), second);
}

TEST(KurvoFile, ChangedScalarCountKeepsOldFileAsBackup) {
    KurvoDoc k;
    writeBytes(k.file(".TVO"), "abc");
    writeBytes(k.file(".KVbak"), "old backup");
    ASSERT_FALSE(CreateKurvoFile(k.doc));
    const std::string first = readBytes(k.file(".Kurvo"));
    // The existing file records 0 scalars and the document now has 1, so a new id alone would not
    // do: the file also needs another block and more names.
    k.addScalar("c");
    ASSERT_FALSE(CreateKurvoFile(k.doc));
    // The earlier backup text is gone; the backup holds just the file that was replaced last.
    EXPECT_EQ(readBytes(k.file(".KVbak")), first);
    EXPECT_EQ(GetCreatorBlock(k.file(".Kurvo")), 1);
}

// The count is returned only from a complete block: the $CREATOR line, TARVO with a whole
// non-negative number, then $END directly after it. A byte order mark, indentation, letter case
// and bare LF line ends do not matter. Failure is -1 because 0 is a valid count.
TEST(KurvoFile, CreatorBlockOfForeignFiles) {
    TempFolder tmp;
    struct Case {
        const char* text;
        int expected;
    } cases[] = {
        {"$CREATOR\r\nTARVO,3\r\n$END\r\n", 3},
        {"\xEF\xBB\xBF  $creator \nTarvo,0\n $end\n", 0},
        {"$CREATOR\nTARVO,x\n$END\n", -1}, // count not a number
        {"$CREATOR\nTARVO,2x\n$END\n", -1},
        {"$CREATOR\nTARVO\n$END\n", -1}, // count missing
        {"$CREATOR\nTARVO,-4\n$END\n", -1},
        {"$CREATOR\nTARVO,99999999999999\n$END\n", -1},
        {"$CREATOR\nOTHER,2\n$END\n", -1},
        {"$CREATOR\nTARVO,2\nmore\n", -1},
        {"$CREATOR\nTARVO,2\n", -1},
        {"TARVO,2\n$END\n", -1},
        {"", -1},
    };
    for (const auto& c : cases) {
        writeBytes(tmp.file("f.Kurvo"), c.text);
        EXPECT_EQ(GetCreatorBlock(tmp.file("f.Kurvo")), c.expected) << c.text;
    }
    // A missing file gives the same -1 as an unreadable one, so the result alone cannot tell a
    // caller whether a new file may be created.
    EXPECT_EQ(GetCreatorBlock(tmp.file("missing.Kurvo")), -1);
}

TEST(KurvoFile, UnreadableExistingFileIsLeftAlone) {
    KurvoDoc k;
    writeBytes(k.file(".TVO"), "abc");
    // The word "many" is not a number, so the creator block gives -1 and the scalar counts cannot
    // be compared.
    writeBytes(k.file(".Kurvo"), "$CREATOR\nTARVO,many\n$END\n");
    // True reports that nothing was done: the existing bytes stay as they were and no backup is
    // made.
    EXPECT_TRUE(CreateKurvoFile(k.doc));
    EXPECT_EQ(readBytes(k.file(".Kurvo")), "$CREATOR\nTARVO,many\n$END\n");
    EXPECT_FALSE(std::filesystem::exists(k.file(".KVbak")));
}

TEST(KurvoFile, MissingFieldFileWritesNothing) {
    KurvoDoc k;
    // The id line needs the field file's check value, so without that file the call throws and
    // leaves no partial output behind.
    EXPECT_THROW(CreateKurvoFile(k.doc), RKurvoFileError);
    EXPECT_FALSE(std::filesystem::exists(k.file(".Kurvo")));
}
