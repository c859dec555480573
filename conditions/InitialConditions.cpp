/*
 * Copies and creates fluid and solid region entries, whose values are kept as texts. Copying and
 * creating both build the scalar list through copyPhi, so it follows the given scalar count and is
 * never shared with the source entry.
 */
#include "conditions/InitialConditions.h"

namespace {
std::shared_ptr<std::vector<std::string>>
copyPhi(const std::shared_ptr<std::vector<std::string>>& phi, int uasCount) {
    if (uasCount <= 0) return nullptr;
    // Starting from "0" texts covers a changed scalar count: "1", "2" copied for three scalars
    // gives "1", "2", "0", and for one scalar just "1".
    auto out = std::make_shared<std::vector<std::string>>(uasCount, "0");
    if (phi)
        for (int i = 0; i < uasCount && i < static_cast<int>(phi->size()); ++i)
            (*out)[i] = (*phi)[i];
    return out;
}
} // namespace

std::vector<RFLUID> CopyFluidTable(const std::vector<RFLUID>& table, int uasCount) {
    std::vector<RFLUID> copy;
    for (const RFLUID& f : table) {
        RFLUID c;
        c.u = f.u;
        c.v = f.v;
        c.T = f.T;
        c.phi = copyPhi(f.phi, uasCount);
        copy.push_back(std::move(c));
    }
    return copy;
}

std::vector<RSOLID> CopySolidTable(const std::vector<RSOLID>& table, int uasCount) {
    std::vector<RSOLID> copy;
    for (const RSOLID& s : table) {
        RSOLID c;
        c.T = s.T;
        c.phi = copyPhi(s.phi, uasCount);
        copy.push_back(std::move(c));
    }
    return copy;
}

RFLUID NewFluidRegion(int uasCount) {
    RFLUID f;
    f.u = f.v = f.T = "0";
    // Without a source list each scalar starts as "0"; a count of zero leaves the pointer null.
    f.phi = copyPhi(nullptr, uasCount);
    return f;
}

RSOLID NewSolidRegion(int uasCount) {
    RSOLID s;
    s.T = "0";
    s.phi = copyPhi(nullptr, uasCount);
    return s;
}

std::string RegionCaption(int code) {
    return "Region code:" + std::to_string(code);
}
