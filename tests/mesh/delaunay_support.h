#pragma once
// Drawings for the mesh generator tests, and an independent mesh validator.
#include "mesh/DelaunayKernel.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace meshtest {

constexpr double kPi = 3.14159265358979323846;

// Builds a drawing the way the editor leaves it: points, segments attached to
// both end points, outlines with their signed area (positive clockwise).
struct Drawing {
    RTriangleMesh m{0};

    int point(double x, double y, int code = 0) {
        RPoint p;
        p.x = x;
        p.y = y;
        p.code = code;
        m.points.push_back(p);
        return static_cast<int>(m.points.size()) - 1;
    }
    int segment(int a, int b, int division = 1, double radius = 0.0, int type = 1, int code = 0,
                double bias = 0.0, const std::string& label = {}) {
        RSegment s;
        s.start = a;
        s.end = b;
        s.division = division;
        s.radius = radius;
        s.type = type;
        s.boundaryCode = code;
        s.bias = bias;
        s.label = label;
        RTriangleMesh::segmentHandle(m.points[a].x, m.points[a].y, m.points[b].x, m.points[b].y,
                                     radius, s.hx, s.hy);
        m.segments.push_back(s);
        int i = static_cast<int>(m.segments.size()) - 1;
        m.points[a].segments.push_back(i);
        m.points[b].segments.push_back(i);
        return i;
    }
    // An outline over segments in walking order; area from their chords.
    int outline(const std::vector<int>& segs, int region = 0, const std::string& label = {}) {
        ROutline o;
        o.segments = segs;
        o.region = region;
        o.label = label;
        // Walk: start at the end of segs[0] not shared with segs[1].
        const RSegment& s0 = m.segments[segs[0]];
        const RSegment& s1 = m.segments[segs.size() > 1 ? segs[1] : segs[0]];
        int cur = (s0.start == s1.start || s0.start == s1.end) ? s0.end : s0.start;
        double area = 0.0;
        for (int si : segs) {
            const RSegment& s = m.segments[si];
            int next = s.start == cur ? s.end : s.start;
            const RPoint& P = m.points[cur];
            const RPoint& Q = m.points[next];
            area += (Q.x - P.x) * (Q.y + P.y) / 2.0;
            cur = next;
        }
        o.area = area;
        m.outlines.push_back(o);
        return static_cast<int>(m.outlines.size()) - 1;
    }
    // A closed polygon of straight segments with `division` each; returns the
    // outline index (segments are appended in order).
    int polygon(const std::vector<std::pair<double, double>>& corners, int division = 1,
                int type = 1, int region = 0, const std::string& label = {}, int code = 0) {
        int first = static_cast<int>(m.points.size());
        for (auto [x, y] : corners)
            point(x, y);
        std::vector<int> segs;
        int n = static_cast<int>(corners.size());
        for (int i = 0; i < n; ++i)
            segs.push_back(segment(first + i, first + (i + 1) % n, division, 0.0, type, code));
        return outline(segs, region, label);
    }
    // Sets the tolerance as the program does after every edit.
    void finish() {
        double xmin = 1e300, xmax = -1e300, ymin = 1e300, ymax = -1e300;
        auto take = [&](double x, double y) {
            xmin = std::min(xmin, x);
            xmax = std::max(xmax, x);
            ymin = std::min(ymin, y);
            ymax = std::max(ymax, y);
        };
        for (const RPoint& p : m.points)
            take(p.x, p.y);
        for (const RSegment& s : m.segments)
            take(s.hx, s.hy);
        m.tolerance = std::max(xmax - xmin, ymax - ymin) * 1e-8;
    }
};

// A hole of radius 1 in a square of side 1000, whose tolerance (1e-5) is
// wider than the arcs' bulge between their division points (about 1e-6).
inline void smallFineHole(Drawing& d) {
    d.polygon({{-500, -500}, {500, -500}, {500, 500}, {-500, 500}}, 4);
    std::vector<int> p, segs;
    for (int i = 0; i < 20; ++i) {
        const double a = 2.0 * kPi * i / 20;
        p.push_back(d.point(std::cos(a), std::sin(a)));
    }
    for (int i = 0; i < 20; ++i)
        segs.push_back(d.segment(p[i], p[(i + 1) % 20], 100, 1.0));
    d.outline(segs);
}

// Shoelace area of a closed chain of segments walked as their division points.
double chainArea(const RTriangleMesh& m, const std::vector<int>& segs);

// A circle of two half arcs through (cx +- r, cy), each divided n times.
std::vector<int> circle(Drawing& d, double cx, double cy, double r, int n, int type = 1);

// Division point k of n of a segment by the bias law, computed here on its own.
void divisionPoint(const RTriangleMesh& m, const RSegment& s, int k, int n, double& x, double& y);

// Expected boundary polyline of a segment: its n + 1 division points.
std::vector<std::pair<double, double>> segmentPoints(const RTriangleMesh& m, const RSegment& s);

// Even-odd test against the Outline segments taken as their division polylines.
bool insideDomain(const RTriangleMesh& m, double x, double y);

struct ValidateOptions {
    bool delaunay = true; // fuzzy Delaunay property on unmarked edges
    double area = -1.0;   // expected domain area; < 0 skips the check
    double areaTolerance = 1e-9;
    // false: only cell shape and links (a triangulation that is no domain mesh,
    // with the enclosing triangle still in it)
    bool domain = true;
};

// Every problem found, as text; empty when the mesh is sound.
std::vector<std::string> validateMesh(const RTriangleMesh& m, const ValidateOptions& opt = {});

// Index of the grid point at (x, y), -1 when none (within 1e-9 relative).
int gridPointAt(const RTriangleMesh& m, double x, double y);

// Records the stage texts and progress positions a generation shows; can
// cancel the generation when a given stage begins.
struct StageRecorder : RMeshStageView {
    std::vector<std::string> stages;
    std::vector<int> progress;
    RDelaunayKernel* cancel = nullptr;
    std::string cancelAt;
    void showStage(const std::string& text) override {
        stages.push_back(text);
        if (cancel && text == cancelAt) cancel->abortFlag = 1;
    }
    void showProgress(int position) override { progress.push_back(position); }
};

} // namespace meshtest
