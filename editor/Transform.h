#pragma once
// The rigid transforms of the move and copy command: a parallel shift, a
// mirror image about the line through two points, a rotation about a
// centre (a positive angle turns clockwise, the y axis pointing up).
#include <string>

struct RTransform {
    enum Kind { Shift = 0, Mirror = 1, Rotate = 2 };
    Kind kind = Shift;
    double dx = 0.0, dy = 0.0;                     // shift per step
    double xs = 0.0, ys = 0.0, ux = 0.0, uy = 1.0; // mirror axis: start and unit direction
    double cx = 0.0, cy = 0.0;                     // rotation centre
    double angle = 0.0;                            // rotation per step, degrees
    double a = 0.0;                                // the same in radians
    int repeat = 1;                                // 1 for mirror

    bool mirror() const { return kind == Mirror; }
    // T_k of (x, y): k steps of the transform (a mirror is one step whatever
    // k), each coordinate rounded to 10 significant digits so that the
    // transform's floating-point noise is gone (a quarter turn gives 0).
    void apply(int k, double x, double y, double& xo, double& yo) const;
};

// The texts of the dialog's edits, as typed.
struct RTransformTexts {
    std::string dx = "0", dy = "0", shiftRepeat = "1";
    std::string xStart = "0", yStart = "0", xEnd = "0", yEnd = "0";
    std::string xCenter = "0", yCenter = "0", angle = "0", rotateRepeat = "1";
};

// Reads the transform of the given kind from its edits only. False (the
// caller shows "Invalid Value") for a text that does not convert, a repeat
// count below 1, a mirror axis of length 0, and, for an auto-connected
// copy, a rotation of 180 degrees or more either way.
bool ReadTransform(RTransform::Kind kind, const RTransformTexts& texts, bool autoConnectCopy,
                   RTransform& out);
