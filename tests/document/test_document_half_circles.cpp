// A segment whose radius is at or below half its chord is the half circle
// over the chord. Older documents stored the chord's midpoint as its handle;
// read, such a segment has the half circle's midpoint, while every other
// handle, and a document that already holds it, reads back to the bit, so
// that Save's read-back keeps taking what it writes.
#include "document/DocumentIO.h"
#include "platform/NumberFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

using namespace tarvo;

namespace {

constexpr int32_t kVersion = 1010101;

// One segment from P to Q with radius r and the given handle, in an
// otherwise empty document.
void oneSegment(RDocument& doc, double px, double py, double qx, double qy, double r, double hx,
                double hy) {
    RTriangleMesh& m = *doc.mesh;
    RPoint p, q;
    p.x = px;
    p.y = py;
    q.x = qx;
    q.y = qy;
    p.segments = {0};
    q.segments = {0};
    m.points = {p, q};
    RSegment s;
    s.start = 0;
    s.end = 1;
    s.radius = r;
    s.hx = hx;
    s.hy = hy;
    s.division = 8;
    s.type = 0;
    m.segments = {s};
}

// The text an older build wrote for that segment with the chord's midpoint
// as its handle: written as a straight segment, the radius's text (23
// characters) put in after.
std::string olderText(double px, double py, double qx, double qy, const std::string& r) {
    RDocument doc;
    oneSegment(doc, px, py, qx, qy, 0.0, (px + qx) / 2, (py + qy) / 2);
    std::string text = WriteDocumentText(doc, kVersion);
    const size_t line = text.find("$SEG_LINE\r\n") + 11;
    const size_t radius = line + 12 + 2 * 23;
    if (text.compare(radius, 23, platform::Format("%23.14E", 0.0)) != 0) return {};
    text.replace(radius, 23, r);
    return text;
}
std::string olderText(double px, double py, double qx, double qy, double r) {
    return olderText(px, py, qx, qy, platform::Format("%23.14E", r));
}

TEST(DocumentHalfCircles, OlderHandleIsTakenFromTheHalfCircle) {
    struct Case {
        double px, py, qx, qy;
        double ofHalfChord; // radius / (chord / 2), signed
    };
    const std::vector<Case> cases = {
        {0, 0, 1, 0, -0.6},                        // the cavity's bottom with radius -0.3
        {0, 0, 1, 0, 0.6},                         // the same bulging up
        {0, 0, 1, 0, 1.0},                         // exactly half the chord
        {0, 0, 1, 0, -1e-300},                     // a radius next to nothing
        {2, 3, -1, 7, 0.25},                       // slanted, chord 5
        {1e6, 1e6, 1e6 + 3e-3, 1e6 - 4e-3, -0.99}, // small, far from the origin
        {-4e20, 1e20, 2e20, -7e20, 0.5},           // huge
        {3e-25, 1e-25, -2e-25, 4e-25, -0.1},       // tiny
    };
    for (const Case& c : cases) {
        const double chord = std::hypot(c.qx - c.px, c.qy - c.py);
        const double r = c.ofHalfChord * chord / 2;
        SCOPED_TRACE("chord " + std::to_string(chord) + ", radius " + std::to_string(r));
        const std::string text = olderText(c.px, c.py, c.qx, c.qy, r);
        ASSERT_FALSE(text.empty());
        RDocument doc;
        ASSERT_EQ(ReadDocumentText(doc, text), loadOK) << LastLoadErrorText();
        const RSegment& s = doc.mesh->segments.at(0);
        ASSERT_EQ(s.radius, std::strtod(platform::Format("%.14E", r).c_str(), nullptr));
        const RPoint& P = doc.mesh->points.at(0);
        const RPoint& Q = doc.mesh->points.at(1);
        // Half a chord from the chord's midpoint, square to the chord, on
        // the side the radius's sign gives: right of P -> Q when negative.
        const double mx = (P.x + Q.x) / 2, my = (P.y + Q.y) / 2;
        const double ux = (Q.x - P.x) / chord, uy = (Q.y - P.y) / chord;
        const double ax = s.hx - mx, ay = s.hy - my;
        const double near = 1e-12 * (chord + std::fabs(mx) + std::fabs(my));
        EXPECT_NEAR(std::hypot(ax, ay), chord / 2, near);
        EXPECT_NEAR(ax * ux + ay * uy, 0.0, near);
        const double left = ux * ay - uy * ax; // > 0: left of P -> Q
        EXPECT_NEAR(left, r > 0 ? chord / 2 : -chord / 2, near);
        // The same point the drawing's own geometry gives.
        double hx, hy;
        RTriangleMesh::segmentHandle(P.x, P.y, Q.x, Q.y, s.radius, hx, hy);
        EXPECT_EQ(s.hx, hx);
        EXPECT_EQ(s.hy, hy);
        // Written with the new handle, it reads back as written.
        std::string refusal;
        const std::string bytes = SavedDocumentBytes(doc, kVersion, refusal);
        ASSERT_EQ(refusal, "");
        EXPECT_NE(bytes.substr(3), text);
    }
}

// Only such segments: a straight segment and an arc above half its chord
// keep whatever handle they hold, and a document that holds the half
// circle's midpoint already keeps its bytes.
TEST(DocumentHalfCircles, OtherHandlesReadBackAsStored) {
    struct Case {
        const char* name;
        double r, hx, hy;
    };
    const std::vector<Case> cases = {
        {"straight", 0.0, 0.5, 0.0},
        {"straight with another handle", 0.0, 0.25, 0.125},
        {"arc above half the chord", -0.6, 0.5, 0.0},
        {"half circle holding its midpoint", -0.3, 0.5, -0.5},
        {"half circle of radius 0.5", 0.5, 0.5, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RDocument doc;
        oneSegment(doc, 0, 0, 1, 0, c.r, c.hx, c.hy);
        const std::string text = WriteDocumentText(doc, kVersion);
        RDocument back;
        ASSERT_EQ(ReadDocumentText(back, text), loadOK) << LastLoadErrorText();
        EXPECT_EQ(back.mesh->segments.at(0).hx, c.hx);
        EXPECT_EQ(back.mesh->segments.at(0).hy, c.hy);
        EXPECT_EQ(WriteDocumentText(back, kVersion), text);
    }
}

// Handles the program works out for half circles, from end points that the
// file rounds to 15 digits, and for radii a rounding away from half the
// chord on either side, and the chord's midpoint for a handle, as a model
// filled from an older document without the reader would hold it: Save's
// read-back takes every document it writes, at every scale and far from
// the origin.
TEST(DocumentHalfCircles, SavedHalfCirclesReadBackAsWritten) {
    std::mt19937_64 rng(64);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    for (double scale : {1e-20, 1e-3, 1.0, 7e5, 1e20}) {
        for (double offset : {0.0, 1.0, 1e4, 1e7}) {
            int refused = 0;
            std::string first;
            for (int i = 0; i < 40; ++i) {
                const double ox = offset * scale * unit(rng), oy = offset * scale * unit(rng);
                const double px = ox + scale * unit(rng), py = oy + scale * unit(rng);
                const double qx = ox + scale * unit(rng), qy = oy + scale * unit(rng);
                const double chord = std::sqrt((qx - px) * (qx - px) + (qy - py) * (qy - py));
                const double sign = i % 2 ? 1.0 : -1.0;
                // Below half the chord, at it, and a few units of the last
                // place above and below it.
                double r = sign * chord / 2;
                if (i % 5 == 0) r *= 0.3;
                for (int k = 0; k < (i % 5) - 2; ++k)
                    r = std::nextafter(r, 0.0);
                for (int k = 0; k < 2 - (i % 5); ++k)
                    r = std::nextafter(r, sign * HUGE_VAL);
                // Its own handle, or (as an older document holds it) the
                // chord's midpoint.
                double hx = (px + qx) / 2, hy = (py + qy) / 2;
                if (i % 3 != 0) RTriangleMesh::segmentHandle(px, py, qx, qy, r, hx, hy);
                RDocument doc;
                oneSegment(doc, px, py, qx, qy, r, hx, hy);
                std::string refusal;
                SavedDocumentBytes(doc, kVersion, refusal);
                if (!refusal.empty() && ++refused == 1) first = refusal;
            }
            EXPECT_EQ(refused, 0) << "scale " << scale << ", offset " << offset << ": " << first;
        }
    }
}

} // namespace

// Half the chord of the square root of 2, written with 15 digits, reads
// back a rounding above it (and the other way for a radius written a digit
// lower): either is the half circle over the chord as drawn. Open moves the
// chord's midpoint to the midpoint of the drawn arc, Save without an edit
// writes that handle (to the file's digits), and the document opens and
// saves again to the byte.
// Open kept the chord's midpoint (inside the half circle) where the radius
// read above half the chord, and Save then moved it.
TEST(DocumentHalfCircles, OpenSettlesWhatSaveWritesAndTheRoundTripIsStable) {
    for (const char* radius : {"7.07106781186548E-01", "-7.07106781186548E-01",
                               "7.07106781186547E-01", "-7.07106781186547E-01"}) {
        SCOPED_TRACE(radius);
        // The segment from (0, 0) to (1, 1) as an older build wrote a half
        // circle whose radius it had worked out as half the chord.
        const std::string older = olderText(0, 0, 1, 1, platform::Format("%23s", radius));
        ASSERT_FALSE(older.empty());
        RDocument doc;
        ASSERT_EQ(ReadDocumentText(doc, older), loadOK) << LastLoadErrorText();
        const RSegment opened = doc.mesh->segments.at(0);
        // On the drawn arc: its radius from its centre, half a chord from the
        // chord's midpoint, on the side the radius's sign gives.
        double cx, cy;
        RTriangleMesh::segmentCenter(0, 0, 1, 1, opened.radius, cx, cy);
        const double r = std::fabs(opened.radius);
        EXPECT_NEAR(std::hypot(opened.hx - cx, opened.hy - cy), r, 1e-12);
        EXPECT_NEAR(std::hypot(opened.hx - 0.5, opened.hy - 0.5), r, 1e-7);
        EXPECT_NEAR(opened.hx + opened.hy, 1.0, 1e-12);
        EXPECT_EQ(opened.hx > 0.5, opened.radius < 0);

        std::string refusal;
        const std::string saved = SavedDocumentBytes(doc, kVersion, refusal);
        ASSERT_EQ(refusal, "");
        RDocument back;
        ASSERT_EQ(ReadDocumentText(back, saved.substr(3)), loadOK) << LastLoadErrorText();
        // The handle Open gave, as the file's digits store it.
        auto stored = [](double v) {
            return std::strtod(platform::Format("%.14E", v).c_str(), nullptr);
        };
        EXPECT_EQ(back.mesh->segments.at(0).hx, stored(opened.hx));
        EXPECT_EQ(back.mesh->segments.at(0).hy, stored(opened.hy));
        EXPECT_EQ(WriteDocumentText(back, kVersion), saved.substr(3));
        EXPECT_EQ(WriteDocumentText(doc, kVersion), saved.substr(3));
    }
}
