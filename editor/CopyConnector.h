#pragma once
// Appending many segments in one editing operation. RConnector registers
// each appended segment as the domain model's NewConnection does (the two
// ends' point groups merged with the same numbers, a closed loop made an
// outline after every selection flag is cleared), with the same results,
// but without a pass over the whole drawing per segment: groups are kept as
// sets with a number each and written back to the points by finish(), and
// only the flags set since the last full clear are cleared again.
#include "mesh/TriangleMesh.h"

#include <string>
#include <unordered_map>
#include <vector>

class RConnector {
public:
    explicit RConnector(RTriangleMesh& m);
    RConnector(const RConnector&) = delete;
    RConnector& operator=(const RConnector&) = delete;

    // Appends a lone point in a new group (the group count grows by 1) and
    // returns its index. Every point the operation appends comes through here.
    int addPoint(double x, double y, int code);
    // NewConnection(p1, p2, region) for the segment appended last.
    void connect(int p1, int p2, int region);
    // Records a selected flag set by the operation itself.
    void notePoint(int i) { selPoints_.push_back(i); }
    void noteSegment(int s) { selSegments_.push_back(s); }
    void noteOutline(int o) { selOutlines_.push_back(o); }
    // Writes the group of every point. The points' group fields are not
    // kept up to date before this.
    void finish();

private:
    int rootOf(int i); // the set's root, halving the path on the way
    void registerPoint(int i);
    void clearSelection();

    RTriangleMesh& m_;
    std::vector<int> parent_, size_, label_; // label_ valid at roots
    std::unordered_map<int, int> rootOfLabel_;
    bool allClear_ = false; // every flag was cleared, and only the noted ones set since
    std::vector<int> selPoints_, selSegments_, selOutlines_;
};

// max(1, int(v + 0.5)) for a division count, capped at the project's
// division limit so that the conversion cannot overflow.
int DivisionCount(double v);

// Puts the segment appended last next to s in every outline that lists s, on
// the side where the neighbouring segment touches farEnd, so that each list
// stays in walking order; the outlines' handles are recomputed.
void InsertAppendedBeside(RTriangleMesh& m, int s, int farEnd);
