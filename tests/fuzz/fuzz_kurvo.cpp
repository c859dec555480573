// Arbitrary bytes as an existing plotting-program file: the creator block is
// read (a count of 0 or more, or -1), and the file-id rewrite keeps the old
// file as the backup byte for byte, keeps a creator block it understood
// readable as it was, and rewrites its own output unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "results/KurvoFile.h"
#include "tests/fuzz/FuzzFolder.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string original(reinterpret_cast<const char*>(data), data ? size : 0);
    const std::string file = fuzzfolder::write("plot.Kurvo", data, size);
    const std::string backup = fuzzfolder::path("plot.KVbak");
    const int count = results::GetCreatorBlock(file);
    check(count >= -1);

    // The check value of an empty field file is "" and of others up to five
    // characters from ' ' to '}'.
    const std::string crc = results::Base94Text(static_cast<uint32_t>(size * 2654435761u));
    try {
        results::UpdateFileID(file, backup, crc);
    } catch (const results::RKurvoFileError&) {
        // Only a read cut short (an over-long line) may refuse; the old file stays.
        check(readAll(file) == original);
        return 0;
    }
    check(readAll(backup) == original);
    // The program rewrites only a file whose block it understood.
    if (count >= 0) check(results::GetCreatorBlock(file) == count);
    const std::string once = readAll(file);
    results::UpdateFileID(file, backup, crc);
    check(readAll(backup) == once);
    check(readAll(file) == once);
    return 0;
}
