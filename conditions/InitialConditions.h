#pragma once
// The initial-condition dialog's working tables without a window: deep
// copies of the fluid and solid tables with one scalar text per scalar,
// new regions and the removal of one.
#include "document/Document.h"

#include <string>
#include <vector>

// Copies that share nothing with the document; every region gets exactly
// `uasCount` scalar texts (missing ones "0"), none without scalars.
std::vector<RFLUID> CopyFluidTable(const std::vector<RFLUID>& table, int uasCount);
std::vector<RSOLID> CopySolidTable(const std::vector<RSOLID>& table, int uasCount);

// A new region: every text "0".
RFLUID NewFluidRegion(int uasCount);
RSOLID NewSolidRegion(int uasCount);

// Removes entry `ix` (the later ones move down one place); when `ix` then
// equals the table's size it steps back by one. Nothing for an invalid `ix`.
template <class T> void DeleteRegion(std::vector<T>& table, int& ix) {
    if (ix < 0 || ix >= static_cast<int>(table.size())) return;
    table.erase(table.begin() + ix);
    if (ix == static_cast<int>(table.size())) --ix;
}

// "Region code:" followed by the code (fluid: the index, solid: 1000 + index).
std::string RegionCaption(int code);
