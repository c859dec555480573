/*
 * Converts between two layouts of the same data. The document keeps a scalar array inside each
 * boundary code and region, while the working vector keeps one record per scalar with its entries
 * for all codes and regions. LoadScalars turns the first layout into the second, edits then touch
 * the vector alone, and StoreScalars turns it back. Codes and regions are matched by position in
 * both directions.
 */
#include "conditions/ScalarSet.h"

std::vector<TMPUAS> LoadScalars(const RDocument& doc) {
    std::vector<TMPUAS> u;
    for (int i = 0; i < doc.uasCount(); ++i) {
        TMPUAS t;
        for (const RBC& bc : doc.bc) {
            RBoundarySet set;
            if (bc.phi && i < static_cast<int>(bc.phi->size())) {
                set.type = (*bc.phi)[i].type;
                set.expr = (*bc.phi)[i].expr;
            }
            t.bc.push_back(set);
        }
        for (const RFLUID& f : doc.fluid)
            t.fluidPhi.push_back(f.phi && i < static_cast<int>(f.phi->size()) ? (*f.phi)[i] : "0");
        for (const RSOLID& s : doc.solid)
            t.solidPhi.push_back(s.phi && i < static_cast<int>(s.phi->size()) ? (*s.phi)[i] : "0");
        // Assigns the RUAS part alone, so the three vectors filled above keep their contents.
        static_cast<RUAS&>(t) = doc.uas[i];
        u.push_back(std::move(t));
    }
    return u;
}

TMPUAS NewScalar(int ix, int bcCount, int fluidCount, int solidCount) {
    TMPUAS t;
    t.type = 0;
    t.convection = 1;
    t.timeDependency = 1;
    t.u0 = t.v0 = 0;
    t.name = "phi" + std::to_string(ix + 1);
    t.omega = 1.0;
    t.calcMethod = -1;
    t.bc.assign(bcCount > 0 ? bcCount : 0, RBoundarySet{});
    t.fluidPhi.assign(fluidCount > 0 ? fluidCount : 0, "0");
    t.solidPhi.assign(solidCount > 0 ? solidCount : 0, "0");
    return t;
}

void DeleteScalar(std::vector<TMPUAS>& u, int& ix) {
    if (ix < 0 || ix >= static_cast<int>(u.size())) return;
    u.erase(u.begin() + ix);
    // Deleting entry 2 of three leaves two entries and ix 1; deleting the sole entry leaves ix at
    // -1, meaning none.
    if (ix == static_cast<int>(u.size())) --ix;
}

void StoreScalars(const std::vector<TMPUAS>& u, RDocument& doc) {
    const int n = static_cast<int>(u.size());
    for (int k = 0; k < doc.bcCount(); ++k) {
        RBC& bc = doc.bc[k];
        bc.phi.reset();
        if (n == 0) continue;
        bc.phi = std::make_shared<std::vector<RBoundarySet>>(n);
        for (int m = 0; m < n; ++m) {
            // A scalar that has no set for this code keeps the default-constructed one.
            if (k >= static_cast<int>(u[m].bc.size())) continue;
            (*bc.phi)[m].type = u[m].bc[k].type;
            (*bc.phi)[m].expr = u[m].bc[k].expr;
        }
    }
    auto texts = [&](int region, auto member) {
        auto out = std::make_shared<std::vector<std::string>>(n, "0");
        for (int m = 0; m < n; ++m) {
            // The member pointer picks fluidPhi or solidPhi, so one lambda serves both region
            // tables.
            const std::vector<std::string>& from = u[m].*member;
            if (region < static_cast<int>(from.size())) (*out)[m] = from[region];
        }
        return out;
    };
    for (int r = 0; r < doc.fluidCount(); ++r)
        doc.fluid[r].phi = n > 0 ? texts(r, &TMPUAS::fluidPhi) : nullptr;
    for (int r = 0; r < doc.solidCount(); ++r)
        doc.solid[r].phi = n > 0 ? texts(r, &TMPUAS::solidPhi) : nullptr;
    doc.uas.clear();
    for (const TMPUAS& t : u)
        doc.uas.push_back(static_cast<const RUAS&>(t));
}
