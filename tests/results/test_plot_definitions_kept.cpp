// Plot definitions through the program's own round: open the document, open
// the "Result" menu, "Configure Graphic Plot ..." > OK, save, open again.
// Nothing the user wrote is lost: a definition stored under a label spelled
// in another case is met by the dialog and kept under the label's spelling,
// and the definitions of labels the dialog does not show (no mesh, so no
// labelled segments) stay as they were. Every shipped example, with and
// without a mesh. A label renamed in the drawing keeps the definitions of its
// old name in the file until it is renamed back, and they draw again.
#include "app/ui/TarvoMain.h"
#include "document/DocumentIO.h"
#include "equation/ui/ExtraMemo.h"
#include "platform/Prompt.h"
#include "plotpage/ui/PlotWindow.h"
#include "results/ui/PlotSettingsDialog.h"
#include "results/ui/ResultViewer.h"
#include "tests/app/run_examples_support.h"
#include "tests/app/temp_home_support.h"
#include "tests/results/field_fixture_support.h"
#include "tests/results/page_title_support.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QComboBox>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <fstream>
#include <map>

using platform::ScriptedPrompt;

namespace {

const std::string kExamples = std::string(TARVO_SOURCE_DIR) + "/examples/";

void generateMesh(RDocument& doc) {
    RDelaunay& g = *doc.delaunay;
    ASSERT_EQ(g.CheckPath(), 0);
    g.clearCancel();
    g.generate({doc.meshType, doc.meshAngle});
    ASSERT_EQ(g.failMessage(), "");
    ASSERT_FALSE(doc.mesh->cells.empty());
    doc.mesh->state = 2;
}

// The document's mesh as a field file holds it (grid points 3 less).
fieldfixture::Mesh meshOf(const RDocument& doc) {
    fieldfixture::Mesh m;
    const RTriangleMesh& t = *doc.mesh;
    for (size_t i = 3; i < t.gridPoints.size(); ++i)
        m.points.push_back({t.gridPoints[i].x, t.gridPoints[i].y});
    for (const RCellTriangle& c : t.cells)
        m.cells.push_back({c.vertex[0] - 3, c.vertex[1] - 3, c.vertex[2] - 3});
    m.Build();
    return m;
}

std::string fieldFile(const fieldfixture::Mesh& mesh) {
    fieldfixture::Record r;
    r.cell = [](size_t c) { return std::array<double, 10>{double(c), 1, 0, 0, 0, 0, 1, 1, 0, 0}; };
    r.face = [](size_t) { return std::array<double, 4>{}; };
    r.temperature = [](size_t) { return std::array<double, 5>{}; };
    return fieldfixture::Header(mesh, 1, 0, 0, 0) + fieldfixture::RecordText(mesh, r);
}

void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// The definitions that hold text, by name; "Field Plot" among them.
std::map<std::string, RStringList> definitions(const RDocument& doc) {
    std::map<std::string, RStringList> out;
    for (size_t k = 0; k < doc.plotSettingName.size() && k < doc.plotSettingText.size(); ++k)
        if (!doc.plotSettingText[k].empty()) out[doc.plotSettingName[k]] = doc.plotSettingText[k];
    return out;
}

// What the dialog showed when it opened: its items and their memo texts.
struct Shown {
    std::vector<std::string> items, texts;
};

class PlotDefinitionsKept : public TempHomeTest {
protected:
    PlotDefinitionsKept() : TempHomeTest("/tmp/tarvo-plot-kept") {}

    // Saves `doc` as `name` in the temporary folder, with a field file of its
    // mesh (or, without one, any field file: the menu then reads none).
    std::string store(RDocument& doc, const std::string& name) {
        EXPECT_EQ(tarvo::SaveDocument(doc, dir + "/", name, 1010101), tarvo::saveOK);
        const fieldfixture::Mesh mesh =
            doc.mesh->state == 2 ? meshOf(doc) : fieldfixture::Grid(2, 1);
        writeBytes(dir + "/" + name.substr(0, name.size() - 4) + ".TVO", fieldFile(mesh));
        return dir + "/" + name;
    }

    // Runs "Configure Graphic Plot ..." in `w` and presses OK in its dialog;
    // returns what the dialog showed.
    static Shown pressOk(TTarvoMain& w) {
        Shown shown;
        EXPECT_TRUE(w.ConfigureGraphicPlot1->isEnabled());
        QPointer<QTimer> timer = new QTimer;
        timer->setInterval(5);
        QObject::connect(timer, &QTimer::timeout, [timer, &shown] {
            auto* d = qobject_cast<TForm17*>(QApplication::activeModalWidget());
            if (!d) return;
            timer->stop();
            timer->deleteLater();
            for (int i = 0; i < d->ComboBox1->count(); ++i) {
                shown.items.push_back(d->ComboBox1->itemText(i).toStdString());
                shown.texts.push_back(d->memo[static_cast<size_t>(i)]->Text());
            }
            d->Button1->click();
        });
        timer->start();
        w.ConfigureGraphicPlot1->trigger();
        if (timer) delete timer.data();
        EXPECT_FALSE(shown.items.empty()) << "the dialog did not open";
        EXPECT_TRUE(w.doc.modified);
        return shown;
    }

    // Opens `path` in a main window, opens the "Result" menu, runs "Configure
    // Graphic Plot ..." and presses OK in its dialog, then saves; returns what
    // the dialog showed and the document read back from the file.
    Shown roundTrip(const std::string& path, RDocument& back, int32_t* labelled = nullptr) {
        Shown shown;
        ScriptedPrompt prompt;
        {
            TTarvoMain w(nullptr, {QString::fromStdString(path)});
            EXPECT_EQ(w.startup, TStartup::startOK);
            Q_EMIT w.Result1->aboutToShow();
            if (labelled) *labelled = w.doc.labeledSegmentCount;
            shown = pressOk(w);
            Q_EMIT w.File1->aboutToShow();
            EXPECT_TRUE(w.Save1->isEnabled());
            w.Save1->trigger();
            EXPECT_FALSE(w.doc.modified);
        }
        EXPECT_TRUE(prompt.asked.empty()) << prompt.texts().front();
        const size_t slash = path.find_last_of('/');
        EXPECT_EQ(tarvo::LoadDocument(back, path.substr(0, slash + 1), path.substr(slash + 1)),
                  tarvo::loadOK);
        return shown;
    }
};

} // namespace

// A definition stored as "LID" for the label "lid": the labelled segment and
// the dialog meet it, and after OK and saving it is there under "lid".
TEST_F(PlotDefinitionsKept, ALabelInAnotherCaseKeepsItsDefinition) {
    RDocument doc;
    ASSERT_EQ(tarvo::LoadDocument(doc, kExamples, "Cavity.TVL"), tarvo::loadOK);
    ASSERT_EQ(doc.plotSettingName.at(1), "lid");
    const RStringList lines = doc.plotSettingText.at(1);
    ASSERT_FALSE(lines.empty());
    doc.plotSettingName[1] = "LID";
    generateMesh(doc);
    if (HasFatalFailure()) return;
    const std::string path = store(doc, "Case.TVL");

    RDocument back;
    int32_t labelled = 0;
    const Shown shown = roundTrip(path, back, &labelled);
    EXPECT_EQ(static_cast<size_t>(labelled) + 1, shown.items.size());
    const auto lid = std::find(shown.items.begin(), shown.items.end(), "lid");
    ASSERT_NE(lid, shown.items.end());
    EXPECT_EQ(shown.texts[static_cast<size_t>(lid - shown.items.begin())], lines.at(0));
    EXPECT_EQ(definitions(back), (std::map<std::string, RStringList>{
                                     {"Field Plot", doc.plotSettingText.at(0)}, {"lid", lines}}));
    EXPECT_EQ(std::count(back.plotSettingName.begin(), back.plotSettingName.end(), "LID"), 0);
}

// Every example keeps its definitions through the round, with its mesh (the
// dialog shows each label) and without one (the dialog shows "Field Plot"
// only and keeps the others as they were).
TEST_F(PlotDefinitionsKept, EveryExampleKeepsItsDefinitions) {
    for (const runexamples::Example& e : runexamples::all()) {
        for (bool withMesh : {false, true}) {
            SCOPED_TRACE(std::string(e.file) + (withMesh ? " with a mesh" : " without a mesh"));
            RDocument doc;
            ASSERT_EQ(tarvo::LoadDocument(doc, kExamples, e.file), tarvo::loadOK);
            ASSERT_GT(doc.plotSettingCount(), 1);
            if (withMesh) {
                generateMesh(doc);
                if (HasFatalFailure()) return;
            }
            const std::string path = store(doc, e.file);

            RDocument back;
            int32_t labelled = -1;
            const Shown shown = roundTrip(path, back, &labelled);
            if (withMesh) {
                EXPECT_EQ(static_cast<size_t>(labelled) + 1, shown.items.size());
                EXPECT_GT(labelled, 0);
            } else {
                // No labelled segment draws the others: each follows "Field
                // Plot", marked, in the order stored.
                EXPECT_EQ(labelled, 0);
                std::vector<std::string> items{"Field Plot"};
                for (size_t k = 1; k < doc.plotSettingName.size(); ++k)
                    items.push_back(doc.plotSettingName[k] + " (not drawn)");
                EXPECT_EQ(shown.items, items);
            }
            EXPECT_EQ(definitions(back), definitions(doc));
            EXPECT_EQ(back.plotSettingName.at(0), "Field Plot");
            EXPECT_EQ(back.plotInterval, doc.plotInterval);
            EXPECT_EQ(back.plotLastStepOnly, doc.plotLastStepOnly);
            EXPECT_EQ(back.plotVelocityPressure, doc.plotVelocityPressure);
        }
    }
}

// Pipe: "outlet" renamed to "exit" in the window, remeshed, the Result menu
// opened and the document saved: the outlet's definition is in the file,
// after the labels'. Opened again with the label renamed back, the outlet's
// graph is drawn and nothing is named as passed over.
TEST_F(PlotDefinitionsKept, ARenamedLabelKeepsItsDefinitionsUntilItIsBack) {
    RDocument doc;
    ASSERT_EQ(tarvo::LoadDocument(doc, kExamples, "Pipe.TVL"), tarvo::loadOK);
    const auto named = [](const RDocument& d, const std::string& name) {
        const auto it = std::find(d.plotSettingName.begin(), d.plotSettingName.end(), name);
        return it == d.plotSettingName.end() ? -1
                                             : static_cast<int>(it - d.plotSettingName.begin());
    };
    const int outletDef = named(doc, "outlet");
    ASSERT_GT(outletDef, 0);
    const RStringList outletLines = doc.plotSettingText[static_cast<size_t>(outletDef)];
    ASSERT_EQ(outletLines.size(), 1u);
    const std::map<std::string, RStringList> written = definitions(doc);
    auto& segments = doc.mesh->segments;
    const auto seg = std::find_if(segments.begin(), segments.end(),
                                  [](const RSegment& s) { return s.label == "outlet"; });
    ASSERT_NE(seg, segments.end());
    const size_t outletSeg = static_cast<size_t>(seg - segments.begin());
    generateMesh(doc);
    if (HasFatalFailure()) return;
    const std::string path = store(doc, "Pipe.TVL");
    const std::string field = dir + "/Pipe.TVO";

    // Renames the outlet's label in the window's drawing, remeshes as "make
    // grid" does after the edit, gives the new mesh its results and opens the
    // Result menu.
    const auto relabel = [&](TTarvoMain& w, const std::string& label) {
        w.doc.mesh->segments[outletSeg].label = label;
        w.doc.modified = true;
        w.doc.mesh->state = 1;
        generateMesh(w.doc);
        writeBytes(field, fieldFile(meshOf(w.doc)));
        Q_EMIT w.Result1->aboutToShow();
        EXPECT_EQ(w.doc.labeledSegmentCount, 4);
    };

    ScriptedPrompt prompt;
    {
        TTarvoMain w(nullptr, {QString::fromStdString(path)});
        ASSERT_EQ(w.startup, TStartup::startOK);
        relabel(w, "exit");
        if (HasFatalFailure()) return;
        // The dialog shows the current labels only and keeps the rest on OK.
        const Shown shown = pressOk(w);
        EXPECT_EQ(std::count(shown.items.begin(), shown.items.end(), "outlet"), 0);
        EXPECT_EQ(std::count(shown.items.begin(), shown.items.end(), "exit"), 1);
        Q_EMIT w.File1->aboutToShow();
        w.Save1->trigger();
        EXPECT_FALSE(w.doc.modified);
    }
    RDocument saved;
    ASSERT_EQ(tarvo::LoadDocument(saved, dir + "/", "Pipe.TVL"), tarvo::loadOK);
    EXPECT_EQ(definitions(saved), written);
    const int kept = named(saved, "outlet");
    EXPECT_EQ(kept, saved.plotSettingCount() - 1) << "kept after the labels' definitions";
    EXPECT_GT(named(saved, "exit"), 0);

    {
        TTarvoMain w(nullptr, {QString::fromStdString(path)});
        ASSERT_EQ(w.startup, TStartup::startOK);
        relabel(w, "outlet");
        if (HasFatalFailure()) return;
        TResultViewer* viewer = ResultViewerOf(w);
        ASSERT_NE(viewer, nullptr);
        ASSERT_TRUE(w.ShowContour1->isEnabled());
        std::vector<std::string> titles;
        QString status;
        viewer->showPlotWindow = [&](TQuillMainForm& f) {
            status = f.statusPanel[0]->text();
            for (int i = 0; i < f.PageCount(); ++i)
                titles.push_back(PageTitle(*f.Page(i)));
        };
        w.ShowContour1->trigger();
        EXPECT_NE(std::find(titles.begin(), titles.end(), "axial velocity at the outlet"),
                  titles.end());
        EXPECT_TRUE(status.isEmpty()) << status.toStdString();
        EXPECT_EQ(definitions(w.doc), written);
    }
    EXPECT_TRUE(prompt.asked.empty()) << prompt.texts().front();
}

// Pipe with "outlet" renamed to "exit": Configure Graphic Plot lists the
// outlet's definitions after the labels' own, marked as not drawn, with their
// lines. Edited they are kept as edited; emptied and OK, they are gone from
// the document and the file.
TEST_F(PlotDefinitionsKept, DefinitionsOfAMissingLabelAreShownAndCanBeDropped) {
    RDocument doc;
    ASSERT_EQ(tarvo::LoadDocument(doc, kExamples, "Pipe.TVL"), tarvo::loadOK);
    const auto it = std::find(doc.plotSettingName.begin(), doc.plotSettingName.end(), "outlet");
    ASSERT_NE(it, doc.plotSettingName.end());
    const RStringList outletLines =
        doc.plotSettingText[static_cast<size_t>(it - doc.plotSettingName.begin())];
    ASSERT_FALSE(outletLines.empty());
    for (RSegment& s : doc.mesh->segments)
        if (s.label == "outlet") s.label = "exit";
    generateMesh(doc);
    if (HasFatalFailure()) return;
    const std::string path = store(doc, "Pipe.TVL");

    // Opens the dialog, lets `act` work in it, presses OK.
    const auto inDialog = [](TTarvoMain& w, const std::function<void(TForm17&)>& act) {
        QPointer<QTimer> timer = new QTimer;
        timer->setInterval(5);
        bool ran = false;
        QObject::connect(timer, &QTimer::timeout, [timer, &act, &ran] {
            auto* d = qobject_cast<TForm17*>(QApplication::activeModalWidget());
            if (!d) return;
            timer->stop();
            timer->deleteLater();
            act(*d);
            ran = true;
            d->Button1->click();
        });
        timer->start();
        w.ConfigureGraphicPlot1->trigger();
        if (timer) delete timer.data();
        EXPECT_TRUE(ran) << "the dialog did not open";
    };
    // Selects `item` in the combo box as a user does.
    const auto select = [](TForm17& d, int item) {
        d.ComboBox1->setCurrentIndex(item);
        Q_EMIT d.ComboBox1->activated(item);
        EXPECT_EQ(d.currentItem, item);
    };
    const auto outletCount = [](const RDocument& d) {
        return std::count(d.plotSettingName.begin(), d.plotSettingName.end(), "outlet");
    };

    ScriptedPrompt prompt;
    {
        TTarvoMain w(nullptr, {QString::fromStdString(path)});
        ASSERT_EQ(w.startup, TStartup::startOK);
        Q_EMIT w.Result1->aboutToShow();
        ASSERT_EQ(w.doc.labeledSegmentCount, 4);
        int marked = -1;
        inDialog(w, [&](TForm17& d) {
            ASSERT_EQ(d.ComboBox1->count(), 6);
            for (int i = 0; i < 5; ++i)
                EXPECT_EQ(d.ComboBox1->itemText(i).endsWith(" (not drawn)"), false) << i;
            EXPECT_EQ(d.ComboBox1->itemText(5).toStdString(), "outlet (not drawn)");
            marked = 5;
            select(d, marked);
            EXPECT_EQ(d.memo[5]->Text(), outletLines.at(0));
            d.memo[5]->SetText("u#edited");
        });
        ASSERT_EQ(marked, 5);
        ASSERT_EQ(outletCount(w.doc), 1);
        EXPECT_EQ(w.doc.plotSettingName.back(), "outlet");
        EXPECT_EQ(w.doc.plotSettingText.back(), RStringList{"u#edited"});

        inDialog(w, [&](TForm17& d) {
            ASSERT_EQ(d.ComboBox1->count(), 6);
            select(d, 5);
            EXPECT_EQ(d.memo[5]->Text(), "u#edited");
            d.memo[5]->SetText("");
            // Shown again after another item: still emptied.
            select(d, 0);
            select(d, 5);
            EXPECT_EQ(d.memo[5]->Text(), "");
        });
        EXPECT_EQ(outletCount(w.doc), 0);
        EXPECT_EQ(w.doc.plotSettingCount(), 5);
        // Nothing is left to list.
        inDialog(w, [&](TForm17& d) { EXPECT_EQ(d.ComboBox1->count(), 5); });
        Q_EMIT w.File1->aboutToShow();
        w.Save1->trigger();
        EXPECT_FALSE(w.doc.modified);
    }
    EXPECT_TRUE(prompt.asked.empty()) << prompt.texts().front();
    RDocument saved;
    ASSERT_EQ(tarvo::LoadDocument(saved, dir + "/", "Pipe.TVL"), tarvo::loadOK);
    EXPECT_EQ(outletCount(saved), 0);
    EXPECT_EQ(saved.plotSettingCount(), 5);
}
