#pragma once
// The user-added-scalar dialog's working copy without a window: each scalar
// together with its boundary sets and its initial texts, so that adding or
// deleting a scalar moves everything that belongs to it, and OK rebuilds the
// document's per-scalar arrays at once.
#include "document/Document.h"

#include <string>
#include <vector>

struct TMPUAS : RUAS {
    std::vector<RBoundarySet> bc;      // one per boundary code
    std::vector<std::string> fluidPhi; // one per fluid region
    std::vector<std::string> solidPhi; // one per solid region
};

// The document's scalars with their parts; parts a document lacks are the
// defaults (kind 0, texts "0").
std::vector<TMPUAS> LoadScalars(const RDocument& doc);

// Scalar number `ix` (0-based) as "New" makes it: "phi<ix+1>", type 0,
// convection and time rate on, no drift, omega 1, method -1, every set
// kind 0 with texts "0", every region text "0".
TMPUAS NewScalar(int ix, int bcCount, int fluidCount, int solidCount);

// Removes scalar `ix`; the later ones move down. `ix` steps back when it
// then equals the count.
void DeleteScalar(std::vector<TMPUAS>& u, int& ix);

// OK: every code's and region's scalar array rebuilt from `u` (none when `u`
// is empty), and the scalar table replaced.
void StoreScalars(const std::vector<TMPUAS>& u, RDocument& doc);
