// The generate-mesh dialog and its worker, offscreen.
#include "mesh/ui/MeshGenerationDialog.h"
#include "platform/Prompt.h"
#include "delaunay_support.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

using namespace meshtest;

namespace {

std::string joined(const std::vector<std::string>& v) {
    std::string s;
    for (auto& t : v)
        s += t + "\n";
    return s;
}

TEST(Form4, RunsAGenerationToTheEnd) {
    Drawing d;
    d.polygon({{0, 0}, {3, 0}, {3, 3}, {0, 3}}, 6, 1, 0, "inside");
    d.finish();
    RDelaunay g(&d.m);
    ASSERT_EQ(g.CheckPath(), 0);
    g.cancel(); // left over from an earlier cancel: the dialog clears it
    {
        TForm4 dlg(nullptr, &g, {1});
        EXPECT_EQ(Form4, &dlg);
        EXPECT_EQ(dlg.windowTitle(), "Generate mesh");
        EXPECT_EQ(dlg.Button1->text(), "Cancel");
        EXPECT_EQ(dlg.exec(), QDialog::Accepted);
        EXPECT_FALSE(g.cancelled());
        EXPECT_EQ(g.options().meshType, 1);
        // Every queued stage text and position arrived before the dialog closed.
        EXPECT_EQ(dlg.Label1->text(), "correct grid point");
        EXPECT_EQ(dlg.ProgressBar1->value(), 99);
        EXPECT_EQ(g.stageView(), nullptr);
    }
    EXPECT_EQ(Form4, nullptr);
    EXPECT_EQ(joined(validateMesh(d.m, {true, 9.0})), "");
    ASSERT_EQ(g.integTable2().size(), 1u);
    EXPECT_EQ(g.integTable2()[0].list.size(), 3 * d.m.cells.size());

    // A second generation after a change of drawing works on the new mesh.
    Drawing e;
    e.polygon({{0, 0}, {2, 0}, {2, 1}, {0, 1}}, 2);
    e.finish();
    g.bind(&e.m);
    ASSERT_EQ(g.CheckPath(), 0);
    TForm4 again(nullptr, &g, {3});
    EXPECT_EQ(again.exec(), QDialog::Accepted);
    // No refinement: the stage text stays, rings and region table still made.
    EXPECT_EQ(again.Label1->text(), "rough mesh");
    EXPECT_EQ(again.ProgressBar1->value(), 4);
    EXPECT_EQ(e.m.gridPoints.size(), 3u + 8); // four corners, four division points
    for (size_t i = 3; i < e.m.gridPoints.size(); ++i)
        EXPECT_FALSE(e.m.gridPoints[i].links.empty());
    EXPECT_EQ(joined(validateMesh(e.m, {true, 2.0})), "");
}

// A drawing whose generation takes long unless it is cancelled.
void bigDrawing(Drawing& d) {
    d.polygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 60);
    d.finish();
}

TEST(Form4, CancelDiscardsTheMesh) {
    Drawing d;
    bigDrawing(d);
    RDelaunay g(&d.m);
    ASSERT_EQ(g.CheckPath(), 0);
    TForm4 dlg(nullptr, &g, {1});
    bool stillOpen = false;
    QTimer::singleShot(0, &dlg, [&] {
        dlg.Button1->click();
        stillOpen = dlg.isVisible(); // Cancel only asks; the end handler closes
    });
    EXPECT_EQ(dlg.exec(), QDialog::Rejected);
    EXPECT_TRUE(stillOpen);
    EXPECT_TRUE(g.cancelled());
    EXPECT_TRUE(d.m.gridPoints.empty());
    EXPECT_TRUE(d.m.cells.empty());
    EXPECT_TRUE(g.failMessage().empty());
}

TEST(Form4, EscapeAndCloseOnlySetTheCancelFlag) {
    Drawing d;
    bigDrawing(d);
    RDelaunay g(&d.m);
    ASSERT_EQ(g.CheckPath(), 0);
    TForm4 dlg(nullptr, &g, {4});
    bool openAfterEsc = false, openAfterClose = false;
    QTimer::singleShot(0, &dlg, [&] {
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&dlg, &esc);
        openAfterEsc = dlg.isVisible();
        dlg.close();
        openAfterClose = dlg.isVisible();
    });
    EXPECT_EQ(dlg.exec(), QDialog::Rejected);
    EXPECT_TRUE(openAfterEsc);
    EXPECT_TRUE(openAfterClose);
    EXPECT_TRUE(g.cancelled());
    EXPECT_TRUE(d.m.gridPoints.empty());
    EXPECT_TRUE(d.m.cells.empty());
}

TEST(Form4, FailedGenerationShowsItsMessageAndDiscardsTheMesh) {
    // Overlapping inner borders: a boundary piece cannot become an edge.
    Drawing d;
    d.polygon({{0, 0}, {4, 0}, {4, 4}, {0, 4}}, 2);
    int a = d.point(1.5, 1.5), b = d.point(2.5, 2.5);
    d.segment(a, b, 1, 0, 0);
    int c = d.point(1, 1), e = d.point(3, 3);
    d.segment(c, e, 1, 0, 0);
    d.finish();
    RDelaunay g(&d.m);
    ASSERT_EQ(g.CheckPath(), 0);
    platform::ScriptedPrompt prompt;
    prompt.answer(platform::resOK);
    TForm4 dlg(nullptr, &g, {1});
    EXPECT_EQ(dlg.exec(), QDialog::Rejected);
    EXPECT_EQ(prompt.texts(), (std::vector<std::string>{"This is never happened."}));
    EXPECT_EQ(prompt.unexpected, 0);
    EXPECT_TRUE(g.cancelled());
    EXPECT_TRUE(d.m.gridPoints.empty());
    EXPECT_TRUE(d.m.cells.empty());
}

TEST(Form4, ExceptionOnTheWorkerEndsTheGenerationAsFailed) {
    // An outline record with one segment: the point-in-outline walk raises a
    // range error on the worker when the first interior point is coded.
    Drawing d;
    d.polygon({{0, 0}, {2, 0}, {2, 2}, {0, 2}}, 4);
    ROutline broken;
    broken.segments = {0};
    broken.area = 0.5;
    d.m.outlines.push_back(broken);
    d.finish();
    RDelaunay g(&d.m);
    ASSERT_EQ(g.CheckPath(), 0);
    platform::ScriptedPrompt prompt;
    prompt.answer(platform::resOK);
    TForm4 dlg(nullptr, &g, {1});
    EXPECT_EQ(dlg.exec(), QDialog::Rejected);
    ASSERT_EQ(prompt.asked.size(), 1u);
    EXPECT_FALSE(prompt.asked[0].text.empty());
    EXPECT_TRUE(g.cancelled());
    EXPECT_TRUE(d.m.gridPoints.empty());
    EXPECT_TRUE(d.m.cells.empty());
}

} // namespace
