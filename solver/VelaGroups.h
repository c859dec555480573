#pragma once
// Evaluation of one of the solver's equation groups for the bound cell, with
// the check of the target it wrote. Private to the solver's sources.
#include "solver/Vela.h"

#include "equation/EquationEval.h"

#include <cmath>
#include <cstddef>

namespace vela {
// The reserved code each group may assign: rho, mu, epsilon, force, S,
// lambda, H, q, cphi, Sphi. The solver's constructor sets these as the
// groups' allowed codes.
inline constexpr int kGroupTarget[10] = {7, 8, 9, 10, 11, 13, 15, 16, 18, 19};
// Force and the scalars' coefficients are arrays (elements from 1 on), the
// others single values.
constexpr bool arrayTarget(int group) {
    return group == 3 || group == 8 || group == 9;
}
} // namespace vela

// Runs millions of times per run, so the target is known at compile time and
// the check comes down to one load and compare per value: a group is
// evaluated per cell for every property, and each evaluation is checked at
// once, so that a fault names the cell and the warning of that evaluation.
template <int group> [[gnu::always_inline]] inline void RVela::evaluateGroup() {
    static_assert(group >= 0 && group < 10);
    REquationEval& e = ev();
    e.currentGroup = group;
    const int32_t warnings = e.warningCount;
    e.calculate();
    // Bad arithmetic is the evaluator's: a counted warning and a safe value,
    // and the run goes on. Only a property that is not a finite number
    // ends it.
    const std::vector<double*>& slots = e.reservedAddress[vela::kGroupTarget[group]];
    if constexpr (vela::arrayTarget(group)) {
        for (std::size_t k = 1; k < slots.size(); ++k)
            if (slots[k] && !std::isfinite(*slots[k])) [[unlikely]]
                EvaluationFault(group, static_cast<int>(k), *slots[k], warnings);
    } else {
        // The constructor defines every single-value target: slot 0 exists.
        const double* p = slots[0];
        if (p && !std::isfinite(*p)) [[unlikely]]
            EvaluationFault(group, 0, *p, warnings);
    }
}
