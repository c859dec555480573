// The per-document lock and the tolerance of the drawing in view.
#include "app/DocumentLock.h"
#include "app/ScaleData.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

RPoint pointAt(double x, double y) {
    RPoint p;
    p.x = x;
    p.y = y;
    return p;
}

TEST(ScaleData, ToleranceFromTheDrawingInView) {
    RTriangleMesh mesh(30);
    RCoord coord(400, 300);
    // Nothing in view: the fresh model's tolerance, the transform unchanged.
    coord.scale = 3.0;
    EXPECT_EQ(updateScaleData(mesh, coord), 1e-10);
    EXPECT_EQ(coord.scale, 3.0);
    // One point: a box without size still gives a usable tolerance.
    mesh.points.push_back(pointAt(2.0, 5.0));
    EXPECT_EQ(updateScaleData(mesh, coord), 1e-10);
    // The larger side of the box of points and handle points times 1e-8.
    mesh.points.push_back(pointAt(4.0, 6.0));
    EXPECT_DOUBLE_EQ(updateScaleData(mesh, coord), 2.0 * 1e-8);
    RSegment arc;
    arc.hx = 3.0;
    arc.hy = 10.0; // the bulge of an arc widens the box
    mesh.segments.push_back(arc);
    EXPECT_DOUBLE_EQ(updateScaleData(mesh, coord), 5.0 * 1e-8);
    EXPECT_EQ(coord.ymax, 10.0);
    // Excluded items do not count.
    mesh.segments[0].excluded = true;
    mesh.points[1].excluded = true;
    EXPECT_EQ(updateScaleData(mesh, coord), 1e-10);
}

TEST(DocumentLockName, UpperCasedFullPath) {
    fs::current_path(fs::temp_directory_path());
    const std::string cwd = fs::current_path().string();
    EXPECT_EQ(RMutex::MutexName("/a/b/c.tvl"), "OV_MTX_/A/B/C.TVL");
    std::string expected = "OV_MTX_" + cwd + "/rel.tvl";
    for (char& c : expected)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    EXPECT_EQ(RMutex::MutexName("rel.tvl"), expected);
    EXPECT_EQ(RMutex::MutexName("/a/./b/../b/c.TVL"), RMutex::MutexName("/A/B/C.tvl"));
}

TEST(DocumentLock, InquireCatchRelease) {
    const std::string path = "/tmp/tarvo-lock-test-" + std::to_string(getpid()) + ".TVL";
    RMutex a, b;
    RMutexHandle h = a.Inquire(path);
    ASSERT_TRUE(h);
    EXPECT_FALSE(a.Holds()); // Inquire does not change the held lock
    EXPECT_FALSE(b.Inquire(path));
    a.CatchDocumentFile(std::move(h));
    EXPECT_TRUE(a.Holds());
    EXPECT_FALSE(a.Inquire(path)); // the holder itself is refused too
    EXPECT_FALSE(b.Inquire("/TMP/TARVO-LOCK-TEST-" + std::to_string(getpid()) + ".tvl"));
    a.ReleaseDocumentFile();
    EXPECT_FALSE(a.Holds());
    a.ReleaseDocumentFile(); // nothing held: nothing happens
    RMutexHandle again = b.Inquire(path);
    EXPECT_TRUE(again);
    again.reset(); // a handle dropped is released
    EXPECT_TRUE(a.Inquire(path));
}

} // namespace
