/*
 * Turns the choices of a boundary-condition panel into stored sets, and back into what the panel
 * shows. The view functions map a kind to visible edits, the store functions put trimmed texts
 * into fixed slots, and the caption joins kind names its caller has already looked up. Values stay
 * texts throughout: nothing here parses them as numbers.
 */
#include "conditions/BoundaryConditions.h"

#include <cstdio>

const std::array<const char*, 5> kFlowKindNames = {"No B. C.", "Non Slip", "Inlet", "Outlet",
                                                   "Free Slip"};
const std::array<const char*, 3> kHeatKindNames = {"No B. C.", "Fixed", "Flux"};

RFlowKindView FlowKindView(int kind) {
    RFlowKindView v;
    // Kinds without a branch, including numbers out of range, leave with every flag false.
    if (kind == kFlowInlet) {
        v.normalVelocity = v.parallelVelocity = true;
        v.temperatureForcedFixed = true;
    } else if (kind == kFlowOutlet) {
        v.pressure = true;
    }
    return v;
}

RHeatKindView HeatKindView(int kind) {
    RHeatKindView v;
    if (kind == 1) {
        v.value = true;
    } else if (kind == 2) {
        v.value = v.alpha = v.beta = v.flux = true;
    }
    return v;
}

std::string FlowKindName(int kind) {
    // The range test comes before the indexing, so a kind of -1 gives "" instead of reading
    // outside the table.
    return kind >= 0 && kind < static_cast<int>(kFlowKindNames.size()) ? kFlowKindNames[kind] : "";
}

std::string HeatKindName(int kind) {
    return kind >= 0 && kind < static_cast<int>(kHeatKindNames.size()) ? kHeatKindNames[kind] : "";
}

std::string BCCaption(int code, const std::string& flowKind, const std::string& tempKind,
                      const std::vector<std::string>& scalarKinds) {
    char head[32];
    // The longest int takes 11 characters, which makes 23 with the fixed text, so 32 bytes cannot
    // truncate. Code 7 is padded to "Code  7".
    std::snprintf(head, sizeof head, "Code%3d : Flow[", code);
    std::string caption = head + flowKind + "] Temp[" + tempKind + "]";
    for (size_t i = 0; i < scalarKinds.size(); ++i)
        caption += " phi" + std::to_string(i + 1) + "[" + scalarKinds[i] + "]";
    return caption;
}

std::string TrimText(const std::string& text) {
    size_t a = 0, b = text.size();
    // The cast matters where char is signed: bytes from 0x80 up, as in UTF-8 text, would be
    // negative and get cut as blanks.
    while (a < b && static_cast<unsigned char>(text[a]) <= ' ')
        ++a;
    while (b > a && static_cast<unsigned char>(text[b - 1]) <= ' ')
        --b;
    return text.substr(a, b - a);
}

void StoreFlowSet(RBoundarySet& set, int kind, const std::string& normal,
                  const std::string& parallel, const std::string& pressure) {
    // Resetting all slots first keeps texts of an earlier kind from surviving in slots this
    // function does not write.
    set.expr.fill("0");
    set.type = kind;
    set.expr[kSlotNormalVelocity] = TrimText(normal);
    set.expr[kSlotParallelVelocity] = TrimText(parallel);
    set.expr[kSlotPressure] = TrimText(pressure);
}

void StoreHeatSet(RBoundarySet& set, int kind, const std::string& value, const std::string& alpha,
                  const std::string& beta) {
    set.expr.fill("0");
    set.type = kind;
    set.expr[kSlotValue] = TrimText(value);
    set.expr[kSlotAlpha] = TrimText(alpha);
    set.expr[kSlotBeta] = TrimText(beta);
}

RBC FreshPanelBC(int uasCount) {
    RBC bc;
    StoreFlowSet(bc.flow, 0, "1", "0", "0");
    StoreHeatSet(bc.temp, 0, "0", "0", "0");
    if (uasCount > 0) {
        bc.phi = std::make_shared<std::vector<RBoundarySet>>(uasCount);
        for (RBoundarySet& s : *bc.phi)
            StoreHeatSet(s, 0, "0", "0", "0");
    }
    return bc;
}

std::vector<RBC> CopyConditionTable(const std::vector<RBC>& table) {
    std::vector<RBC> copy;
    copy.reserve(table.size());
    for (const RBC& bc : table) {
        RBC c;
        c.flow = bc.flow;
        c.temp = bc.temp;
        // Copying the pointer alone would let edits of the copy reach the table's scalars. A null
        // list stays null.
        if (bc.phi) c.phi = std::make_shared<std::vector<RBoundarySet>>(*bc.phi);
        copy.push_back(std::move(c));
    }
    return copy;
}
