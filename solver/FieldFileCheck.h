#pragma once
// Whether a restarted run may append to an existing field file: the file must
// be the field file of the solver's mesh and read record by record to its
// end. A file whose last record was cut short (a run killed while writing,
// a disk that filled up) can be continued once it is cut back to its last
// whole record; any other fault leaves it unusable for appending.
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
    int records = 0;          // whole records
    double lastTime = 0.0;    // time of the last whole record (0 without one)
    std::string reason;       // what is wrong, for Damaged, Foreign and Missing
};

// Reads the field file at `path` against the solver's mesh (counts, node
// coordinates, cells and faces as its header writes them) and its scalar count.
RFieldFileCheck CheckFieldFile(const RVela& vela, const std::string& path);
