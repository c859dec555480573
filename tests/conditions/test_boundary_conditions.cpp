// Rules of the boundary-condition panel without a window.
#include "conditions/BoundaryConditions.h"

#include <gtest/gtest.h>

namespace {

// The code number is right-aligned in three columns, so 1 becomes "  1" and 123 fills the field.
// Scalars are numbered from 1 in list order, whatever their kinds.
TEST(BoundaryRules, Caption) {
    EXPECT_EQ(BCCaption(1, "Inlet", "Fixed", {"No B. C."}),
              "Code  1 : Flow[Inlet] Temp[Fixed] phi1[No B. C.]");
    EXPECT_EQ(BCCaption(0, "No B. C.", "No B. C.", {}), "Code  0 : Flow[No B. C.] Temp[No B. C.]");
    EXPECT_EQ(BCCaption(123, "Outlet", "Flux", {"Fixed", "Flux"}),
              "Code123 : Flow[Outlet] Temp[Flux] phi1[Fixed] phi2[Flux]");
    // Four digits widen the field instead of being cut, and an empty kind name leaves its brackets
    // standing.
    EXPECT_EQ(BCCaption(1234, "", "", {}), "Code1234 : Flow[] Temp[]");
}

// Each row pairs a kind index with the fields it must reveal. Flow kind -1 is what a combo box
// without a selection reports, so it has to show nothing, as kind 0 does.
TEST(BoundaryRules, KindsAndWhatTheyShow) {
    struct Flow {
        int kind;
        bool normal, parallel, pressure, inlet;
    } flows[] = {{0, false, false, false, false}, {1, false, false, false, false},
                 {2, true, true, false, true},    {3, false, false, true, false},
                 {4, false, false, false, false}, {-1, false, false, false, false}};
    for (const Flow& f : flows) {
        const RFlowKindView v = FlowKindView(f.kind);
        EXPECT_EQ(v.normalVelocity, f.normal) << f.kind;
        EXPECT_EQ(v.parallelVelocity, f.parallel) << f.kind;
        EXPECT_EQ(v.pressure, f.pressure) << f.kind;
        EXPECT_EQ(v.temperatureForcedFixed, f.inlet) << f.kind;
    }
    // The heat kinds build up: 0 shows nothing, 1 only the value, 2 the value, both coefficients
    // and the flux formula.
    struct Heat {
        int kind;
        bool value, alpha, beta, flux;
    } heats[] = {{0, false, false, false, false},
                 {1, true, false, false, false},
                 {2, true, true, true, true}};
    for (const Heat& h : heats) {
        const RHeatKindView v = HeatKindView(h.kind);
        EXPECT_EQ(v.value, h.value) << h.kind;
        EXPECT_EQ(v.alpha, h.alpha) << h.kind;
        EXPECT_EQ(v.beta, h.beta) << h.kind;
        EXPECT_EQ(v.flux, h.flux) << h.kind;
    }
    EXPECT_EQ(FlowKindName(4), "Free Slip");
    // One past the last flow kind yields an empty name, not a read beyond the names.
    EXPECT_EQ(FlowKindName(5), "");
    EXPECT_EQ(HeatKindName(2), "Flux");
}

TEST(BoundaryRules, StoredSlotsAreTrimmedAndTheRestZero) {
    RBoundarySet flow;
    // Junk in every slot exposes any slot that the store leaves unwritten.
    flow.expr.fill("junk");
    flow.value[7] = 3.5;
    flow.varIndex[2] = 9;
    // The three texts land in slots 0, 1 and 5; the other seven become "0".
    StoreFlowSet(flow, 2, "  u0 ", "\t0.5", "p1  ");
    EXPECT_EQ(flow.type, 2);
    const std::array<std::string, 10> flowWant{"u0", "0.5", "0", "0", "0",
                                               "p1", "0",   "0", "0", "0"};
    EXPECT_EQ(flow.expr, flowWant);
    EXPECT_EQ(flow.value[7], 3.5); // values and indices are the run's, untouched
    EXPECT_EQ(flow.varIndex[2], 9);

    RBoundarySet heat;
    // Heat texts go to slots 2, 3 and 4, so " 0 " ends up in slot 4 as "0", the same text as an
    // unused slot.
    StoreHeatSet(heat, 2, " T_in", "h ", " 0 ");
    const std::array<std::string, 10> heatWant{"0", "0", "T_in", "h", "0", "0", "0", "0", "0", "0"};
    EXPECT_EQ(heat.expr, heatWant);
    EXPECT_EQ(TrimText(" \t\r\n "), "");
}

TEST(BoundaryRules, FreshStoreDefaults) {
    // Zero and two scalars are both tried because the first must leave phi null and the second
    // must give it one entry per scalar.
    for (int scalars : {0, 2}) {
        const RBC bc = FreshPanelBC(scalars);
        EXPECT_EQ(bc.flow.type, 0);
        EXPECT_EQ(bc.flow.expr[0], "1");
        for (int i = 1; i < 10; ++i)
            EXPECT_EQ(bc.flow.expr[i], "0") << i;
        EXPECT_EQ(bc.temp.type, 0);
        for (const std::string& e : bc.temp.expr)
            EXPECT_EQ(e, "0");
        if (scalars == 0) {
            EXPECT_FALSE(bc.phi);
        } else {
            ASSERT_TRUE(bc.phi);
            ASSERT_EQ(bc.phi->size(), 2u);
            for (const RBoundarySet& s : *bc.phi) {
                EXPECT_EQ(s.type, 0);
                for (const std::string& e : s.expr)
                    EXPECT_EQ(e, "0");
            }
        }
    }
}

TEST(BoundaryRules, CopyOfTheTableSharesNoScalarArray) {
    std::vector<RBC> table(2);
    table[0].phi = std::make_shared<std::vector<RBoundarySet>>(1);
    (*table[0].phi)[0].expr[2] = "5";
    // With both rows on one array, the test also covers sharing between the rows of the copy, not
    // just between copy and source.
    table[1].phi = table[0].phi; // shared, as plain copies of RBC do
    std::vector<RBC> copy = CopyConditionTable(table);
    ASSERT_EQ(copy.size(), 2u);
    ASSERT_TRUE(copy[0].phi && copy[1].phi);
    EXPECT_NE(copy[0].phi.get(), table[0].phi.get());
    EXPECT_NE(copy[1].phi.get(), table[1].phi.get());
    (*copy[0].phi)[0].expr[2] = "7";
    EXPECT_EQ((*table[0].phi)[0].expr[2], "5");
    // Writing "7" through row 0 of the copy must not reach row 1, so each row needs a clone of its
    // own even where the source rows shared one.
    EXPECT_EQ((*copy[1].phi)[0].expr[2], "5");
}

} // namespace
