// The document browser's thumbnails draw a segment in the shape the editor's
// canvas and the condition pictures give it.
#include "document/DocumentIO.h"
#include "app/ui/DocumentBrowser.h"
#include "mesh/Coord.h"
#include "tests/mesh/domain_support.h"
#include "tests/platform/temp_folder_support.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A 4 x 4 square whose bottom edge is an arc of radius 1: below half its
// chord (4), so it is the half circle of radius 2 about (2, 0), bulging left
// of a -> b: up, into the square.
std::string squareWithShortArcs() {
    RDocument doc;
    doc.NewDomainModel();
    RTriangleMesh& m = *doc.mesh;
    const int a = domaintest::addPoint(m, 0, 0);
    const int b = domaintest::addPoint(m, 4, 0);
    const int c = domaintest::addPoint(m, 4, 4);
    const int d = domaintest::addPoint(m, 0, 4);
    domaintest::connect(m, a, b, 0, 1.0);
    domaintest::connect(m, b, c);
    domaintest::connect(m, c, d);
    domaintest::connect(m, d, a);
    return tarvo::WriteDocumentText(doc, 1010101);
}

TEST(BrowserShapes, ShortRadiusIsTheHalfCircleTheCanvasDraws) {
    TempFolder dir;
    writeBytes(dir.file("arcs.TVL"), squareWithShortArcs());
    RSettings settings;
    settings.treeRootFolder = dir.path();
    int32_t accepted = 0;
    TForm30 form(nullptr, settings, accepted, [](const std::string&) {});
    form.show();
    QApplication::processEvents();
    ASSERT_EQ(form.thumbnails.size(), 1u);
    const TThumbnail* t = form.thumbnails.front();
    ASSERT_TRUE(t->isEnabled());
    const STVLInfo& info = form.infos[t->tag];

    // The thumbnail's own scale: the points' box in 150 x 95 with margin 0.15.
    RCoord coord(150, 95);
    coord.margin = 0.15;
    coord.xmin = info.minX;
    coord.xmax = info.maxX;
    coord.ymin = info.minY;
    coord.ymax = info.maxY;
    coord.calcScaleData();
    const QImage& img = t->picture;
    auto blackNear = [&](double x, double y) {
        const QPoint at(coord.calcPX(x), coord.calcPY(y));
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                if (img.pixelColor(at + QPoint(dx, dy)) == QColor(Qt::black)) return true;
        return false;
    };
    // On the half circle, not on its chord.
    EXPECT_TRUE(blackNear(2, 2));
    EXPECT_TRUE(blackNear(2 - std::sqrt(2.0), std::sqrt(2.0)));
    EXPECT_TRUE(blackNear(2 + std::sqrt(2.0), std::sqrt(2.0)));
    EXPECT_FALSE(blackNear(1, 0));
    EXPECT_FALSE(blackNear(3, 0));
    // The straight sides stay straight.
    EXPECT_TRUE(blackNear(1, 4));
    EXPECT_TRUE(blackNear(0, 2));
    EXPECT_TRUE(blackNear(4, 2));
}

} // namespace
