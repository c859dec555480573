/*
 * Checks how text files are written, read back and recognised in several encodings. Most tests put
 * exact bytes on disk in a temporary folder, read them through TextReader or ReadTextLines and
 * compare the resulting UTF-8 lines; the writer tests go the other way and inspect the bytes.
 * Expected bytes are largely encoded by hand, so an error shared by encoder and decoder cannot
 * hide. The detection tests feed the guessed encoding back into the reader, and the random tests
 * use fixed seeds so that a failure can be repeated.
 */
#include "platform/EncodingDetect.h"
#include "platform/TextFile.h"

#include "temp_folder_support.h"

#include <gtest/gtest.h>

#include <random>
#include <sys/stat.h>

using namespace platform;

namespace {

const std::string kJapanese = "日本語"; // U+65E5 U+672C U+8A9E

// A failed read is reported but does not stop the test: the lines collected so far are returned,
// and the caller's comparison runs on them.
std::vector<std::string> readAll(const std::string& path, const TextEncoding& enc,
                                 bool detectBom = false) {
    std::vector<std::string> lines;
    EXPECT_TRUE(ReadTextLines(path, enc, lines, detectBom)) << path;
    return lines;
}

// `shown` serves as the name to look up, the name expected back and the stem of the test file's
// name.
struct EncodingCase {
    TextEncoding encoding;
    const char* shown;
    std::string preamble;  // bytes first in the file
    std::string firstLine; // "A日本語" encoded, then the line end
};

// The UTF-16 strings carry an explicit length because they contain zero bytes, which would
// otherwise end them: 2 bytes for "A", 6 for the three characters and 4 for CR LF make 12. The
// three units are 48 bits, exactly eight base64 digits, so no padding bits are needed in UTF-7.
std::vector<EncodingCase> encodingCases() {
    // Hand-encoded: 日 U+65E5, 本 U+672C, 語 U+8A9E; UTF-7 base64 of the three
    // UTF-16 units 65E5 672C 8A9E is "ZeVnLIqe".
    return {
        {TextEncoding::ANSI(), "ANSI", "", "A\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\r\n"},
        {TextEncoding::UTF8(), "UTF-8", "\xEF\xBB\xBF",
         "A\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\r\n"},
        {TextEncoding::Unicode(), "Unicode", "\xFF\xFE",
         std::string("A\0\xE5\x65\x2C\x67\x9E\x8A\r\0\n\0", 12)},
        {TextEncoding::BigEndianUnicode(), "Big Endian Unicode", "\xFE\xFF",
         std::string("\0A\x65\xE5\x67\x2C\x8A\x9E\0\r\0\n", 12)},
        {TextEncoding::ASCII(), "ASCII", "", "A???\r\n"},
        // The "-" that ends base64 may be left out before a character outside
        // the base64 set, such as CR.
        {TextEncoding::UTF7(), "UTF-7", "", "A+ZeVnLIqe\r\n"},
    };
}

} // namespace

TEST(TextFile, SixEncodingsWriteTheirMarkAndLinesWithCrLfAndReadBack) {
    TempFolder dir;
    // Holds an empty line, quotes, and "+" and "-" next to non-ASCII letters. Those two signs open
    // and close base64 in UTF-7, so they must be told apart from text.
    const std::vector<std::string> lines = {"A" + kJapanese, "", "x = 1.5, \"q\"", "Ä+ö-ü", "last"};
    for (const auto& c : encodingCases()) {
        SCOPED_TRACE(c.shown);
        ASSERT_EQ(TextEncoding::FromShownName(c.shown), c.encoding);
        EXPECT_EQ(c.encoding.shownName(), c.shown);
        std::string path = dir.file(std::string(c.shown) + ".txt");
        ASSERT_EQ(WriteTextLines(path, c.encoding, lines), WriteStatus::Ok);

        std::string bytes = readBytes(path);
        // Only the mark and the first line are compared byte for byte. The other lines are checked
        // by reading them back.
        EXPECT_EQ(bytes.substr(0, c.preamble.size() + c.firstLine.size()),
                  c.preamble + c.firstLine);
        EXPECT_EQ(c.encoding.preamble(), c.preamble);

        std::vector<std::string> back = readAll(path, c.encoding);
        if (c.encoding.kind() == TextEncoding::Kind::ASCII) {
            EXPECT_EQ(back,
                      (std::vector<std::string>{"A???", "", "x = 1.5, \"q\"", "?+?-?", "last"}));
        } else {
            EXPECT_EQ(back, lines);
        }
    }
}

TEST(TextFile, HandEncodedFilesDecode) {
    TempFolder dir;
    struct Case {
        TextEncoding encoding;
        std::string bytes;
        std::string text;
    };
    // The order matters: files are named f0, f1 and so on by position, and the UTF-7 entry is
    // opened again below as f3. The last entry has a mark but no line end, and its text still
    // counts as a line.
    const Case cases[] = {
        // "ＭＳ Ｐゴシック" in code page 932, the font name the settings store.
        {TextEncoding::Named("CP932"),
         "\x82\x6C\x82\x72\x20\x82\x6F\x83\x53\x83\x56\x83\x62\x83\x4E\r\n", "ＭＳ Ｐゴシック"},
        {TextEncoding::Named("EUC-JP"), "\xC6\xFC\xCB\xDC\xB8\xEC\r\n", kJapanese},
        {TextEncoding::Named("ISO-2022-JP"), "\x1B$B\x46\x7C\x4B\x5C\x38\x6C\x1B(B\r\n", kJapanese},
        {TextEncoding::UTF7(), "+ZeVnLIqe-\r\n1+AC0-2\r\n", kJapanese},
        {TextEncoding::BigEndianUnicode(), std::string("\xFE\xFF\x65\xE5\x67\x2C\x8A\x9E", 8),
         kJapanese},
    };
    int i = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.encoding.shownName());
        std::string path = dir.file(std::string(1, 'f').append(std::to_string(i++)));
        writeBytes(path, c.bytes);
        std::vector<std::string> lines = readAll(path, c.encoding);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0], c.text);
    }
    // In the second line "+AC0-" is the base64 form of U+002D, so "1+AC0-2" decodes to "1-2".
    EXPECT_EQ(readAll(dir.file("f3"), TextEncoding::UTF7()),
              (std::vector<std::string>{kJapanese, "1-2"}));
}

TEST(TextFile, ReaderTakesCrLfLfAndLoneCr) {
    TempFolder dir;
    std::string path = dir.file("ends.txt");
    // CR LF counts as one line end, so only the doubled pair after "d" gives an empty line. The
    // final "e" has no line end and is still returned.
    writeBytes(path, "a\r\nb\nc\rd\r\n\r\ne");
    EXPECT_EQ(readAll(path, TextEncoding::ANSI()),
              (std::vector<std::string>{"a", "b", "c", "d", "", "e"}));
    // A CR as the very last byte ends the line. It neither waits for an LF nor adds an empty line.
    writeBytes(path, "x\r");
    EXPECT_EQ(readAll(path, TextEncoding::ANSI()), std::vector<std::string>{"x"});
    // Two line ends make two empty lines. Nothing follows the second one, so there is no third.
    writeBytes(path, "\n\n");
    EXPECT_EQ(readAll(path, TextEncoding::ANSI()), (std::vector<std::string>{"", ""}));
    writeBytes(path, "");
    EXPECT_TRUE(readAll(path, TextEncoding::ANSI()).empty());
    // The same in UTF-16, where every line end is two bytes.
    writeBytes(path, std::string("a\0\r\0\n\0b\0\r\0c\0\n\0", 14));
    EXPECT_EQ(readAll(path, TextEncoding::Unicode()), (std::vector<std::string>{"a", "b", "c"}));
}

TEST(TextFile, LineEndsAcrossReadBuffers) {
    // CR and LF of one line end fall into different reads of 64 KiB.
    TempFolder dir;
    // With 65535 the CR is the last byte of the first read and the LF the first of the second.
    // With 65534 the pair just fills the read, with 65536 it opens the next one, and 131071 splits
    // it at the end of the second read.
    for (size_t pad : {65535u, 65534u, 65536u, 131071u}) {
        SCOPED_TRACE(pad);
        std::string path = dir.file("long.txt");
        std::string first(pad, 'x');
        writeBytes(path, first + "\r\ny\r\n");
        std::vector<std::string> lines = readAll(path, TextEncoding::ANSI());
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0], first);
        EXPECT_EQ(lines[1], "y");
    }
    // Many lines through the writer and reader in UTF-16BE.
    std::vector<std::string> many;
    // In UTF-16BE these lines take about 418,000 bytes, so the file crosses the 64 KiB boundary
    // six times at varying places within a line.
    for (int i = 0; i < 20000; ++i)
        many.push_back(std::to_string(i) + "," + kJapanese);
    std::string path = dir.file("many.txt");
    ASSERT_EQ(WriteTextLines(path, TextEncoding::BigEndianUnicode(), many), WriteStatus::Ok);
    EXPECT_EQ(readAll(path, TextEncoding::BigEndianUnicode()), many);
}

TEST(TextFile, ByteOrderMarks) {
    TempFolder dir;
    std::string path = dir.file("bom.txt");
    // The mark of the chosen encoding is skipped; ANSI skips a UTF-8 mark too.
    writeBytes(path, "\xEF\xBB\xBF"
                     "abc\r\n");
    EXPECT_EQ(readAll(path, TextEncoding::UTF8()), std::vector<std::string>{"abc"});
    EXPECT_EQ(readAll(path, TextEncoding::ANSI()), std::vector<std::string>{"abc"});
    // Without detection another encoding's mark is not looked at.
    writeBytes(path, std::string("\xFF\xFE"
                                 "a\0",
                                 4));
    {
        TextReader r(path, TextEncoding::ANSI());
        std::string line;
        ASSERT_TRUE(r.readLine(line));
        // Each byte of the foreign mark is invalid on its own and becomes U+FFFD, three bytes in
        // UTF-8. The "a" and the zero byte pass through, which gives 3 + 3 + 1 + 1 = 8 bytes.
        EXPECT_EQ(line, std::string("\xEF\xBF\xBD\xEF\xBF\xBD"
                                    "a\0",
                                    8));
    }
    // With detection the mark chooses the encoding.
    {
        // The mark overrides the ANSI passed in, and encoding() reports the encoding actually
        // used.
        TextReader r(path, TextEncoding::ANSI(), true);
        EXPECT_EQ(r.encoding(), TextEncoding::Unicode());
        std::string line;
        ASSERT_TRUE(r.readLine(line));
        EXPECT_EQ(line, "a");
        EXPECT_TRUE(r.endOfStream());
    }
    // A file with only a mark has no lines.
    writeBytes(path, "\xFE\xFF");
    EXPECT_TRUE(readAll(path, TextEncoding::BigEndianUnicode()).empty());
}

TEST(TextFile, BadBytesBecomeReplacementCharacters) {
    TempFolder dir;
    std::string path = dir.file("bad.txt");
    // C3 and E9 announce longer sequences that never come. The byte after them is not swallowed:
    // the CR still ends its line and the "t" is kept.
    writeBytes(path, "a\xFF"
                     "b\xC3\r\n\xE9t\xE9\r\n");
    EXPECT_EQ(readAll(path, TextEncoding::UTF8()),
              (std::vector<std::string>{"a\xEF\xBF\xBD"
                                        "b\xEF\xBF\xBD",
                                        "\xEF\xBF\xBDt\xEF\xBF\xBD"}));
    EXPECT_EQ(readAll(path, TextEncoding::ASCII()), (std::vector<std::string>{"a?b?", "?t?"}));
    // An odd byte at the end of UTF-16 text.
    writeBytes(path, std::string("a\0b", 3));
    // The lone third byte is half a unit. It becomes U+FFFD instead of being dropped.
    EXPECT_EQ(readAll(path, TextEncoding::Unicode()), std::vector<std::string>{"a\xEF\xBF\xBD"});
    // Bytes that are not EUC-JP.
    writeBytes(path, "\xC6\xFC\xFF\xC6");
    // C6 FC is a valid pair. FF is invalid, and the last C6 lacks its second byte, so each gives
    // one U+FFFD.
    EXPECT_EQ(readAll(path, TextEncoding::Named("EUC-JP")),
              std::vector<std::string>{"日\xEF\xBF\xBD\xEF\xBF\xBD"});
    // Characters the code page cannot hold are written as "?".
    EXPECT_EQ(EncodeText("a€b", TextEncoding::Named("EUC-JP")), "a?b");
    // Invalid UTF-8 given to the encoder becomes "?", even though UTF-16 could hold U+FFFD. The
    // result also shows that EncodeText adds no mark.
    EXPECT_EQ(EncodeText("a\xFF"
                         "b",
                         TextEncoding::Unicode()),
              std::string("a\0?\0b\0", 6));
}

TEST(TextFile, LimitsStopHugeLinesAndFiles) {
    TempFolder dir;
    std::string path = dir.file("binary.bin");
    std::mt19937 rng(7);
    std::string junk(1 << 20, '\0');
    for (char& c : junk) {
        c = static_cast<char>(rng() & 0xFF);
        // Removing the line ends turns the whole mebibyte into a single line, far above the 64 KiB
        // limit set below.
        if (c == '\r' || c == '\n') c = 'z';
    }
    writeBytes(path, junk);
    TextReader::Limits lim;
    lim.maxLineBytes = 64 * 1024;
    {
        TextReader r(path, TextEncoding::UTF8(), false, lim);
        std::string line;
        // Exceeding the limit sets both failed() and endOfStream(), so a loop that tests only for
        // the end also stops.
        EXPECT_FALSE(r.readLine(line));
        EXPECT_TRUE(r.failed());
        EXPECT_TRUE(r.endOfStream());
    }
    // A total size limit.
    writeBytes(path, std::string(200000, 'a') + "\n");
    // The line limit is raised out of the way so that the size limit alone decides: the file has
    // 200,001 bytes, above 100,000 and below 300,000.
    lim.maxLineBytes = 1 << 20;
    lim.maxFileBytes = 100000;
    std::vector<std::string> lines;
    EXPECT_FALSE(ReadTextLines(path, TextEncoding::ANSI(), lines, false, lim));
    lim.maxFileBytes = 300000;
    EXPECT_TRUE(ReadTextLines(path, TextEncoding::ANSI(), lines, false, lim));
    // The vector is reused from the failed read, so a count of one also shows that no lines from
    // that attempt remain.
    EXPECT_EQ(lines.size(), 1u);
}

TEST(TextFile, OnlyRegularFilesAndKnownEncodingsOpen) {
    TempFolder dir;
    EXPECT_FALSE(TextReader(dir.path(), TextEncoding::ANSI()).isOpen());
    EXPECT_FALSE(TextReader(dir.file("missing"), TextEncoding::ANSI()).isOpen());
    std::string fifo = dir.file("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Opening a FIFO for reading normally blocks until a writer appears, and here none ever does.
    EXPECT_FALSE(TextReader(fifo, TextEncoding::ANSI()).isOpen()); // and does not hang
    std::string path = dir.file("a.txt");
    writeBytes(path, "a\n");
    EXPECT_FALSE(TextReader(path, TextEncoding::Named("NO-SUCH-CODEPAGE")).isOpen());
    EXPECT_FALSE(TextEncoding::Named("NO-SUCH-CODEPAGE").isSupported());
    EXPECT_TRUE(TextEncoding::Named("CP932").isSupported());
    // The constructor does not throw for an unknown encoding. The failure shows in isOpen() and
    // again as the status from close().
    TextWriter w(dir.file("b.txt"), TextEncoding::Named("NO-SUCH-CODEPAGE"));
    EXPECT_FALSE(w.isOpen());
    EXPECT_EQ(w.close(), WriteStatus::CannotCreate);
}

TEST(TextFile, WriterReplacesAtomically) {
    TempFolder dir;
    std::string path = dir.file("out.txt");
    writeBytes(path, "old\r\n");
    {
        TextWriter w(path, TextEncoding::UTF8());
        ASSERT_TRUE(w.isOpen());
        w.writeLine("new");
        // The new text must not be visible under the target name before close(), so a reader still
        // finds the old content.
        EXPECT_EQ(readBytes(path), "old\r\n");
        // Destroyed without close(): abandoned.
    }
    EXPECT_EQ(readBytes(path), "old\r\n");
    {
        TextWriter w(path, TextEncoding::UTF8());
        w.writeLine("new");
        w.discard();
        // After discard() the writer refuses further lines and reports it.
        EXPECT_FALSE(w.writeLine("more"));
    }
    EXPECT_EQ(readBytes(path), "old\r\n");
    // Neither abandoned writer may leave a temporary file in the folder.
    EXPECT_EQ(dir.names(), std::set<std::string>{"out.txt"});
    {
        TextWriter w(path, TextEncoding::UTF8());
        // write() adds no line end, so the two pieces join into the one line "new".
        w.write("ne");
        w.writeLine("w");
        EXPECT_EQ(w.close(), WriteStatus::Ok);
    }
    EXPECT_EQ(readBytes(path), "\xEF\xBB\xBFnew\r\n");
    // The parent folders do not exist, and the writer does not create them.
    TextWriter bad(dir.file("no/such/folder.txt"), TextEncoding::UTF8());
    EXPECT_FALSE(bad.isOpen());
    EXPECT_FALSE(bad.writeLine("x"));
    EXPECT_EQ(bad.close(), WriteStatus::CannotCreate);
}

TEST(TextFile, AppendWritesTheMarkOnlyIntoAnEmptyFile) {
    TempFolder dir;
    std::string path = dir.file("run.LOG$");
    for (int i = 0; i < 2; ++i) {
        TextWriter w(path, TextEncoding::UTF8(), TextWriter::Mode::Append);
        ASSERT_TRUE(w.isOpen());
        w.writeLine("line " + std::to_string(i));
        // Each line is on disk at once, before close.
        EXPECT_NE(readBytes(path).find("line " + std::to_string(i) + "\r\n"), std::string::npos);
        EXPECT_EQ(w.close(), WriteStatus::Ok);
    }
    EXPECT_EQ(readBytes(path), "\xEF\xBB\xBFline 0\r\nline 1\r\n");
    // UTF-7 state is closed at every write, so appended pieces decode alone.
    std::string p7 = dir.file("seven.txt");
    {
        // There is no close() here. In append mode the text already written stays, unlike in the
        // replacing mode, where it is abandoned.
        TextWriter w(p7, TextEncoding::UTF7(), TextWriter::Mode::Append);
        w.write(kJapanese);
        w.write("x" + kJapanese);
    }
    // If the first piece left its base64 run open, the "x" that follows would be decoded as a
    // base64 digit.
    EXPECT_EQ(readAll(p7, TextEncoding::UTF7()),
              std::vector<std::string>{kJapanese + "x" + kJapanese});
}

TEST(EncodingDetect, MarksAsciiUtf8AndJapaneseCodePages) {
    TempFolder dir;
    std::string sentence = "日本語のテキストです。これは文字コード判定の試験です。";
    struct Case {
        const char* name;
        std::string bytes;
        int codePage;
        TextEncoding encoding;
    };
    // Pure ASCII is reported as code page 20127 but paired with ANSI for reading. The entries
    // "utf16le" and "utf16be" have no mark, so they must be recognised from their bytes alone.
    const Case cases[] = {
        {"utf8-bom",
         "\xEF\xBB\xBF"
         "abc",
         65001, TextEncoding::UTF8()},
        {"utf16le-bom",
         std::string("\xFF\xFE"
                     "a\0",
                     4),
         1200, TextEncoding::Unicode()},
        {"utf16be-bom", std::string("\xFE\xFF\0a", 4), 1201, TextEncoding::BigEndianUnicode()},
        {"ascii", "0, 1.5\r\n1, 2.5\r\n", 20127, TextEncoding::ANSI()},
        {"utf16le", EncodeText("0, 1.5\r\n1, 2.5\r\n", TextEncoding::Unicode()), 1200,
         TextEncoding::Unicode()},
        {"utf16be", EncodeText("0, 1.5\r\n1, 2.5\r\n", TextEncoding::BigEndianUnicode()), 1201,
         TextEncoding::BigEndianUnicode()},
        {"utf8", "<result>\r\n" + sentence, 65001, TextEncoding::UTF8()},
        {"cp932", EncodeText(sentence, TextEncoding::Named("CP932")), 932,
         TextEncoding::Named("CP932")},
        {"eucjp", EncodeText(sentence, TextEncoding::Named("EUC-JP")), 51932,
         TextEncoding::Named("EUC-JP")},
        {"iso2022jp", EncodeText(sentence, TextEncoding::Named("ISO-2022-JP")), 50220,
         TextEncoding::Named("ISO-2022-JP")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = dir.file(c.name);
        writeBytes(path, c.bytes);
        auto d = DetectFileEncoding(path);
        ASSERT_TRUE(d.has_value());
        EXPECT_EQ(d->codePage, c.codePage);
        EXPECT_EQ(d->encoding, c.encoding);
        // Only the entries that contain the sentence are read back. Code page 65001 occurs twice,
        // and the leading "<" picks the one without a mark. There the sentence is the second line,
        // hence back().
        if (c.codePage == 932 || c.codePage == 51932 || c.codePage == 50220 ||
            (c.codePage == 65001 && c.bytes[0] == '<')) {
            std::vector<std::string> lines = readAll(path, d->encoding);
            ASSERT_FALSE(lines.empty());
            EXPECT_EQ(lines.back(), sentence);
        }
    }
    EXPECT_FALSE(DetectFileEncoding(dir.file("missing")).has_value());
    EXPECT_FALSE(DetectFileEncoding(dir.path()).has_value());
}

TEST(EncodingDetect, LooksOnlyAtTheFirstBytes) {
    // ASCII for the first 4 KiB, then non-ASCII: the guess sees only ASCII.
    std::string text(kDetectBytes, 'a');
    // These bytes start right after the sample, so neither the valid character nor the bad FF may
    // affect the guess.
    text += "\xE6\x97\xA5 and then \xFF junk";
    DetectedEncoding d = DetectTextEncoding(text);
    EXPECT_EQ(d.codePage, 20127);
    // A UTF-8 character cut by the sample's end still counts as UTF-8.
    std::string cut(kDetectBytes - 1, 'a');
    // C3 A9 is a complete character inside the sample. E6 then falls on its last byte, and 97 A5
    // lie beyond it.
    cut[0] = '\xC3';
    cut[1] = '\xA9';
    cut += "\xE6\x97\xA5";
    EXPECT_EQ(DetectTextEncoding(cut).codePage, 65001);
    EXPECT_EQ(CodePageOfCharset("shift_jis"), 932);
    // Zero means that the charset name is unknown.
    EXPECT_EQ(CodePageOfCharset("nonsense"), 0);
    ASSERT_TRUE(TextEncoding::FromCodePage(20932).has_value());
    // Code page 20932 leads to the same encoding that detection reports as 51932, so the number
    // does not survive a round trip.
    EXPECT_EQ(TextEncoding::FromCodePage(20932)->iconvName(), "EUC-JP");
    EXPECT_EQ(TextEncoding::FromCodePage(65000), TextEncoding::UTF7());
    EXPECT_FALSE(TextEncoding::FromCodePage(12345).has_value());
}

TEST(TextFile, RandomBytesInEveryEncodingGiveCleanLines) {
    // Whatever a file holds, the reader returns valid UTF-8 lines without line
    // ends, and the guess returns an encoding the reader can open.
    TempFolder dir;
    const TextEncoding encodings[] = {
        TextEncoding::ANSI(),
        TextEncoding::ASCII(),
        TextEncoding::Unicode(),
        TextEncoding::BigEndianUnicode(),
        TextEncoding::UTF8(),
        TextEncoding::UTF7(),
        TextEncoding::Named("CP932"),
        TextEncoding::Named("EUC-JP"),
        TextEncoding::Named("ISO-2022-JP"),
    };
    // Line ends, escape sequence parts, UTF-7 signs, marks, lead bytes and surrogate halves: the
    // bytes most likely to upset a decoder.
    const unsigned char special[] = {'\r', '\n', 0,    0x1B, '+',  '-',  '$',  '(',  'B',
                                     0x80, 0xFF, 0xFE, 0xEF, 0xBB, 0xBF, 0xC3, 0xD8, 0xDC};
    std::mt19937 rng(2024);
    std::string path = dir.file("random.txt");
    // The length runs from 0 to 2999 bytes, so an empty file can occur too.
    for (int round = 0; round < 300; ++round) {
        std::string bytes(rng() % 3000, '\0');
        // About two bytes in three come from the special set and the rest are arbitrary.
        for (char& c : bytes)
            c = static_cast<char>(rng() % 3 ? special[rng() % sizeof special] : rng() & 0xFF);
        writeBytes(path, bytes);
        for (const auto& enc : encodings) {
            std::vector<std::string> lines;
            TextReader::Limits lim;
            lim.maxLineBytes = 4096;
            // The result is not checked, since the lines returned have to be well formed whether
            // or not the read succeeds. Even rounds also let a mark choose the encoding.
            ReadTextLines(path, enc, lines, round % 2 == 0, lim);
            for (const auto& l : lines) {
                ASSERT_EQ(l.find_first_of("\r\n"), std::string::npos);
                // Decoding valid UTF-8 changes nothing, while a bad byte would become U+FFFD, so
                // equality proves that the line is valid.
                ASSERT_EQ(DecodeText(l, TextEncoding::UTF8()), l) << enc.shownName();
            }
        }
        DetectedEncoding d = DetectTextEncoding(bytes);
        ASSERT_TRUE(d.encoding.isSupported()) << d.charset;
        std::vector<std::string> lines;
        // The guessed encoding has to read the file to its end under the default limits.
        EXPECT_TRUE(ReadTextLines(path, d.encoding, lines));
    }
}

TEST(TextFile, ValidTextSurvivesEveryUnicodeEncoding) {
    std::mt19937 rng(99);
    // The ranges leave out the surrogates D800 to DFFF, which are not characters. The last one
    // lies above FFFF, so it needs four bytes in UTF-8 and a surrogate pair in UTF-16.
    const char32_t ranges[][2] = {
        {0x20, 0x7E}, {0xA0, 0x24F}, {0x3040, 0x30FF}, {0x4E00, 0x9FFF}, {0x1F300, 0x1F6FF}};
    for (int round = 0; round < 200; ++round) {
        std::string text;
        int n = static_cast<int>(rng() % 60);
        for (int i = 0; i < n; ++i) {
            const auto& r = ranges[rng() % 5];
            // Both ends belong to the range, hence the + 1: 0x20 to 0x7E gives 95 values.
            char32_t cp = r[0] + rng() % (r[1] - r[0] + 1);
            if (cp < 0x80) {
                text += static_cast<char>(cp);
            } else if (cp < 0x800) {
                text += static_cast<char>(0xC0 | (cp >> 6));
                text += static_cast<char>(0x80 | (cp & 0x3F));
            } else if (cp < 0x10000) {
                // For U+65E5 the three bytes are E0 | 6 = E6, 80 | 17 = 97 and 80 | 25 = A5 in
                // hex.
                text += static_cast<char>(0xE0 | (cp >> 12));
                text += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
                text += static_cast<char>(0x80 | (cp & 0x3F));
            } else {
                // For U+1F600 the four bytes come out as F0 9F 98 80.
                text += static_cast<char>(0xF0 | (cp >> 18));
                text += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
                text += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
                text += static_cast<char>(0x80 | (cp & 0x3F));
            }
        }
        // The text is encoded here by hand, so it is valid UTF-8 without help from the code under
        // test, and each of these encodings can hold it without loss.
        for (const auto& enc : {TextEncoding::Unicode(), TextEncoding::BigEndianUnicode(),
                                TextEncoding::UTF7(), TextEncoding::UTF8()})
            ASSERT_EQ(DecodeText(EncodeText(text, enc), enc), text) << enc.shownName();
    }
}
