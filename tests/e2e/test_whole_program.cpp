// The whole program as a new user meets it, through its windows: a channel
// with a cylinder drawn by clicks and dialogs, the problem stated in the
// definition dialogs, meshed, run, plotted, exported, printed, written out,
// saved, reopened and continued from its restart file. Every file it writes
// is read back by a reader that is not ours. Runs offscreen and again under
// a real X server (Xvfb).
#include "document/DocumentIO.h"
#include "app/ui/TarvoMain.h"
#include "conditions/ui/BCPanel.h"
#include "conditions/ui/BoundaryConditionDialog.h"
#include "conditions/ui/ControlDataDialog.h"
#include "conditions/ui/PropertyDialog.h"
#include "conditions/ui/ScalarDialog.h"
#include "editor/ui/DomainEditor.h"
#include "editor/ui/DialogRunner.h"
#include "editor/ui/PointDialog.h"
#include "editor/ui/SegmentDialog.h"
#include "equation/ui/ExtraMemo.h"
#include "platform/Synchronize.h"
#include "platform/ui/SharedPrinter.h"
#include "platform/ui/UiThread.h"
#include "plotpage/DisplayList.h"
#include "plotpage/ui/ExportDialog.h"
#include "plotpage/ui/PlotWindow.h"
#include "plotpage/ui/PrintDialog.h"
#include "results/ResultModel.h"
#include "results/ui/OutputDialog.h"
#include "results/ui/PlotSettingsDialog.h"
#include "results/ui/ResultViewer.h"
#include "solver/RunRoad.h"
#include "tests/app/temp_home_support.h"
#include "tests/editor/editor_window_support.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

namespace fs = std::filesystem;
using namespace edtest;

namespace {

// ---- small tools

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A command's standard output and its exit status; the arguments are quoted.
struct Shell {
    std::string out;
    int status = -1;
};
std::string quoted(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}
Shell shell(const std::string& command) {
    Shell r;
    if (FILE* f = popen((command + " 2>&1").c_str(), "r")) {
        char buf[1024];
        while (fgets(buf, sizeof buf, f)) r.out += buf;
        const int st = pclose(f);
        r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    }
    return r;
}

// Runs `act` on the next modal window of type T as soon as its modal loop
// runs, the way a user answers what the program shows. Gives up (a
// failure) after two minutes so that a dialog that never comes cannot hang.
template <class T> void onModal(std::function<void(T&)> act, std::string what) {
    auto* timer = new QTimer;
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, clock, act, what] {
        QWidget* modal = QApplication::activeModalWidget();
        T* dialog = modal ? dynamic_cast<T*>(modal) : nullptr;
        if (!dialog || !dialog->isVisible()) {
            if (clock->elapsed() > 120000) {
                timer->stop();
                timer->deleteLater();
                ADD_FAILURE() << "never shown: " << what;
            }
            return;
        }
        timer->stop();
        timer->deleteLater();
        act(*dialog);
    });
    timer->start();
}

// Answers a file dialog with a path, as typing the name and pressing Save.
void answerFileDialog(const std::string& path, std::string what) {
    onModal<QFileDialog>(
        [path](QFileDialog& d) {
            d.selectFile(QString::fromStdString(path));
            static_cast<QDialog&>(d).accept(); // as pressing Save
        },
        std::move(what));
}

QString plain(QString caption) {
    return caption.remove(QLatin1Char('&'));
}

// The menu command with this caption, as the user opens the menu and picks
// it: the menu's own update runs first and the command must be enabled.
void pick(TTarvoMain& w, const QString& menuTitle, const QString& caption) {
    for (QAction* top : w.menuBar()->actions()) {
        QMenu* menu = top->menu();
        if (!menu || plain(top->text()) != menuTitle) continue;
        Q_EMIT menu->aboutToShow();
        for (QAction* a : menu->actions()) {
            if (plain(a->text()) != caption) continue;
            ASSERT_TRUE(a->isEnabled()) << caption.toStdString();
            a->trigger();
            return;
        }
    }
    FAIL() << "no command " << menuTitle.toStdString() << " > " << caption.toStdString();
}

// A pixel of the canvas at least 12 pixels away from every point shown.
QPoint freePixel(TTarvoMain& w) {
    const QSize size = w.PaintBox1->size();
    for (int y = 20; y < size.height() - 20; y += 17)
        for (int x = 20; x < size.width() - 20; x += 23) {
            bool clear = true;
            for (const RPoint& p : w.doc.mesh->points)
                if (std::abs(w.coord->calcPX(p.x) - x) < 12 && std::abs(w.coord->calcPY(p.y) - y) < 12)
                    clear = false;
            if (clear) return {x, y};
        }
    return {5, 5};
}

// The title a result page carries at its top left.
std::string pageTitle(const RQuillPage& page) {
    RDisplayListReader reader(page.displayList);
    RPlotRecord r;
    std::string last;
    while (reader.Next(r) == RDisplayListReader::Status::Record)
        if (r.code == static_cast<int16_t>(PlotCommand::symbol) && r.f[0] == 20.0 && r.f[1] == 200.0) {
            const std::u16string t = r.Text();
            last.assign(t.begin(), t.end());
        }
    return last;
}

int colourCount(const QImage& image) {
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2) {
            colours.insert(image.pixel(x, y));
            if (colours.size() > 64) return int(colours.size());
        }
    return int(colours.size());
}

// ---- the geometry: a channel 8 x 2 with a cylinder of radius 0.25 at (2, 1)
// drawn as four quarter arcs (two points are joined once only), counter-
// clockwise, so the centre lies to the left of each: a negative radius.

struct SegmentSpec {
    int from, to;
    const char* radius;
    const char* division;
    const char* code; // 1 channel walls, 2 inlet, 3 outlet, 4 cylinder
};
const double kPoints[8][2] = {{0, 0},    {8, 0},    {8, 2},    {0, 2},
                              {2.25, 1}, {2, 1.25}, {1.75, 1}, {2, 0.75}};
const SegmentSpec kSegments[8] = {{0, 1, "0", "24", "1"},    {1, 2, "0", "6", "3"},
                                  {2, 3, "0", "24", "1"},    {3, 0, "0", "6", "2"},
                                  {4, 5, "-0.25", "4", "4"}, {5, 6, "-0.25", "4", "4"},
                                  {6, 7, "-0.25", "4", "4"}, {7, 4, "-0.25", "4", "4"}};
constexpr double kStep = 0.05, kFirstEnd = 0.3, kSecondEnd = 0.5;

class WholeProgram : public TempHomeTest {
protected:
    WholeProgram() : TempHomeTest("/tmp/tarvo-whole") {}
    void SetUp() override {
        TempHomeTest::SetUp();
        static auto* dispatcher = new platform::ui::QtDispatcher();
        platform::setDispatcher(dispatcher);
        docPath = dir + "/Channel.TVL";
    }
    void TearDown() override {
        platform::setDispatcher(nullptr);
        TempHomeTest::TearDown();
    }
    std::string file(const std::string& name) const { return dir + "/" + name; }

    // The stages of the user's session, in order; each stops at its first
    // fatal failure and the test stops after it.
    void firstSession();
    void meshAndRun(TTarvoMain& w);
    void plotExportAndPrint(TTarvoMain& w);
    void writeOutputs(TTarvoMain& w);
    void checkPageFiles();
    void checkOutputFiles();
    void continueFromRestart();
    void compareWithOneRunThrough();

    std::string docPath;
    // What the first session leaves for the later stages.
    std::vector<QUrl> opened; // the files handed to the desktop
    size_t cells = 0, gridPoints = 0;
    // The continued run's record times and each record's u per cell.
    std::vector<double> times;
    std::vector<std::vector<double>> uRestart;
};

// Draws the domain with the mouse and the point and segment dialogs.
void draw(TTarvoMain& w) {
    ScriptedDialogs dialogs;
    w.ToolButton4->click(); // add point
    ASSERT_EQ(w.mouseMode, 1);
    for (const auto& p : kPoints) {
        const std::string x = std::to_string(p[0]), y = std::to_string(p[1]);
        dialogs.next([x, y](QDialog& d) {
            auto& f = dynamic_cast<TForm2&>(d);
            f.LabeledEdit1->setText(QString::fromStdString(x));
            f.LabeledEdit2->setText(QString::fromStdString(y));
            f.Button1->click();
        });
        const QPoint at = freePixel(w);
        click(w, at.x(), at.y());
    }
    ASSERT_EQ(w.doc.mesh->points.size(), 8u);

    w.ToolButton5->click(); // connect points
    for (const SegmentSpec& s : kSegments) {
        dialogs.next([s](QDialog& d) {
            auto& f = dynamic_cast<TForm3&>(d);
            f.LabeledEdit1->setText(s.radius);
            f.LabeledEdit3->setText(s.division);
            f.LabeledEdit4->setText(s.code);
            f.Button1->click();
        });
        clickAt(w, kPoints[s.from][0], kPoints[s.from][1]);
        clickAt(w, kPoints[s.to][0], kPoints[s.to][1]);
    }
    EXPECT_EQ(dialogs.leftOpen, 0);
    ASSERT_EQ(w.doc.mesh->segments.size(), 8u);
    ASSERT_EQ(w.doc.mesh->outlines.size(), 2u) << "the channel and the cylinder";

    // The cylinder's segments, selected with a band, labelled in the
    // property list by typing.
    w.ToolButton3->click();
    drag(w, w.coord->calcPX(1.6), w.coord->calcPY(1.4), w.coord->calcPX(2.4), w.coord->calcPY(0.6));
    ASSERT_EQ(w.doc.mesh->selSegments.size(), 4u);
    QTableWidget* list = w.ValueListEditor1;
    int row = -1;
    for (int r = 0; r < list->rowCount(); ++r)
        if (list->item(r, 0)->text() == "label") row = r;
    ASSERT_GE(row, 0);
    list->setCurrentCell(row, 1);
    list->editItem(list->item(row, 1));
    auto* edit = list->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    QTest::keyClicks(edit, "cylinder");
    QTest::keyClick(edit, Qt::Key_Return);
    QApplication::processEvents();
    QApplication::processEvents();
    for (int s : {4, 5, 6, 7}) EXPECT_EQ(w.doc.mesh->segments[size_t(s)].label, "cylinder");
    w.ToolButton3->click();
    w.doc.mesh->deselect(7);
}

void choose(QComboBox* combo, int index) {
    combo->setCurrentIndex(index);
    Q_EMIT combo->activated(index);
}

// States the physics through the Run menu's definition dialogs.
void define(TTarvoMain& w) {
    onModal<TForm12>(
        [](TForm12& f) {
            f.SpeedButton1->click();
            f.Edit1->setText("dye");
            f.memo[0]->SetText("cphi{1} = 1.0e-3");
            f.memo[1]->SetText("Sphi{1} = 0.0");
            f.Button1->click();
        },
        "the scalar dialog");
    pick(w, "Run", "Define User Added Scalar ...");
    ASSERT_EQ(w.doc.uasCount(), 1);

    onModal<TForm8>(
        [](TForm8& f) {
            const char* texts[] = {"rho = 1.0", "mu = 0.02",     "lambda = 0.0",
                                   "H = T",     "epsilon = 1.0", "force{1} = 0.0\nforce{2} = 0.0",
                                   "S = 0.0",   "q = 0.0"};
            for (int i = 0; i < 8; ++i) f.memo[size_t(i)]->SetText(texts[i]);
            f.Button1->click();
        },
        "the property dialog");
    pick(w, "Run", "Define Property ...");

    onModal<TForm7>(
        [](TForm7& f) {
            while (f.bp.size() < 5) f.SpeedButton1->click();
            RBCPanel& walls = *f.bp[1];
            choose(walls.ComboBox1, 4); // free slip
            choose(walls.UCB[0], 2);    // no flux of dye
            RBCPanel& in = *f.bp[2];
            choose(in.ComboBox1, 2);
            in.normalVelocityEdit->setText("1.0");
            choose(in.UCB[0], 1);
            in.phi0Edits[0]->setText("1.0");
            RBCPanel& out = *f.bp[3];
            choose(out.ComboBox1, 3);
            choose(out.UCB[0], 2);
            RBCPanel& cylinder = *f.bp[4];
            choose(cylinder.ComboBox1, 1); // non slip
            choose(cylinder.UCB[0], 2);
            f.Button1->click();
        },
        "the boundary-condition dialog");
    pick(w, "Run", "Define Boundary Condition ...");
    ASSERT_EQ(w.doc.bcCount(), 5);

    onModal<TForm10>(
        [](TForm10& f) {
            f.LabeledEdit1->setText(QString::number(kStep));
            f.LabeledEdit2->setText(QString::number(kFirstEnd));
            if (!f.CheckBox5->isChecked()) f.CheckBox5->click();
            f.Edit1->setText("0.1");
            f.Button1->click();
        },
        "the control-data dialog");
    pick(w, "Run", "Set Control Data ...");
    EXPECT_EQ(w.doc.delt, kStep);
    EXPECT_EQ(w.doc.tend, kFirstEnd);
    EXPECT_TRUE(w.doc.modified);
}

// Execute from the Run menu; watches the monitor while the run goes and
// returns the distinct pictures of its values it showed.
std::set<std::string> execute(TTarvoMain& w) {
    pick(w, "Run", "Execute");
    std::set<std::string> shown;
    EXPECT_TRUE(w.RunShown());
    platform::WaitFor([&] {
        std::string values;
        for (QLabel* l : w.MonitorLabels)
            if (l) values += l->text().toStdString() + "|";
        shown.insert(values);
        return !w.run.InProgress();
    });
    QApplication::processEvents();
    return shown;
}

// The records' times of a field file and each record's u per cell, read by
// our reader.
std::vector<double> recordTimes(const std::string& folder, const std::string& name,
                                std::vector<std::vector<double>>* u = nullptr) {
    RResultModel model;
    EXPECT_EQ(model.ReadFigData(folder, name), figOK);
    std::vector<double> times;
    while (model.ReadOutData() == outOK) {
        times.push_back(model.resultTime);
        if (!u) continue;
        u->emplace_back();
        for (const RCellResult& c : model.resultCells) u->back().push_back(c.u);
    }
    return times;
}

// Export of every page: PostScript, animated GIF, Motion-JPEG AVI.
void exportPages(TQuillMainForm& f) {
    auto exportAs = [&f](int format, bool animation, const char* name) {
        onModal<TQuillExportForm>(
            [=](TQuillExportForm& d) {
                d.SetFormat(format);
                d.RadioButton2->click(); // all pages
                d.CheckBox1->setChecked(animation);
                d.Edit1->setText(name);
                if (format == TQuillExportForm::fmtAVI) {
                    d.LabeledEdit2->setText("400");
                    d.LabeledEdit3->setText("300");
                    onModal<QDialog>(
                        [](QDialog& c) {
                            ASSERT_EQ(c.windowTitle(), "Compressor");
                            c.findChild<QComboBox*>()->setCurrentIndex(1);
                            c.accept();
                        },
                        "the compressor choice");
                }
                d.Button1->click();
            },
            name);
        f.Export1->trigger();
    };
    exportAs(TQuillExportForm::fmtPostScript, false, "pages");
    exportAs(TQuillExportForm::fmtGIF, true, "pages");
    exportAs(TQuillExportForm::fmtAVI, false, "pages");
}

// Draws, defines, saves, meshes, runs, plots, exports, prints and writes the
// outputs in one window, as a new user does.
void WholeProgram::firstSession() {
    TTarvoMain w(nullptr, {});
    w.shellOpen = [this](const QUrl& url) {
        opened.push_back(url);
        return true;
    };
    w.resize(1100, 760);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    resizeCanvas(w, 640, 420);

    // 1. Draw and label.
    draw(w);
    if (HasFatalFailure()) return;
    // 2. Define.
    define(w);
    if (HasFatalFailure()) return;
    answerFileDialog(docPath, "Save As");
    pick(w, "File", "Save As ...");
    ASSERT_TRUE(fs::exists(docPath));
    EXPECT_FALSE(w.doc.modified);

    // 3. Mesh, then run.
    meshAndRun(w);
    if (HasFatalFailure()) return;
    // 4. The plot, its pages exported and printed.
    plotExportAndPrint(w);
    if (HasFatalFailure()) return;
    writeOutputs(w);
}

// Meshes through the generation dialog, checks the mesh, then runs.
void WholeProgram::meshAndRun(TTarvoMain& w) {
    std::vector<std::string> shownDialogs;
    const TEditorDialogRunner previous = SetEditorDialogRunner([&](QDialog& d) {
        shownDialogs.push_back(d.windowTitle().toStdString());
        return d.exec(); // it runs the generation and closes itself
    });
    w.ToolButton1->click();
    SetEditorDialogRunner(previous);
    EXPECT_EQ(shownDialogs, std::vector<std::string>{"Generate mesh"});
    ASSERT_EQ(w.doc.mesh->state, 2) << w.doc.delaunay->failMessage();
    QApplication::processEvents(); // the mesh view is painted
    cells = w.doc.mesh->cells.size();
    gridPoints = w.doc.mesh->gridPoints.size();
    EXPECT_GT(cells, 200u);
    EXPECT_EQ(w.StatusBar1.Text(2), std::to_string(gridPoints) + " Grids, " +
                                        std::to_string(cells) + " Triangles");
    // The cylinder is a round hole: no cell inside it, and the cells
    // cover the channel less the circle (its polygon of 16 sides).
    double area = 0;
    for (const auto& c : w.doc.mesh->cells) {
        const RGridPoint* g[3];
        for (int k = 0; k < 3; ++k) g[k] = &w.doc.mesh->gridPoints[size_t(c.vertex[k])];
        const double x = (g[0]->x + g[1]->x + g[2]->x) / 3, y = (g[0]->y + g[1]->y + g[2]->y) / 3;
        ASSERT_GT(std::hypot(x - 2, y - 1), 0.2) << "a cell inside the cylinder";
        area += 0.5 * std::abs((g[1]->x - g[0]->x) * (g[2]->y - g[0]->y) -
                               (g[2]->x - g[0]->x) * (g[1]->y - g[0]->y));
    }
    EXPECT_NEAR(area, 16 - 8 * 0.25 * 0.25 * std::sin(2 * M_PI / 16), 1e-6);
    const std::set<std::string> monitor = execute(w);
    EXPECT_GE(monitor.size(), 3u) << "the monitor showed its values change";
    const std::string log = w.Memo1->toPlainText().toStdString();
    EXPECT_NE(log.find("> Normal end"), std::string::npos) << log;
    EXPECT_EQ(log.find("FATAL"), std::string::npos) << log;
    ASSERT_TRUE(fs::exists(file("Channel.TVO")));
    ASSERT_TRUE(fs::exists(file("Channel.TVR")));
}

// The plot: definitions in the settings dialog, then the pages, exported
// and two of them printed.
void WholeProgram::plotExportAndPrint(TTarvoMain& w) {
    onModal<TForm17>(
        [](TForm17& f) {
            ASSERT_EQ(f.ComboBox1->count(), 2);
            f.ComboBox1->setCurrentIndex(0);
            f.ComboBox1Click();
            f.memo[size_t(f.currentItem)]->SetText("p # pressure\nphi{1} # dye");
            f.CheckBox2->setChecked(true); // velocity and pressure
            f.ComboBox1->setCurrentIndex(1);
            f.ComboBox1Click();
            f.memo[size_t(f.currentItem)]->SetText("p # pressure on the cylinder");
            if (!f.CheckBox1->isChecked()) f.CheckBox1->click(); // last step only
            f.Button1->click();
        },
        "the plot settings");
    pick(w, "Result", "Configure Graphic Plot ...");

    std::vector<std::string> titles;
    std::vector<int> colours;
    onModal<TQuillMainForm>(
        [&](TQuillMainForm& f) {
            f.resize(1000, 760);
            for (int i = 0; i < f.PageCount(); ++i) {
                titles.push_back(pageTitle(*f.Page(i)));
                f.PageControl1->setCurrentIndex(i);
                QApplication::processEvents();
                colours.push_back(colourCount(f.View(i)->paintBox->grab().toImage()));
            }
            // 5. Exports.
            exportPages(f);
            // Two pages printed; without a printer they go to a PDF file.
            onModal<TQuillPrintForm>(
                [](TQuillPrintForm& d) {
                    d.RadioButton3->click();
                    d.Edit1->setText("2");
                    d.Edit2->setText("3");
                    d.Button1->click();
                },
                "the print dialog");
            f.Print1->trigger();
            f.close();
        },
        "the plot window");
    // The print dialog asks for the PDF's name when there is no printer.
    answerFileDialog(file("printed.pdf"), "the PDF name");
    pick(w, "Result", "Show Graphic Plot");
    std::string all;
    for (const std::string& t : titles) all += t + " | ";
    ASSERT_EQ(titles.size(), 6u) << all;
    EXPECT_EQ(titles[0], "Channel.TVL");
    EXPECT_EQ(titles[1].rfind("flow field (time=", 0), 0u) << titles[1];
    EXPECT_EQ(titles[2].rfind("stream line (time=", 0), 0u) << titles[2];
    EXPECT_EQ(titles[3].rfind("pressure (time=", 0), 0u) << titles[3];
    EXPECT_EQ(titles[4].rfind("dye (time=", 0), 0u) << titles[4];
    EXPECT_EQ(titles[5], "pressure on the cylinder");
    for (size_t i = 1; i < colours.size(); ++i)
        EXPECT_GT(colours[i], 2) << "page " << i + 1 << " shows nothing";
}

// Text and Tecplot output of the field, then the plotting-program file;
// the document saved and the window closed.
void WholeProgram::writeOutputs(TTarvoMain& w) {
    auto output = [&](bool tecplot, const std::string& path) {
        onModal<TForm16>(
            [=](TForm16& d) {
                d.CheckBox2->setChecked(tecplot);
                d.CheckBox2Click();
                d.memo[size_t(d.currentItem)]->SetText("p # pressure\nphi{1} # dye");
                d.CheckBox1->setChecked(true); // last step only
                answerFileDialog(path, "the output file");
                onModal<TForm29>( // the completion window: open the file
                    [](TForm29& done) {
                        done.CheckBox1->setChecked(true);
                        done.Button1->click();
                    },
                    "the completion window");
                d.Button1->click();
                d.Button2->click();
            },
            "the output dialog");
        pick(w, "Result", "Output Text File ...");
    };
    output(false, file("field.txt"));
    output(true, file("field.dat"));
    // The plotting program is not installed here; the desktop is told
    // it is, and the file is handed to it.
    ResultViewerOf(w)->kurvoInstalled = [] { return true; };
    pick(w, "Result", "Kurvo ...");
    pick(w, "File", "Save");
    EXPECT_FALSE(w.doc.modified);
    w.close();
}

// The exported and printed pages, read back by readers that are not ours.
void WholeProgram::checkPageFiles() {
    // PostScript: Ghostscript renders six pages.
    {
        const fs::path out = file("gs");
        fs::create_directory(out);
        const Shell gs = shell("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=png16m -r24 -o " +
                               quoted((out / "p%d.png").string()) + " " + quoted(file("pages.PS")));
        EXPECT_EQ(gs.status, 0) << gs.out;
        int pages = 0;
        for (const auto& e : fs::directory_iterator(out)) {
            ++pages;
            EXPECT_GT(colourCount(QImage(QString::fromStdString(e.path().string()))), 1) << e.path();
        }
        EXPECT_EQ(pages, 6);
    }
    { // The animated GIF: six frames, as Qt reads them.
        QImageReader gif(QString::fromStdString(file("pages.GIF")));
        EXPECT_EQ(gif.imageCount(), 6);
        int frames = 0;
        for (QImage frame; gif.read(&frame);) ++frames;
        EXPECT_EQ(frames, 6);
    }
    { // The AVI: six Motion-JPEG frames of 400 x 300, as ffprobe counts them.
        const Shell probe = shell("ffprobe -v error -select_streams v:0 -count_frames -show_entries "
                                  "stream=codec_name,width,height,nb_read_frames -of "
                                  "default=noprint_wrappers=1 " + quoted(file("pages.AVI")));
        EXPECT_EQ(probe.status, 0) << probe.out;
        EXPECT_NE(probe.out.find("codec_name=mjpeg"), std::string::npos) << probe.out;
        EXPECT_NE(probe.out.find("width=400"), std::string::npos) << probe.out;
        EXPECT_NE(probe.out.find("height=300"), std::string::npos) << probe.out;
        EXPECT_NE(probe.out.find("nb_read_frames=6"), std::string::npos) << probe.out;
    }
    { // two pages printed
        const Shell info = shell("pdfinfo " + quoted(file("printed.pdf")));
        EXPECT_EQ(info.status, 0) << info.out;
        const size_t at = info.out.find("Pages:");
        ASSERT_NE(at, std::string::npos) << info.out;
        EXPECT_EQ(std::atoi(info.out.c_str() + at + 6), 2) << info.out;
    }
}

// The text, Tecplot and plotting-program files, read back by readers that
// are not ours.
void WholeProgram::checkOutputFiles() {
    { // Tecplot: meshio reads the mesh and the two fields of the last step.
        const Shell py = shell(
            "/usr/bin/python3 -c " +
            quoted("import sys, meshio\n"
                   "m = meshio.read(sys.argv[1], file_format='tecplot')\n"
                   "print(len(m.points), sum(len(c.data) for c in m.cells))\n"
                   "print(sorted(m.cell_data))\n"
                   "d = m.cell_data['dye'][0]\n"
                   "print(min(d) >= -1e-9, max(d) <= 1 + 1e-9)\n") +
            " " + quoted(file("field.dat")));
        EXPECT_EQ(py.status, 0) << py.out;
        // The generator's three outer corners are not in the files.
        EXPECT_EQ(py.out, std::to_string(gridPoints - 3) + " " + std::to_string(cells) +
                              "\n['dye', 'pressure']\nTrue True\n");
    }
    { // Text: a comma line per cell, its number and the two values, as
      // Python's csv reader takes them.
        const Shell py = shell(
            "/usr/bin/python3 -c " +
            quoted("import sys, csv\n"
                   "rows = []\n"
                   "for r in csv.reader(open(sys.argv[1], encoding='utf-8-sig')):\n"
                   "    try: rows.append([float(v) for v in r])\n"
                   "    except ValueError: pass\n"
                   "print(len(rows), all(len(r) == 3 for r in rows),\n"
                   "      sorted(int(r[0]) for r in rows) == list(range(len(rows))),\n"
                   "      all(-1e-9 <= r[2] <= 1 + 1e-9 for r in rows))\n") +
            " " + quoted(file("field.txt")));
        EXPECT_EQ(py.out, std::to_string(cells) + " True True True\n");
    }
    { // The plotting-program file: its check value is zlib's CRC-32 of the field file.
        const Shell py = shell(
            "/usr/bin/python3 -c " +
            quoted("import sys, csv, zlib\n"
                   "rows = list(csv.reader(open(sys.argv[1], encoding='utf-8-sig')))\n"
                   "fid = [r[1] for r in rows if r and r[0] == '$FILEID'][0]\n"
                   "v = sum((ord(c) - 32) * 94 ** i for i, c in enumerate(fid))\n"
                   "print(v == zlib.crc32(open(sys.argv[2], 'rb').read()))\n") +
            " " + quoted(file("Channel.Kurvo")) + " " + quoted(file("Channel.TVO")));
        EXPECT_EQ(py.out, "True\n");
        ASSERT_FALSE(opened.empty());
        EXPECT_EQ(opened.back().toLocalFile().toStdString(), file("Channel.Kurvo"));
    }
}

// 6. Reopens the document and continues the run from its restart file; the
// old records stand unchanged at the front and the new ones follow.
void WholeProgram::continueFromRestart() {
    const std::string firstField = slurp(file("Channel.TVO"));
    std::vector<std::vector<double>> uFirst;
    const std::vector<double> timesFirst = recordTimes(dir + "/", "Channel.TVO", &uFirst);
    {
        TTarvoMain w(nullptr, {QString::fromStdString(docPath)});
        ASSERT_EQ(w.startup, TStartup::startOK);
        w.show();
        EXPECT_EQ(w.doc.mesh->state, 2);
        EXPECT_EQ(w.doc.mesh->cells.size(), cells);
        ASSERT_EQ(w.doc.uasCount(), 1);
        EXPECT_EQ(w.doc.uas[0].name, "dye");
        EXPECT_EQ(w.doc.bcCount(), 5);
        EXPECT_EQ(w.doc.mesh->segments[4].label, "cylinder");
        ASSERT_EQ(w.doc.plotSettingText.size(), 2u);
        EXPECT_EQ(w.doc.plotSettingText[1],
                  std::vector<std::string>{"p # pressure on the cylinder"});

        onModal<TForm10>(
            [](TForm10& f) {
                if (!f.CheckBox2->isChecked()) f.CheckBox2->click(); // restart
                f.LabeledEdit2->setText(QString::number(kSecondEnd));
                f.Button1->click();
            },
            "the control-data dialog");
        pick(w, "Run", "Set Control Data ...");
        pick(w, "File", "Save");
        execute(w);
        const std::string log = w.Memo1->toPlainText().toStdString();
        EXPECT_NE(log.find("> Normal end"), std::string::npos) << log;
        w.close();
    }
    // The old records stand unchanged at the front; the new ones follow.
    const std::string field = slurp(file("Channel.TVO"));
    ASSERT_GT(field.size(), firstField.size());
    EXPECT_EQ(field.compare(0, firstField.size(), firstField), 0);
    times = recordTimes(dir + "/", "Channel.TVO", &uRestart);
    ASSERT_EQ(times.size(), timesFirst.size() + 2) << "records at 0.4 and 0.5";
    EXPECT_NEAR(times[times.size() - 2], 0.4, 1e-9);
    EXPECT_NEAR(times.back(), kSecondEnd, 1e-9);
}

// One run straight through to the same end: the continued run agrees.
void WholeProgram::compareWithOneRunThrough() {
    {
        RDocument doc;
        ASSERT_EQ(tarvo::LoadDocument(doc, dir + "/", "Channel.TVL"), tarvo::loadOK);
        doc.restart = 0;
        fs::create_directory(file("through"));
        ASSERT_EQ(tarvo::SaveDocument(doc, file("through") + "/", "Channel.TVL", 1010101), 0);
    }
    const Shell driver = shell(quoted(QCoreApplication::applicationDirPath().toStdString() +
                                      "/../tarvo-run") +
                               " " + quoted(file("through/Channel.TVL")));
    ASSERT_EQ(driver.status, 0) << driver.out;
    std::vector<std::vector<double>> uThrough;
    const std::vector<double> timesThrough = recordTimes(file("through") + "/", "Channel.TVO", &uThrough);
    ASSERT_EQ(timesThrough.size(), times.size());
    const std::vector<double>& a = uRestart.back();
    const std::vector<double>& b = uThrough.back();
    ASSERT_EQ(a.size(), b.size());
    double largest = 0, diff = 0;
    for (size_t c = 0; c < a.size(); ++c) {
        largest = std::max(largest, std::abs(b[c]));
        diff = std::max(diff, std::abs(a[c] - b[c]));
    }
    EXPECT_GT(largest, 0.5);
    // The restart file holds the state in text to 15 digits: the continued
    // run agrees with the one run through to about that.
    EXPECT_LT(diff, 1e-6 * largest) << "the continued run strays from the one run through";
}

TEST_F(WholeProgram, DrawDefineMeshRunLookExportReopenRestart) {
    // The window system asked for is the one in use (xcb under Xvfb).
    if (const char* platform = std::getenv("QT_QPA_PLATFORM")) {
        EXPECT_EQ(QGuiApplication::platformName().toStdString(), platform);
    }
    AnswerAll prompts; // every question a run or an export asks: Yes / OK
    // Printing goes to a PDF file the user names when no printer is set up;
    // a machine with printers prints nothing from here.
    if (!QPrinterInfo::availablePrinterNames().isEmpty()) {
        platform::SharedPrinter().setOutputFormat(QPrinter::PdfFormat);
        platform::SharedPrinter().setOutputFileName(QString());
    }
    firstSession();
    if (HasFatalFailure()) return;

    // ---- every file read back by a reader that is not ours
    checkPageFiles();
    if (HasFatalFailure()) return;
    checkOutputFiles();
    if (HasFatalFailure()) return;

    // 6. Reopen, continue from the restart file, compare with one run through.
    continueFromRestart();
    if (HasFatalFailure()) return;
    compareWithOneRunThrough();
}

} // namespace
