#pragma once
// Rules of the boundary-condition panel without a window: the kind lists,
// which value edits each kind shows, the Inlet rule, the panel caption, the
// fixed value slots a panel stores, and deep copies of the condition table.
#include "document/Document.h"

#include <array>
#include <string>
#include <vector>

// Item texts of the flow kind list (RBC::flow.type) and of the temperature
// and scalar kind lists.
extern const std::array<const char*, 5> kFlowKindNames; // "No B. C." .. "Free Slip"
extern const std::array<const char*, 3> kHeatKindNames; // "No B. C.", "Fixed", "Flux"
constexpr int kFlowInlet = 2;
constexpr int kFlowOutlet = 3;
constexpr int kHeatFixed = 1;

// Value slots of RBoundarySet::expr.
constexpr int kSlotNormalVelocity = 0;
constexpr int kSlotParallelVelocity = 1;
constexpr int kSlotPressure = 5;
constexpr int kSlotValue = 2; // T0 or phi0
constexpr int kSlotAlpha = 3;
constexpr int kSlotBeta = 4;

// What a flow kind shows; an inlet fixes the temperature kind and disables it.
struct RFlowKindView {
    bool normalVelocity = false;
    bool parallelVelocity = false;
    bool pressure = false;
    bool temperatureForcedFixed = false;
};
RFlowKindView FlowKindView(int kind);

// What a temperature or scalar kind shows (`flux` is the temperature box's
// formula). Only meaningful for kinds 0..2: callers leave the controls as
// they are when no kind is chosen.
struct RHeatKindView {
    bool value = false;
    bool alpha = false;
    bool beta = false;
    bool flux = false;
};
RHeatKindView HeatKindView(int kind);

// Kind texts for a caption: the item text, or "" when the kind is out of range.
std::string FlowKindName(int kind);
std::string HeatKindName(int kind);

// "Code%3d : Flow[..] Temp[..]" followed by " phi<i>[..]" per scalar.
std::string BCCaption(int code, const std::string& flowKind, const std::string& tempKind,
                      const std::vector<std::string>& scalarKinds);

// Blanks and control characters cut from both ends, as the panel stores texts.
std::string TrimText(const std::string& text);

// The flow set a panel stores: every text "0", then the kind and slots 0, 1, 5.
void StoreFlowSet(RBoundarySet& set, int kind, const std::string& normal,
                  const std::string& parallel, const std::string& pressure);
// A temperature or scalar set: every text "0", then the kind and slots 2, 3, 4.
void StoreHeatSet(RBoundarySet& set, int kind, const std::string& value, const std::string& alpha,
                  const std::string& beta);

// What a panel nobody loaded stores: flow kind 0 with normal velocity "1",
// everything else kind 0 and "0"; `uasCount` scalar sets (none for 0).
RBC FreshPanelBC(int uasCount);

// A copy that shares nothing with `table`: the scalar arrays are copied too.
std::vector<RBC> CopyConditionTable(const std::vector<RBC>& table);
