#pragma once
// Whether a restarted run may append to an existing field file: the file must
// be the field file of the solver's mesh and read record by record to its
// end. A file whose last record was cut short (a run killed while writing,
// a disk that filled up) can be continued once it is cut back to its last
// whole record; any other fault leaves it unusable for appending.
//
// The check reads the file with the result readers' own reader, so that it
// lets through only what they read, and the copy a restart appends to is
// made of exactly the bytes that were checked.
#include "solver/FieldFileLines.h"

#include <cstdint>
#include <string>

class RVela;

struct RFieldFileCheck {
    enum class Status {
        Whole,    // reads to its end
        CutShort, // ends inside a record; whole up to `wholeBytes`
        Damaged,  // a fault before the end, or in the header
        Foreign,  // the header is the mesh of another run
        Missing,  // cannot be opened
    };
    Status status = Status::Missing;
    uint64_t wholeBytes = 0; // bytes up to the end of the last whole record
    uint64_t fileBytes = 0;
    int records = 0;       // whole records
    double lastTime = 0.0; // time of the last whole record (0 without one)
    std::string reason;    // what is wrong, for Damaged, Foreign and Missing

    // Whole or CutShort: a run may append behind `wholeBytes`.
    bool continuable() const { return status == Status::Whole || status == Status::CutShort; }
};

// Reads the field file at `path` against the solver's mesh (counts, node
// coordinates, cells and faces as its header writes them) and its scalar count.
RFieldFileCheck CheckFieldFile(const RVela& vela, const std::string& path);
// The same over lines already open (a file, or a text in memory).
RFieldFileCheck CheckFieldFile(const RVela& vela, fieldfile::RLineSource& lines);

// Writes the part of the file that `check` found whole to `copy` (through a
// working file and a rename): exactly `check.wholeBytes` bytes, read again
// from the file `lines` as it was opened for the check, so that what grew or
// was put in its place since is not taken over unchecked. Empty, or why the
// copy could not be made (`copy` then stays as it was).
std::string CopyCheckedPart(const fieldfile::RFileLines& lines, const RFieldFileCheck& check,
                            const std::string& copy);

// Checks the field file at `path` and, when it can be continued, writes its
// whole part to `copy` (CopyCheckedPart); `copyError` says why a copy could
// not be made.
RFieldFileCheck CheckAndCopyFieldFile(const RVela& vela, const std::string& path,
                                      const std::string& copy, std::string& copyError);
