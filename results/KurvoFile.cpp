/*
 * Keeps a script file for a separate plotting program in step with the document's field file.
 * CreateKurvoFile chooses by the scalar count that GetCreatorBlock finds in an existing file:
 * leave it alone, refresh its check value through UpdateFileID, or move it to the backup name and
 * have WriteKurvoFile build a new one. TCrc32 supplies the check value, stored as base-94 text. A
 * later run compares the count in the creator lines, so writer and reader must agree on that
 * block.
 */
#include "results/KurvoFile.h"

#include "document/CommaText.h"
#include "document/Document.h"
#include "platform/AtomicFile.h"
#include "platform/TextFile.h"
#include "results/ResultModel.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

namespace results {

using tarvo::JoinCommaText;
using tarvo::SplitCommaText;

namespace {

std::string Upper(std::string s) {
    // toupper is undefined for negative values, hence the cast: UTF-8 bytes above 127 are negative
    // where char is signed.
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Strips spaces and control characters, tabs and carriage returns included, from both ends. A
// blank string ends with b == e and gives an empty result.
std::string Trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ')
        ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ')
        --e;
    return s.substr(b, e - b);
}

// The plotting-program file is outside input: a line longer than any the
// writer makes, or a file far larger, is not read further.
platform::TextReader::Limits ReadLimits() {
    platform::TextReader::Limits limits;
    limits.maxLineBytes = 1u << 20;
    limits.maxFileBytes = 64u << 20;
    return limits;
}

// Closes the writer and turns any status but Ok into an exception, so a failed write cannot pass
// as success.
void Check(platform::TextWriter& w, const std::string& path) {
    if (w.close() != platform::WriteStatus::Ok)
        throw RKurvoFileError("Cannot write file " + path + ": " + w.errorText());
}

// The fixed part of the script uses v1 to v15. WriteKurvoFile continues at v16 and lists 15 fixed
// names, so a change here must be matched in both places.
const char* const kImportHead[] = {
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
    "    }",
};

} // namespace

TCrc32::TCrc32() {
    make_crc_table();
}

void TCrc32::make_crc_table() {
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        // Bits are taken lowest first, matching the reflected polynomial. For n = 128 seven shifts
        // leave 1, and the eighth step gives table[128] = 0xEDB88320.
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    tableReady = true;
}

uint32_t TCrc32::update_crc(const unsigned char* buffer, int length) {
    if (!tableReady) make_crc_table();
    // crc holds a finished, inverted value. Inverting it again restores the running register, so a
    // second call carries on where the first stopped; a crc of 0 gives the all-ones start of a new
    // sum.
    uint32_t c = crc ^ 0xFFFFFFFFu;
    for (int n = 0; n < length; ++n)
        c = table[(c ^ buffer[n]) & 0xFF] ^ (c >> 8);
    crc = c ^ 0xFFFFFFFFu;
    return crc;
}

uint32_t TCrc32::GetFileCRC32(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) throw RKurvoFileError("Cannot open file " + path);
    // Starts a new sum, so one object can serve several files in turn.
    crc = 0;
    unsigned char block[1024];
    size_t got;
    while ((got = std::fread(block, 1, sizeof block, f)) > 0)
        update_crc(block, static_cast<int>(got));
    // The error state must be read before fclose, after which f is no longer valid.
    const bool bad = std::ferror(f) != 0;
    std::fclose(f);
    if (bad) throw RKurvoFileError("Cannot read file " + path);
    return crc;
}

std::string TCrc32::GetFileCRC32Str(const std::string& path) {
    return Base94Text(GetFileCRC32(path));
}

std::string Base94Text(uint32_t v) {
    std::string text;
    while (v != 0) {
        // For v = 100 the first digit is 6, giving '&', and the second is 1, giving '!', so the
        // text is "&!". Digits map to codes 32 to 125, and 32 bits need at most five of them.
        text += static_cast<char>(v % 94 + 32);
        v /= 94;
    }
    return text;
}

std::string KurvoFilePath(const RDocument& doc) {
    return ResultPath(doc.docFolder, ResultFileName(doc, ".Kurvo"));
}

std::string KurvoBackupPath(const RDocument& doc) {
    return ResultPath(doc.docFolder, ResultFileName(doc, ".KVbak"));
}

int GetCreatorBlock(const std::string& path) {
    platform::TextReader in(path, platform::TextEncoding::UTF8(), false, ReadLimits());
    if (!in.isOpen()) return -1;
    std::string line;
    for (;;) {
        if (!in.readLine(line)) return -1;
        if (Upper(Trim(line)) == "$CREATOR") break;
    }
    if (!in.readLine(line)) return -1;
    const std::vector<std::string> items = SplitCommaText(line);
    if (items.size() < 2 || Upper(items[0]) != "TARVO") return -1;
    // A count that is not a whole number makes the block invalid.
    const std::string& count = items[1];
    int n = 0;
    const auto [end, ec] = std::from_chars(count.data(), count.data() + count.size(), n);
    // The whole item must be consumed, so "3x" is refused although from_chars reads the 3; a minus
    // sign parses and is caught by n < 0.
    if (ec != std::errc() || end != count.data() + count.size() || n < 0) return -1;
    if (!in.readLine(line) || Upper(Trim(line)) != "$END") return -1;
    return n;
}

void UpdateFileID(const std::string& file, const std::string& backup, const std::string& crc) {
    // The copy comes first because it is also the source: lines are read from the backup while the
    // file itself is being rewritten.
    std::error_code ec;
    std::filesystem::copy_file(file, backup, std::filesystem::copy_options::overwrite_existing, ec);
    if (ec) throw RKurvoFileError("Cannot copy " + file + " to " + backup + ": " + ec.message());

    platform::TextReader in(backup, platform::TextEncoding::UTF8(), false, ReadLimits());
    if (!in.isOpen()) throw RKurvoFileError("Cannot open file " + backup);
    platform::TextWriter out(file, platform::TextEncoding::UTF8());
    std::string line;
    while (in.readLine(line)) {
        std::vector<std::string> items = SplitCommaText(line);
        if (items.size() >= 2 && Upper(items[0]) == "$FILEID") items[1] = crc;
        out.writeLine(JoinCommaText(items));
    }
    // A read cut short would lose the rest of the file: the old one stays.
    if (in.failed()) {
        out.discard();
        throw RKurvoFileError("Cannot read file " + backup);
    }
    Check(out, file);
}

void WriteKurvoFile(const RDocument& doc, const std::string& path) {
    const int count = doc.uasCount();
    platform::TextWriter out(path, platform::TextEncoding::UTF8());
    out.writeLine("$KURVO,01000101");
    out.writeLine(JoinCommaText({"$DATAFILE", ".\\" + ResultFileName(doc, ".TVO")}));
    out.writeLine("$DATAFILEENCODING,0");
    out.writeLine("$CREATOR");
    out.writeLine("TARVO," + std::to_string(count));
    out.writeLine("$END");
    out.writeLine("$IMPORTFORMAT");
    for (const char* l : kImportHead)
        out.writeLine(l);
    // Each scalar takes three consecutive variables: i = 0 gives v16, v17, v18 and i = 1 gives
    // v19, v20, v21.
    for (int i = 0; i < count; ++i) {
        out.writeLine("  //");
        out.writeLine("  repeat(element1){");
        out.writeLine("    skip,v" + std::to_string(16 + 3 * i) + ",v" +
                      std::to_string(17 + 3 * i) + ",v" + std::to_string(18 + 3 * i));
        out.writeLine("    }");
    }
    out.writeLine("  /");
    out.writeLine("  }:end=eof");
    out.writeLine("$END");

    TCrc32 crc;
    const std::string field = ResultPath(doc.docFolder, ResultFileName(doc, ".TVO"));
    std::string id;
    // The output is already open here, so a field file that cannot be read must discard it before
    // the error goes on to the caller.
    try {
        id = crc.GetFileCRC32Str(field);
    } catch (...) {
        out.discard();
        throw;
    }
    out.writeLine(JoinCommaText({"$FILEID", id}));

    // The order must follow the variable numbers of the import script: p belongs to v1 and Cp to
    // v15. Each scalar then adds its three names, so two scalars give 21 names for v1 to v21.
    std::string names = "p,rho,u,v,S,omega,epsilon,mu,fx,fy,T,lambda,q,H,Cp";
    for (int k = 1; k <= count; ++k) {
        const std::string n = std::to_string(k);
        names +=
            "," + doc.uas[static_cast<size_t>(k - 1)].name + ",cphi{" + n + "},Sphi{" + n + "}";
    }
    out.writeLine("$SCALARNAME");
    for (const std::string& item : SplitCommaText(names))
        out.writeLine(item);
    out.writeLine("$END");
    Check(out, path);
}

bool CreateKurvoFile(const RDocument& doc) {
    const std::string file = KurvoFilePath(doc);
    const std::string backup = KurvoBackupPath(doc);
    std::error_code ec;
    if (std::filesystem::exists(file, ec)) {
        const int n = GetCreatorBlock(file);
        // A file without a valid creator block may not be ours, so it is left untouched and the
        // caller is told by true.
        if (n < 0) return true;
        // With the same count the script still fits, and a new check value is enough; other lines
        // keep their items.
        if (n == doc.uasCount()) {
            TCrc32 crc;
            const std::string id =
                crc.GetFileCRC32Str(ResultPath(doc.docFolder, ResultFileName(doc, ".TVO")));
            UpdateFileID(file, backup, id);
            return false;
        }
        // A changed scalar count needs a new import script; the old file is
        // kept as the backup.
        std::filesystem::remove(backup, ec);
        // This call overwrites ec, so the result of the removal is not looked at and a missing
        // backup is no error. Afterwards the old content exists under the backup name.
        std::filesystem::rename(file, backup, ec);
        if (ec)
            throw RKurvoFileError("Cannot rename " + file + " to " + backup + ": " + ec.message());
    }
    WriteKurvoFile(doc, file);
    return false;
}

} // namespace results
