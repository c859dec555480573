#pragma once
// The plotting-program file "<name>.Kurvo": hands the field file to the
// separate plotting program with an import script, a check value of the
// field file and the scalar names. Written next to the document; the
// previous file is kept as "<name>.KVbak".
#include <cstdint>
#include <stdexcept>
#include <string>

struct RDocument;

namespace results {

// CRC-32 of IEEE 802.3 (zlib, PNG), continued over several buffers.
class TCrc32 {
public:
    TCrc32();
    void make_crc_table();
    // The CRC of the buffer continued from `crc`; `crc` holds the result.
    uint32_t update_crc(const unsigned char* buffer, int length);
    // The CRC of a whole file, read in blocks of 1024 bytes. Throws
    // RKurvoFileError when the file cannot be opened or read.
    uint32_t GetFileCRC32(const std::string& path);
    // The same as base-94 text.
    std::string GetFileCRC32Str(const std::string& path);

    uint32_t table[256] = {};
    bool tableReady = false;
    uint32_t crc = 0;
};

// A file the plotting-program file needs could not be read or written.
class RKurvoFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// v digit by digit, least significant first, each digit as the character
// (digit + 32); 0 gives the empty text.
std::string Base94Text(uint32_t v);

// "<docFolder><name>.Kurvo" and "<docFolder><name>.KVbak".
std::string KurvoFilePath(const RDocument& doc);
std::string KurvoBackupPath(const RDocument& doc);

// The scalar count of the creator block of an existing file, or -1 when the
// file cannot be read or has no valid block ("$CREATOR", "TARVO,<n>", "$END").
int GetCreatorBlock(const std::string& path);

// Copies the file to the backup and rewrites it with the file-id line's check
// value replaced; every line is written back as comma text. Throws
// RKurvoFileError when the copy or the write fails.
void UpdateFileID(const std::string& file, const std::string& backup, const std::string& crc);

// Writes the whole file anew for the document (no backup handling). Throws
// RKurvoFileError when the field file or the target cannot be used.
void WriteKurvoFile(const RDocument& doc, const std::string& path);

// Writes or refreshes the document's file: false on success, true when an
// existing file could not be understood (nothing written). Throws
// RKurvoFileError on file errors.
bool CreateKurvoFile(const RDocument& doc);

} // namespace results
