#pragma once
// The restart file ".TVR" that every run leaves behind.
#include "solver/Vela.h"

// Writes the working restart file of the current level; write errors are thrown.
void rstout(RVela& solver);

// Reads the restart file into the solver: 0 read, 1 invalid, 2 missing.
// `flowOnly`: the flow part only (no temperature, no scalars), the time set to 0.
int rstin(RVela& solver, int flowOnly);
