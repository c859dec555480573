// The main window's "Configure Graphic Plot ..." and "Kurvo ..." commands, the
// plot settings dialog (interval rules, OK, Cancel) and the plot styles
// dialog (levels, curves, the refusal on navigation).
#include "equation/ui/ExtraMemo.h"
#include "app/ui/TarvoMain.h"
#include "document/DocumentIO.h"
#include "platform/NumberFormat.h"
#include "platform/Prompt.h"
#include "results/KurvoFile.h"
#include "results/ui/PlotSettingsDialog.h"
#include "results/ui/PlotStylesDialog.h"
#include "tests/app/temp_home_support.h"
#include "tests/platform/temp_folder_support.h"

#include <QAction>
#include <QAbstractItemView>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QStyleOptionViewItem>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>

using platform::ScriptedPrompt;

namespace {

// Fixture that gives each test a fresh main window over a small document: one label, two plot
// settings and one field style with levels 1 and 0. The settings dialog (TForm17) works on its own
// copy, `edit`. The styles dialog (TForm27) writes into that copy, and the document changes when
// the settings dialog's OK is clicked. Tests therefore check the two stages separately.
class PlotDialogTest : public TempHomeTest {
protected:
    PlotDialogTest() : TempHomeTest("/tmp/tarvo-plot-dialogs") {}
    void SetUp() override {
        TempHomeTest::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone, so without this
        // check the window would be built in a home that is not ready.
        if (HasFatalFailure()) return;
        w = std::make_unique<TTarvoMain>();
        // Records each URL instead of starting a program. It reads shellAnswer at call time, so a
        // test can switch between success and refusal without installing the hook again.
        w->shellOpen = [this](const QUrl& url) {
            opened.push_back(url);
            return shellAnswer;
        };
        w->doc.docFolder = folder.path() + "/";
        w->doc.docFileName = "run.TVL";
        RLabeledSegment wall;
        wall.name = "wall";
        w->doc.labeledSegments = {wall};
        w->doc.labeledSegmentCount = 1;
        // The second name differs from the label "wall" in case on purpose: the dialog must still
        // match them, and OK then stores the label's spelling. Names and texts are paired by
        // index.
        w->doc.plotSettingName = {"Field Plot", "WALL"};
        w->doc.plotSettingText = {{"p"}, {"u#speed"}};
        w->doc.plotInterval = 0.5;
        w->doc.graphicPlotStyles.resize(1);
        w->doc.graphicPlotStyles[0].levels = {1, 0};
    }
    void TearDown() override {
        // The factory is reached through a static function and so is shared by all dialogs. A test
        // that replaces it would affect later tests if the saved one were not put back.
        TForm17::StyleDialogFactory() = saved;
        // The window goes before the base class tears down the home it was created in.
        w.reset();
        TempHomeTest::TearDown();
    }
    void write(const std::string& name, const std::string& bytes) {
        // Binary mode keeps "\r\n" exactly as given. The unnamed stream closes at the end of the
        // statement, so the bytes are on disk before the test goes on.
        std::ofstream(folder.file(name), std::ios::binary) << bytes;
    }
    TempFolder folder;
    std::unique_ptr<TTarvoMain> w;
    std::vector<QUrl> opened;
    bool shellAnswer = true;
    std::function<void(TForm17&)> saved = TForm17::StyleDialogFactory();
};

// Reads the text the user sees, while levelTexts reads the number kept under Qt::UserRole. A text
// that does not convert would show up here as 0.
std::vector<double> listValues(QListWidget* list) {
    std::vector<double> v;
    for (int i = 0; i < list->count(); ++i)
        v.push_back(list->item(i)->text().toDouble());
    return v;
}

// The levels a list holds, as the document writes them (15 digits).
std::vector<std::string> levelTexts(QListWidget* list) {
    std::vector<std::string> t;
    for (int i = 0; i < list->count(); ++i)
        t.push_back(platform::Format("%.14E", list->item(i)->data(Qt::UserRole).toDouble()));
    return t;
}

// The same format for levels held in a style, so a list, a style and a reloaded document can be
// compared while ignoring differences beyond the 15th digit.
std::vector<std::string> levelTexts(const std::vector<double>& levels) {
    std::vector<std::string> t;
    for (double v : levels)
        t.push_back(platform::Format("%.14E", v));
    return t;
}

} // namespace

// Runs the command three times in one folder: a normal run, a desktop that refuses, and an
// existing file with another creator. The recorded URLs and prompts add up over the runs.
TEST_F(PlotDialogTest, KurvoCommandWritesAndOpensThroughTheDesktop) {
    write("run.TVO", "abc");
    ScriptedPrompt prompt;
    w->Kurvo1->setEnabled(true); // offered only when the desktop knows the type
    w->Kurvo1->trigger();
    // Stops the test here if nothing was opened, as opened[0] would then index an empty vector.
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].toLocalFile().toStdString(), folder.file("run.Kurvo"));
    EXPECT_EQ(results::GetCreatorBlock(folder.file("run.Kurvo")), 0);
    EXPECT_TRUE(prompt.asked.empty());

    // Not registered: the desktop refuses.
    shellAnswer = false;
    // Answers are queued before the action that asks, because the question comes up inside
    // trigger().
    prompt.answer(platform::resOK);
    w->Kurvo1->trigger();
    EXPECT_EQ(prompt.texts(), (std::vector<std::string>{"Kurvo has NOT been installed."}));

    // A file that is not ours is left alone but still opened.
    shellAnswer = true;
    // Replaces the file written by the earlier runs with one whose creator block names something
    // else.
    write("run.Kurvo", "$CREATOR\r\nTARVO,x\r\n$END\r\n");
    prompt.answer(platform::resOK);
    w->Kurvo1->trigger();
    EXPECT_EQ(prompt.texts().back(), "Kurvo file NOT created");
    // One entry for each trigger. The refused run counts too, since the hook records the URL
    // before it returns its answer.
    EXPECT_EQ(opened.size(), 3u);
    EXPECT_EQ(readBytes(folder.file("run.Kurvo")), "$CREATOR\r\nTARVO,x\r\n$END\r\n");
    EXPECT_EQ(prompt.unexpected, 0);
}

TEST_F(PlotDialogTest, ConfigureCommandOpensTheSettingsDialog) {
    int shown = 0;
    // The window must come with a hook already installed. This is checked first because the next
    // line overwrites it with a counter that opens no dialog.
    ASSERT_TRUE(w->showPlotSettingsDialog);
    w->showPlotSettingsDialog = [&shown](TTarvoMain&) { ++shown; };
    // QAction::trigger() does nothing on a disabled action, so the command is enabled first.
    w->ConfigureGraphicPlot1->setEnabled(true);
    w->ConfigureGraphicPlot1->trigger();
    EXPECT_EQ(shown, 1);
}

// OK follows two inputs, the interval text and the "last step only" tick. Ticking sets the text
// aside, and unticking must judge it again although it has not been edited since.
TEST_F(PlotDialogTest, IntervalIsValidatedAgainWhenLastStepOnlyIsUnticked) {
    TForm17 d(*w, true);
    EXPECT_EQ(d.LabeledEdit1->text(), "0.5");
    EXPECT_TRUE(d.Button1->isEnabled());
    d.LabeledEdit1->setText("-1");
    EXPECT_FALSE(d.Button1->isEnabled());
    d.CheckBox1->setChecked(true);
    EXPECT_FALSE(d.LabeledEdit1->isEnabled());
    EXPECT_TRUE(d.Button1->isEnabled());
    d.CheckBox1->setChecked(false);
    EXPECT_FALSE(d.Button1->isEnabled());
    // Zero is the lowest accepted interval here, whereas -1 was refused above.
    d.LabeledEdit1->setText("0");
    EXPECT_TRUE(d.Button1->isEnabled());
    // An interval the document could not store back is refused too.
    d.LabeledEdit1->setText("1.7976931348623157e308");
    EXPECT_FALSE(d.Button1->isEnabled());
    d.LabeledEdit1->setText("1.79769313486231e308");
    EXPECT_TRUE(d.Button1->isEnabled());

    // Ticked, the box is disabled and what it holds is not refused: a text
    // that is not an interval keeps the stored one.
    d.LabeledEdit1->setText("-2");
    d.CheckBox1->setChecked(true);
    EXPECT_FALSE(d.LabeledEdit1->isEnabled());
    ScriptedPrompt prompt;
    d.Button1->click();
    EXPECT_TRUE(prompt.asked.empty());
    EXPECT_EQ(d.result(), QDialog::Accepted);
    // The text "-2" is not an interval, so the 0.5 from SetUp survives while the tick itself is
    // stored.
    EXPECT_EQ(w->doc.plotInterval, 0.5);
    EXPECT_EQ(w->doc.plotLastStepOnly, 1);
    EXPECT_TRUE(w->doc.modified);
}

// A definition line the pages cannot use is stored as typed; OK says which
// lines the pages will skip.
TEST_F(PlotDialogTest, OkStoresALineThePagesCannotUseAndSaysSo) {
    TForm17 d(*w, true);
    // The first line is usable and the second has "two" where a style number belongs. Both must be
    // stored, and the message must name the second one alone.
    d.memo[0]->SetText("p\np # pressure # two");
    ScriptedPrompt prompt;
    prompt.answer(platform::resOK);
    d.Button1->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(w->doc.plotSettingText[0], (RStringList{"p", "p # pressure # two"}));
    EXPECT_TRUE(w->doc.modified);
    EXPECT_EQ(prompt.texts(),
              (std::vector<std::string>{"These plot definitions are stored but not drawn:\n"
                                        "\"p # pressure # two\" of \"Field Plot\": the style "
                                        "number is not an integer"}));
    EXPECT_EQ(prompt.unexpected, 0);
}

// First a cancelled dialog whose style edit must vanish, then an accepted one whose definitions
// must arrive. The inner block destroys the first dialog before the second copies the document.
TEST_F(PlotDialogTest, OkKeepsDefinitionsAndCancelDiscardsStyleEdits) {
    {
        TForm17 d(*w, false);
        // The dialog is never shown, so isVisible() would be false in either case. isVisibleTo()
        // tells whether the box would appear with its parent.
        EXPECT_FALSE(d.CheckBox2->isVisibleTo(&d));
        ASSERT_EQ(d.ComboBox1->count(), 2);
        EXPECT_EQ(d.memo[1]->Text(), "u#speed"); // "WALL" is the label "wall"
        // Takes the place of opening the styles dialog and empties the working copy. Cancel must
        // then leave the document's single style alone.
        TForm17::StyleDialogFactory() = [](TForm17& f) { f.edit.graphicPlotStyles.clear(); };
        d.SpeedButton2->click();
        d.Button2->click();
    }
    EXPECT_EQ(w->doc.graphicPlotStyles.size(), 1u);
    EXPECT_FALSE(w->doc.modified);

    TForm17 d(*w, true);
    EXPECT_TRUE(d.CheckBox2->isVisibleTo(&d));
    d.ComboBox1->setCurrentIndex(1);
    // setCurrentIndex() does not send the signal Qt reserves for a choice made by the user, so the
    // handler is called directly.
    d.ComboBox1Click();
    d.memo[1]->SetText("v#vel\nT");
    d.Button1->click();
    // OK has replaced "WALL" by the spelling of the matching label.
    EXPECT_EQ(w->doc.plotSettingName, (std::vector<std::string>{"Field Plot", "wall"}));
    EXPECT_EQ(w->doc.plotSettingText[1], (RStringList{"v#vel", "T"}));
    EXPECT_EQ(w->doc.plotSettingText[0], RStringList{"p"});
    EXPECT_TRUE(w->doc.modified);
    EXPECT_EQ(w->StatusBar1.Text(0), "Changed");
}

// Walks through the styles dialog in one sequence, so each step depends on the page left by the
// one before. Page 0 is the flow-field page, and page n edits graphicPlotStyles[n - 1].
TEST_F(PlotDialogTest, StylesDialogLevelsCurvesAndRefusal) {
    TForm17 settings(*w, true);
    TForm27 d(settings);
    EXPECT_FALSE(d.SpeedButton2->isEnabled());
    EXPECT_TRUE(d.SpeedButton4->isEnabled());
    d.SpeedButton4->click(); // style 1, a field plot
    EXPECT_EQ(d.styleIndex, 1);
    EXPECT_EQ(listValues(d.fieldLevels.list), (std::vector<double>{1, 0}));
    d.fieldLevels.autoBox->setChecked(false);
    d.fieldLevels.division->setText("4");
    // A maximum below the minimum keeps Add disabled. Correcting the minimum alone is enough to
    // enable it.
    d.fieldLevels.maxEdit->setText("1");
    d.fieldLevels.minEdit->setText("2");
    EXPECT_FALSE(d.fieldLevels.add->isEnabled());
    d.fieldLevels.minEdit->setText("0");
    ASSERT_TRUE(d.fieldLevels.add->isEnabled());
    d.fieldLevels.add->click();
    // The step is (1 - 0) / 4 = 0.25. The ends 1 and 0 were already listed and are not doubled, so
    // there are five levels and not seven.
    EXPECT_EQ(listValues(d.fieldLevels.list), (std::vector<double>{1, 0.75, 0.5, 0.25, 0}));
    EXPECT_TRUE(d.fieldLevels.maxEdit->text().isEmpty());
    d.fieldLevels.division->setText("");
    EXPECT_FALSE(d.fieldLevels.minEdit->isEnabled());
    EXPECT_FALSE(d.fieldLevels.add->isEnabled());

    // "None" paint and no contour lines: the paint becomes colour bands.
    d.CheckBox3->setChecked(true);
    d.RadioButton7->setChecked(true);
    d.CheckBox3->setChecked(false);
    EXPECT_TRUE(d.RadioButton5->isChecked());

    // New stores style 1 and adds the default style.
    d.SpeedButton1->click();
    EXPECT_EQ(d.styleIndex, 2);
    ASSERT_EQ(settings.edit.graphicPlotStyles.size(), 2u);
    EXPECT_EQ(settings.edit.graphicPlotStyles[0].levels.size(), 5u);
    // The paint chosen by the fallback to RadioButton5 above, now stored in the style.
    EXPECT_EQ(settings.edit.graphicPlotStyles[0].paintStyle, -2);

    // Segment plot: curves and the refusal of a value that does not convert.
    d.RadioButton2->click();
    // The kind is written to the working copy as soon as the button is clicked, without leaving
    // the page.
    ASSERT_EQ(settings.edit.graphicPlotStyles[1].kind, 1);
    // Taken from the style at run time, so the checks below hold whatever number of curves a new
    // segment style starts with.
    const size_t curves = settings.edit.graphicPlotStyles[1].curves.size();
    ASSERT_GE(curves, 1u);
    d.SpeedButton11->click();
    EXPECT_EQ(d.ComboBox1->count(), static_cast<int>(curves) + 1);
    EXPECT_EQ(d.ComboBox1->currentText().toStdString(), "Curve " + std::to_string(curves + 1));
    EXPECT_TRUE(d.SpeedButton12->isEnabled());
    d.SpeedButton12->click();
    EXPECT_EQ(d.ComboBox1->count(), static_cast<int>(curves));
    EXPECT_EQ(d.ComboBox1->itemText(d.ComboBox1->count() - 1).toStdString(),
              "Curve " + std::to_string(curves));

    d.xAxis.fixed->setChecked(true);
    // The text is judged when the page is left: going back asks once and stays on style 2.
    d.xAxis.edits[0]->setText("abc");
    ScriptedPrompt prompt;
    prompt.answer(platform::resOK);
    d.SpeedButton3->click();
    EXPECT_EQ(prompt.texts(), (std::vector<std::string>{"Invalid value in current style"}));
    EXPECT_EQ(d.styleIndex, 2);

    // Delete style 1: the former style 2 moves down.
    d.xAxis.edits[0]->setText("0");
    d.SpeedButton3->click();
    EXPECT_EQ(d.styleIndex, 1);
    d.SpeedButton2->click();
    ASSERT_EQ(settings.edit.graphicPlotStyles.size(), 1u);
    // Style 1 was a field plot of kind 0, so kind 1 shows that the right one was deleted.
    EXPECT_EQ(settings.edit.graphicPlotStyles[0].kind, 1);

    // Unlike the axis text above, these two do not hold the dialog open: OK ends with a maximum
    // velocity of 0 and a ratio of 1.0.
    d.LabeledEdit21->setText("-3");
    d.LabeledEdit1->setText("x");
    d.Button1->click();
    EXPECT_EQ(settings.edit.flowFieldStyle.maxVelocity, 0);
    EXPECT_EQ(settings.edit.flowFieldStyle.arrowLengthRatio, 1.0);
    // Nothing reaches the document before the settings dialog's OK.
    EXPECT_EQ(w->doc.graphicPlotStyles.size(), 1u);
    EXPECT_EQ(w->doc.graphicPlotStyles[0].kind, 0);
}

// The curve lists show what a dash or a marker looks like. A dash item's
// middle row has drawn and blank runs in its pattern's ratio at 1.5 pixels
// per unit (the dash table of the plot writers, transcribed here); a marker
// item has ink inside its square and nowhere else.
TEST_F(PlotDialogTest, StylesDialogDrawsDashesAndMarkersWithCaptions) {
    TForm17 settings(*w, true);
    TForm27 d(settings);
    std::vector<std::string> captions;
    for (const QLabel* label : d.findChildren<QLabel*>())
        captions.push_back(label->text().toStdString());
    for (const char* caption : {"Style", "Marker", "Label position"})
        EXPECT_NE(std::find(captions.begin(), captions.end(), caption), captions.end()) << caption;

    const QRect item(0, 0, 160, 20);
    // Calls the delegate directly on a white image, so the drawing can be checked pixel by pixel
    // without showing a window. The enabled flag selects the state the delegate gets to see.
    auto render = [&item](QComboBox* box, int row, bool enabled) {
        QImage image(item.size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        QStyleOptionViewItem option;
        option.rect = item;
        option.palette.setColor(QPalette::Base, Qt::white);
        option.state = enabled ? QStyle::State_Enabled : QStyle::State_None;
        box->itemDelegate()->paint(&painter, option, box->model()->index(row, 0));
        return image;
    };
    // Each row lists the ends of successive pieces, drawn and blank in turn from a drawn one, and
    // its last entry is the period. {7, 14} is 7 units drawn and 7 blank. With an odd count, as in
    // {17, 18, 19, 20, 40}, the last piece is drawn too and joins the first of the next period.
    // List item k uses row k - 1, and item 0 is the solid line.
    const std::vector<std::vector<double>> patterns = {
        {7, 14}, {14, 16, 18, 20}, {10, 12, 14, 16, 18, 20}, {3, 4}, {1, 2},
        {17, 18, 19, 20, 40}, {15, 16, 17, 18, 19, 20, 40}, {1, 4}};
    // Drawn at position u (pattern units from the line's start)?
    auto drawn = [&patterns](int k, double u) {
        const std::vector<double>& b = patterns[static_cast<size_t>(k - 1)];
        // For {7, 14}, u = 10 lies in piece 1 and is blank, while u = 15 wraps to 1 and is drawn.
        // A slightly negative u, as used for the left neighbour of the first pixel, stays below
        // the first end and counts as drawn.
        u = std::fmod(u, b.back());
        size_t piece = 0;
        while (piece < b.size() && u >= b[piece])
            ++piece;
        return piece % 2 == 0;
    };
    // With a 160 by 20 item the line lies on row 10 and runs from x = 3 to x = 156.
    const int y = item.height() / 2, x0 = 3, x1 = item.width() - 4;
    ASSERT_EQ(d.ComboBox2->count(), 9);
    for (int k = 0; k <= 8; ++k) {
        SCOPED_TRACE(k);
        const QImage image = render(d.ComboBox2, k, true);
        int ink = 0, blank = 0, wrong = 0;
        for (int x = x0; x <= x1; ++x) {
            // The match is exact, so a grey pixel from smoothing would count as blank.
            const bool black = image.pixel(x, y) == qRgb(0, 0, 0);
            black ? ++ink : ++blank;
            if (k == 0) {
                wrong += !black;
                continue;
            }
            // Pixels within one of a piece's end may go either way.
            const double u = (x - x0 + 0.5) / 1.5;
            const bool want = drawn(k, u);
            if (drawn(k, u - 1 / 1.5) != want || drawn(k, u + 1 / 1.5) != want) continue;
            wrong += black != want;
        }
        EXPECT_EQ(wrong, 0);
        // These counts matter most for {1, 2}: its runs are 1.5 pixels wide, so nearly every pixel
        // has a differing neighbour and is skipped above.
        EXPECT_GT(ink, 0);
        if (k > 0) {
            EXPECT_GT(blank, 0);
        }
        // Nothing outside the line's row and span.
        for (int yy = 0; yy < item.height(); ++yy)
            for (int x = 0; x < item.width(); ++x)
                if ((yy != y || x < x0 || x > x1) && image.pixel(x, yy) != qRgb(255, 255, 255))
                    ADD_FAILURE() << "ink at " << x << "," << yy;
    }
    // A disabled list draws in silver.
    const QImage silver = render(d.ComboBox2, 1, false);
    // The first pixel of the line belongs to a dash in every pattern, so it must carry the pen
    // colour.
    EXPECT_EQ(silver.pixel(x0, y), qRgb(192, 192, 192));

    ASSERT_EQ(d.ComboBox3->count(), 9);
    EXPECT_EQ(d.ComboBox3->itemText(0), "None");
    // For a height of 20 the size is 16 and the bottom row 17, so the square spans x = 3 to 19 and
    // y = 1 to 17.
    const int size = item.height() - 4, bottom = item.height() - 1 - 2;
    for (int k = 1; k <= 8; ++k) {
        SCOPED_TRACE(k);
        const QImage image = render(d.ComboBox3, k, true);
        int inside = 0, outside = 0;
        for (int yy = 0; yy < item.height(); ++yy)
            for (int x = 0; x < item.width(); ++x) {
                if (image.pixel(x, yy) == qRgb(255, 255, 255)) continue;
                const bool in = x >= 3 && x <= 3 + size && yy >= bottom - size && yy <= bottom;
                in ? ++inside : ++outside;
            }
        EXPECT_GT(inside, size);
        EXPECT_EQ(outside, 0);
    }
    // The plus (marker 2) crosses its square's middle.
    const QImage plus = render(d.ComboBox3, 2, true);
    EXPECT_NE(plus.pixel(3 + size / 2, bottom - size / 2), qRgb(255, 255, 255));
    // This is pixel (6, 14), between the arms of a plus. A filled square or a diagonal cross would
    // have ink there.
    EXPECT_EQ(plus.pixel(3 + size / 5, bottom - size / 5), qRgb(255, 255, 255));
}

// Levels over ranges wider than the largest double: Add refuses an end the
// document could not store, and lists the levels of a storable range as
// numbers that Save writes and Open reads back.
TEST_F(PlotDialogTest, StylesDialogWideLevelRangesSaveAndOpenAgain) {
    TForm17 settings(*w, true);
    {
        TForm27 d(settings);
        using Group = TForm27::LevelGroup;
        // Fills a group in an order a user could follow, since the minimum field is disabled while
        // the division is empty.
        auto type = [](Group& g, const char* max, const char* min, const char* division) {
            g.autoBox->setChecked(false);
            g.division->setText(division);
            g.maxEdit->setText(max);
            g.minEdit->setText(min);
        };
        type(d.flowLevels, "1.7976931348623157e308", "0", "2");
        EXPECT_FALSE(d.flowLevels.add->isEnabled());
        type(d.flowLevels, "1", "-1.7976931348623157e308", "2");
        EXPECT_FALSE(d.flowLevels.add->isEnabled());
        type(d.flowLevels, "1.79769313486231e308", "0", "2");
        ASSERT_TRUE(d.flowLevels.add->isEnabled());
        d.flowLevels.add->click();
        // Half the largest value is 8.98846567431155E307 to 15 digits.
        const std::vector<std::string> flow = {"1.79769313486231E+308", "8.98846567431155E+307",
                                               "0.00000000000000E+00"};
        EXPECT_EQ(levelTexts(d.flowLevels.list), flow);

        // The range is 2e308, so maximum minus minimum would overflow to infinity, although the
        // step, 5e307, is an ordinary number. The middle level must also be exactly zero, because
        // any rounding residue would show in the text.
        type(d.streamLevels, "1e308", "-1e308", "4");
        ASSERT_TRUE(d.streamLevels.add->isEnabled());
        d.streamLevels.add->click();
        const std::vector<std::string> stream = {"1.00000000000000E+308", "5.00000000000000E+307",
                                                 "0.00000000000000E+00", "-5.00000000000000E+307",
                                                 "-1.00000000000000E+308"};
        EXPECT_EQ(levelTexts(d.streamLevels.list), stream);
        for (QListWidget* list : {d.flowLevels.list, d.streamLevels.list})
            for (int i = 0; i < list->count(); ++i) {
                const double v = list->item(i)->data(Qt::UserRole).toDouble();
                EXPECT_TRUE(platform::ReadsBackAsReal(v)) << v;
                EXPECT_NE(list->item(i)->text(), "INF");
                // Strictly falling order also rules out a level listed twice.
                if (i > 0) {
                    EXPECT_LT(v, list->item(i - 1)->data(Qt::UserRole).toDouble());
                }
            }

        // A user field style: the same range in three.
        d.SpeedButton4->click();
        ASSERT_EQ(d.styleIndex, 1);
        // The step is 2e308 / 3, which puts the inner levels at plus and minus 3.33e307, on either
        // side of the existing 1 and 0.
        type(d.fieldLevels, "1e308", "-1e308", "3");
        ASSERT_TRUE(d.fieldLevels.add->isEnabled());
        d.fieldLevels.add->click();
        // Among the style's own levels 1 and 0.
        EXPECT_EQ(levelTexts(d.fieldLevels.list),
                  (std::vector<std::string>{"1.00000000000000E+308", "3.33333333333333E+307",
                                            "1.00000000000000E+00", "0.00000000000000E+00",
                                            "-3.33333333333333E+307", "-1.00000000000000E+308"}));
        d.Button1->click();
        ASSERT_EQ(d.result(), QDialog::Accepted);
        EXPECT_EQ(levelTexts(settings.edit.flowFieldStyle.levels), flow);
        EXPECT_EQ(levelTexts(settings.edit.streamLineStyle.levels), stream);
    }
    settings.Button1->click();
    ASSERT_EQ(w->doc.flowFieldStyle.levels.size(), 3u);

    ScriptedPrompt prompt;
    ASSERT_EQ(w->savefile(folder.path() + "/", "run.TVL"), tarvo::saveOK)
        << w->saveFailureText(folder.path() + "/", "run.TVL");
    EXPECT_TRUE(prompt.asked.empty());
    RDocument back;
    ASSERT_EQ(tarvo::LoadDocument(back, folder.path() + "/", "run.TVL"), tarvo::loadOK);
    // Compared as 15-digit texts, because a level such as a third of 1e308 has more digits in
    // memory than the file keeps.
    EXPECT_EQ(levelTexts(back.flowFieldStyle.levels), levelTexts(w->doc.flowFieldStyle.levels));
    EXPECT_EQ(levelTexts(back.streamLineStyle.levels), levelTexts(w->doc.streamLineStyle.levels));
    ASSERT_EQ(back.graphicPlotStyles.size(), 1u);
    EXPECT_EQ(levelTexts(back.graphicPlotStyles[0].levels),
              levelTexts(w->doc.graphicPlotStyles[0].levels));
    EXPECT_EQ(back.flowFieldStyle.autoLevel, 0);
    EXPECT_EQ(back.streamLineStyle.autoLevel, 0);
}

// "Arrow length ratio" and "Max velocity" that the document could not store
// back keep the flow-field page and the dialog open; the largest that store
// are taken and saved.
TEST_F(PlotDialogTest, StylesDialogRefusesFlowFieldNumbersThatCannotBeStored) {
    TForm17 settings(*w, true);
    // Remembered so that a refused OK can be shown to leave the working copy as it was.
    const double ratio = settings.edit.flowFieldStyle.arrowLengthRatio;
    {
        TForm27 d(settings);
        ScriptedPrompt prompt;
        d.LabeledEdit1->setText("1.7976931348623157e308");
        prompt.answer(platform::resOK);
        d.Button1->click();
        EXPECT_EQ(prompt.texts(), (std::vector<std::string>{"Invalid value in current style"}));
        EXPECT_NE(d.result(), QDialog::Accepted);
        EXPECT_EQ(settings.edit.flowFieldStyle.arrowLengthRatio, ratio);
        // Nor is the page left with it.
        prompt.answer(platform::resOK);
        d.SpeedButton4->click();
        EXPECT_EQ(d.styleIndex, 0);
        prompt.answer(platform::resOK);
        // New has to store the current page first, so a refusal must also keep it from adding a
        // style.
        d.SpeedButton1->click();
        EXPECT_EQ(d.styleIndex, 0);
        EXPECT_EQ(settings.edit.graphicPlotStyles.size(), 1u);
        // One message for each attempt to leave: OK, next style and New.
        EXPECT_EQ(prompt.texts().size(), 3u);

        // The negative limit is refused as well. The velocity is valid here, so the ratio alone
        // causes the refusal; the next attempt swaps the roles.
        d.LabeledEdit1->setText("-1.7976931348623157e308");
        d.LabeledEdit21->setText("2");
        prompt.answer(platform::resOK);
        d.Button1->click();
        EXPECT_NE(d.result(), QDialog::Accepted);

        d.LabeledEdit1->setText("1.79769313486231e308");
        d.LabeledEdit21->setText("1.7976931348623157e308");
        prompt.answer(platform::resOK);
        d.Button1->click();
        EXPECT_NE(d.result(), QDialog::Accepted);
        // Still the starting value: the "2" typed for the refused OK was not stored either.
        EXPECT_EQ(settings.edit.flowFieldStyle.maxVelocity, 0);
        EXPECT_EQ(prompt.texts().size(), 5u);

        d.LabeledEdit21->setText("1.79769313486231e308");
        d.Button1->click();
        EXPECT_EQ(d.result(), QDialog::Accepted);
        // The count has not moved, so the accepted OK asked nothing.
        EXPECT_EQ(prompt.texts().size(), 5u);
        EXPECT_EQ(prompt.unexpected, 0);
    }
    EXPECT_EQ(settings.edit.flowFieldStyle.arrowLengthRatio, 1.79769313486231e308);
    EXPECT_EQ(settings.edit.flowFieldStyle.maxVelocity, 1.79769313486231e308);
    settings.Button1->click();

    ScriptedPrompt prompt;
    ASSERT_EQ(w->savefile(folder.path() + "/", "run.TVL"), tarvo::saveOK)
        << w->saveFailureText(folder.path() + "/", "run.TVL");
    RDocument back;
    ASSERT_EQ(tarvo::LoadDocument(back, folder.path() + "/", "run.TVL"), tarvo::loadOK);
    // Exact comparison works here because the number has just 15 digits, so the file's text
    // converts to the same double.
    EXPECT_EQ(back.flowFieldStyle.arrowLengthRatio, 1.79769313486231e308);
    EXPECT_EQ(back.flowFieldStyle.maxVelocity, 1.79769313486231e308);
    EXPECT_TRUE(prompt.asked.empty());
}

// A segment style's axis number that the document could not store back keeps
// the page, as a text that does not convert does.
TEST_F(PlotDialogTest, StylesDialogRefusesAxisNumbersThatCannotBeStored) {
    TForm17 settings(*w, true);
    TForm27 d(settings);
    d.SpeedButton4->click();
    d.RadioButton2->click();
    ASSERT_EQ(settings.edit.graphicPlotStyles[0].kind, 1);
    d.yAxis.fixed->setChecked(true);
    // This field holds the axis interval, as the check on yInterval below shows. It converts to a
    // finite number, so the refusal comes from the 15-digit limit and not from the conversion.
    d.yAxis.edits[1]->setText("1.7976931348623157e308");
    ScriptedPrompt prompt;
    prompt.answer(platform::resOK);
    d.SpeedButton3->click();
    EXPECT_EQ(prompt.texts(), (std::vector<std::string>{"Invalid value in current style"}));
    EXPECT_EQ(d.styleIndex, 1);
    d.yAxis.edits[1]->setText("1.79769313486231e308");
    d.SpeedButton3->click();
    // With the number corrected, the same button leaves the page and the queued answer is not
    // needed again.
    EXPECT_EQ(d.styleIndex, 0);
    EXPECT_EQ(settings.edit.graphicPlotStyles[0].yInterval, 1.79769313486231e308);
    EXPECT_EQ(prompt.unexpected, 0);
}
