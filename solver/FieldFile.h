#pragma once
// The field file ".TVO" of a run: the mesh header written into a new working
// file when a fresh run starts, then one record per output time. Write errors
// are thrown.
#include "solver/Vela.h"

// The mesh header; replaces the working file.
void figout(RVela& solver);

// One record of the current level, appended to the working file; clears
// `resultPending`. `startState`: the record of a fresh run's start state. Its
// face velocities and momenta (and the vorticity drawn from them) are those
// of the initial cells and the boundary conditions; the face momentum the
// solver keeps then is only the seed of its first step.
void filout(RVela& solver, bool startState = false);

// The cell vorticity and the largest relative change of density of the level.
void CalcVorticity(RVela& solver, bool startState = false);
