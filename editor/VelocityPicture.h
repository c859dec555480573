#pragma once
// What the live velocity view draws of a running solver, in world
// coordinates: the mesh edges, one arrow per cell (velocity, or the heat
// flux when no flow is solved) scaled so that the longest arrow is 1.3 times
// the longest face, and the run time. Drawn from a frame the solver thread
// left at a step boundary (the previous time level) and the run's fixed
// geometry.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "solver/RunView.h"

class RVela;

namespace editor {

struct RVelocityArrow {
    double px = 0, py = 0, qx = 0, qy = 0; // shaft from the centroid P to Q
    bool head = false;                     // false for a zero-length arrow
    double ax = 0, ay = 0, bx = 0, by = 0; // back corners of the head
};

struct RVelocityPicture {
    std::vector<std::array<double, 4>> edges; // x1, y1, x2, y2
    std::vector<RVelocityArrow> arrows;
    bool heatFlux = false; // red heat-flux arrows instead of blue velocities
    double longestFace = 0;
    double scale = 0;
    std::string timeText; // "time=%15.7E"
    double time = 0;      // the time of the step the arrows show
    uint64_t serial = 0;  // the frame drawn; 0 for no picture
};

// The per-cell vectors the picture scales: velocities of the previous level,
// or heat fluxes. A vector that is not finite (a degenerate cell) is (0, 0)
// and takes no part in the scaling.
void VelocityVectors(const RVela& geometry, const RVelocityFrame& frame, bool heatFlux,
                     std::vector<std::array<double, 2>>& out);

// Fills `pic` from `frame` over the solver's geometry; a frame without a
// serial gives an empty picture. `vectors` is a buffer reused between pictures.
void VelocityPicture(const RVela& geometry, const RVelocityFrame& frame, RVelocityPicture& pic,
                     std::vector<std::array<double, 2>>& vectors);

// The same from the solver's own previous level, for a solver that stands
// still.
void VelocityVectors(const RVela& vela, bool heatFlux, std::vector<std::array<double, 2>>& out);
void VelocityPicture(const RVela& vela, RVelocityPicture& pic,
                     std::vector<std::array<double, 2>>& vectors);

// printf("time=%15.7E"), "." whatever the locale.
std::string TimeText(double time);

} // namespace editor
