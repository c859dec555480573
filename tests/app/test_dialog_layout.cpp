// The shell's and the editor's dialogs at the normal font size and at one and
// a half times it: each is shown and grabbed offscreen, and every caption
// (labels, buttons, group titles) must have the room its text needs and lie
// inside its dialog; every title the program sets, the dialogs' and the
// message boxes', must have the room a window manager's title bar needs.
// Also the description window's wrapping and About's picture.
#include "document/DocumentIO.h"
#include "app/ui/AboutDialog.h"
#include "conditions/ui/ControlDataDialog.h"
#include "conditions/ui/InitialConditionDialog.h"
#include "app/ui/DescriptionDialog.h"
#include "app/ui/DocumentBrowser.h"
#include "equation/ui/ExtraMemo.h"
#include "app/ui/PreferenceDialog.h"
#include "app/ui/ReleaseNoteDialog.h"
#include "app/ui/UpdateCheckDialog.h"
#include "mesh/ui/AdjustMeshSizeDialog.h"
#include "app/ui/TarvoMain.h"
#include "editor/ui/DivideDialog.h"
#include "editor/ui/MoveCopyDialog.h"
#include "editor/ui/PointDialog.h"
#include "editor/ui/RoundCornerDialog.h"
#include "editor/ui/SegmentDialog.h"
#include "platform/ui/QtPrompt.h"
#include "platform/Prompt.h"
#include "tests/app/temp_home_support.h"
#include "tests/app/run_examples_support.h"
#include "tests/platform/temp_folder_support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QCheckBox>
#include <QStackedWidget>
#include <QTimer>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QComboBox>
#include <QTabWidget>
#include <QToolButton>
#include <QTextBlock>
#include <QTextDocumentFragment>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <string>

namespace {

// The application font scaled for the length of a test.
class FontScale {
public:
    // Keeps the current font in base_ and sets a scaled copy for the application. A QFont has its
    // size either in points or in pixels, and the other one reads as -1, hence the two branches.
    // At scale 1.5, 9 points become 13.5, and 13 pixels become 19.5, rounded to 20 by the added
    // half.
    explicit FontScale(double scale) : base_(QApplication::font()) {
        QFont scaled = base_;
        if (base_.pointSizeF() > 0)
            scaled.setPointSizeF(base_.pointSizeF() * scale);
        else
            scaled.setPixelSize(int(base_.pixelSize() * scale + 0.5));
        QApplication::setFont(scaled);
    }
    // Puts the unscaled font back however the test ends, also after a failed ASSERT, so the next
    // test does not scale an already scaled font.
    ~FontScale() { QApplication::setFont(base_); }

private:
    QFont base_;
};

// Gives the text that checkCaptions measures, or an empty string for a widget it should skip.
QString captionOf(QWidget* w) {
    if (auto* label = qobject_cast<QLabel*>(w)) {
        // A wrapping label may break its text anywhere between words, so the width of its unbroken
        // text says nothing about the room it needs.
        if (label->wordWrap()) return {};
        // Markup is not drawn, so a rich label is measured by its plain text. An AutoText label
        // counts as rich under the same test that Qt applies when it draws it.
        const bool rich = label->textFormat() == Qt::RichText ||
                          (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
        return rich ? QTextDocumentFragment::fromHtml(label->text()).toPlainText() : label->text();
    }
    // QAbstractButton covers push buttons, tool buttons, check boxes and radio buttons alike.
    if (auto* button = qobject_cast<QAbstractButton*>(w)) return button->text();
    if (auto* group = qobject_cast<QGroupBox*>(w)) return group->title();
    return {};
}

// Shows the dialog, lets its layout settle, grabs it and checks every
// visible caption. Returns the number of captions checked.
int checkCaptions(QDialog& dialog, const std::string& name) {
    // Showing a dialog posts events whose handling can post further ones, such as layout requests,
    // so several passes are made. Then the layout is forced and its events are handled before
    // anything is measured.
    dialog.show();
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    if (dialog.layout()) dialog.layout()->activate();
    QApplication::processEvents();
    const QPixmap picture = dialog.grab();
    EXPECT_FALSE(picture.isNull()) << name;
    // grab() multiplies the picture's size by the device pixel ratio, so this equality holds at a
    // ratio of 1.
    EXPECT_EQ(picture.size(), dialog.size()) << name;

    // Callers compare this count with a minimum; without it a dialog whose captions were not found
    // at all would pass.
    int checked = 0;
    for (QWidget* w : dialog.findChildren<QWidget*>()) {
        // Tests visibility within the dialog, so controls on a hidden tab page are left out.
        // Callers must switch pages and call again to cover them.
        if (!w->isVisibleTo(&dialog)) continue;
        const QString text = captionOf(w);
        if (text.trimmed().isEmpty()) continue;
        ++checked;
        const std::string what = name + ": \"" + text.toStdString() + "\"";
        // The text's own width, then what the control needs around it.
        int widest = 0;
        // A text of several lines needs the room of its longest line: "ab" above "abcd" needs the
        // width of "abcd". The widget's own font is used, since a control may have a font other
        // than the application's.
        for (const QString& line : text.split(QLatin1Char('\n')))
            widest = std::max(widest, w->fontMetrics().horizontalAdvance(line));
        // The title of a group box is drawn along its frame, outside the area left for its
        // contents, so the box's full width is what counts.
        if (qobject_cast<QGroupBox*>(w)) {
            EXPECT_GE(w->width(), widest) << what;
        } else {
            // The text must fit the contents area, and the control as a whole must reach its size
            // hint, which also counts parts such as a button's frame or a check box's indicator.
            EXPECT_GE(w->contentsRect().width(), widest) << what;
            EXPECT_GE(w->width(), w->sizeHint().width()) << what;
            EXPECT_GE(w->height(), w->sizeHint().height()) << what;
        }
        // Not cut by the dialog's edge either.
        const QRect inDialog(w->mapTo(&dialog, QPoint(0, 0)), w->size());
        // mapTo() gives the position in the dialog's coordinates however deeply the control is
        // nested, so the whole rectangle can be tested against the dialog's.
        EXPECT_TRUE(dialog.rect().contains(inDialog)) << what;
    }
    return checked;
}

// The width a window needs for its whole title under a window manager: the
// title in a bold font of the application's size, beside the window's icon
// and three title-bar buttons, each at least a line of that font wide.
int titleNeeds(const QString& title) {
    QFont bold = QApplication::font();
    bold.setBold(true);
    const QFontMetrics fm(bold);
    // The icon and the three buttons make the four line heights. A title 100 pixels wide in a font
    // 20 pixels high needs 100 + 4 * 20 = 180 pixels, and an empty title still needs 80.
    return fm.horizontalAdvance(title) + 4 * fm.height();
}

// Reads the window's present width, so it is called after checkCaptions has shown the dialog and
// let its layout settle.
void checkTitle(const QWidget& window, const std::string& name) {
    EXPECT_GE(window.width(), titleNeeds(window.windowTitle()))
        << name << ": title \"" << window.windowTitle().toStdString() << "\"";
}

// The parameter is the font scale. Each TEST_P runs once for every value in the suite at the end,
// and makes its FontScale before any window, so that the windows are built and laid out with the
// scaled font.
class DialogLayout : public TempHomeTest, public ::testing::WithParamInterface<double> {
protected:
    DialogLayout() : TempHomeTest("/tmp/tarvo-layout") {}
};

TEST_P(DialogLayout, AboutFitsItsTextsBesideThePicture) {
    FontScale scale(GetParam());
    TForm20 about(nullptr);
    EXPECT_GE(checkCaptions(about, "About"), 5);
    checkTitle(about, "About");
    EXPECT_TRUE(about.Image1->isVisible());
    EXPECT_FALSE(about.Image1->pixmap().isNull());
    EXPECT_GE(about.Label1->x(), about.Image1->x() + about.Image1->width());
}

TEST_P(DialogLayout, DescriptionWrapsItsLines) {
    FontScale scale(GetParam());
    RDocument doc;
    // The first line starts with 60 letters without a break and goes on with ordinary words, so it
    // tries wrapping both inside a long run and between words.
    doc.fileDescription = {std::string(60, 'x') + " " +
                               "a long line of description that goes on well past the width "
                               "of the window it is shown in, so that it must wrap",
                           "second line"};
    int accepted = 0;
    TForm21 form(nullptr, doc, accepted);
    EXPECT_GE(checkCaptions(form, "Description"), 2);
    checkTitle(form, "Description");
    ASSERT_NE(form.memo, nullptr);
    EXPECT_EQ(form.memo->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    // A block is one line of the description as stored, and its layout counts the lines it is
    // drawn on. More than one means that it wrapped.
    const QTextBlock first = form.memo->document()->firstBlock();
    ASSERT_NE(first.layout(), nullptr);
    EXPECT_GT(first.layout()->lineCount(), 1);
    // A maximum of 0 leaves nothing to scroll sideways, so no drawn line is wider than the editor.
    EXPECT_EQ(form.memo->horizontalScrollBar()->maximum(), 0);
    // The editor fills the top, the buttons stay below it.
    EXPECT_LE(form.memo->geometry().bottom(), form.Button1->geometry().top());
    EXPECT_GE(form.width(), 424);
    form.Button2->click();
}

TEST_P(DialogLayout, UpdateCheckSaysItsResultInsideTheWindow) {
    FontScale scale(GetParam());
    platform::ScriptedPrompt prompts;
    TForm23 form(nullptr);
    form.siteAddress.clear(); // nothing to reach: "Sorry, try later"
    bool finished = false;
    // Connected before the form is shown, so a check that ends at once is not missed.
    QObject::connect(&form, &TForm23::checkFinished, [&finished] { finished = true; });
    form.show();
    // Handles events until the signal comes, but gives up after 200 rounds of about 10 ms at most,
    // so a check that never ends fails the ASSERT instead of hanging the test.
    for (int i = 0; i < 200 && !finished; ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_TRUE(finished);
    EXPECT_TRUE(prompts.asked.empty()) << "no message box over the window";
    EXPECT_EQ(form.Label1->text().toStdString(), "Sorry, try later");
    checkCaptions(form, "Check update (trouble)");
    // The longest texts the window shows.
    form.Label1->setText("Version 1.1.1(01) is the Latest.");
    // The texts are set by hand, without a real check. The next checkCaptions call handles the
    // pending layout events before it measures them.
    form.SpeedButton1->setText("Checking update...");
    EXPECT_GE(checkCaptions(form, "Check update"), 4);
    checkTitle(form, "Check update");
    form.close();

    TForm24 notes(nullptr);
    notes.siteAddress.clear();
    checkCaptions(notes, "Release note");
    notes.close();
}

TEST_P(DialogLayout, BrowserPreferenceAndMeshSize) {
    FontScale scale(GetParam());
    TempFolder folder;
    RDocument sample;
    runexamples::cavity(sample, 4);
    // This is the one document in the folder, which the browser's status text "1 TVL file" below
    // relies on.
    ASSERT_EQ(tarvo::SaveDocument(sample, folder.path() + "/", "Cavity.TVL", 1010101), 0);

    RSettings settings;
    settings.ResetPenFont();
    settings.treeRootFolder = folder.path();
    int32_t accepted = 0;
    {
        TForm30 browser(nullptr, settings, accepted, [](const std::string&) {});
        EXPECT_GE(checkCaptions(browser, "Browser"), 8);
        checkTitle(browser, "Browser");
        EXPECT_EQ(browser.StatusPanel0->text().toStdString(), "1 TVL file");
        browser.close();
    }
    {
        TForm31 preference(nullptr, settings);
        EXPECT_GE(checkCaptions(preference, "Preference"), 16);
        checkTitle(preference, "Preference");
        // The font previews are captions too, each in its own font.
        for (QLabel* label : preference.fontLabels)
            ASSERT_NE(label, nullptr);
        preference.Button2->click();
    }
    {
        // Declared before the form, which gets a bare pointer to this document's mesh, so the mesh
        // outlives the form.
        RDocument doc;
        double delp = 0.125;
        int meshAccepted = 0;
        TForm18 mesh(nullptr, doc.mesh.get(), delp, meshAccepted);
        EXPECT_GE(checkCaptions(mesh, "Adjust mesh size"), 4);
        checkTitle(mesh, "Adjust mesh size");
        EXPECT_EQ(mesh.RadioButton2->text().toStdString(), "ratio to current length");
        mesh.Button2->click();
    }
}

TEST_P(DialogLayout, InitialConditionAndControlData) {
    FontScale scale(GetParam());
    RDocument doc;
    runexamples::cavity(doc, 4);
    int32_t accepted = 0;
    {
        TForm9 initial(nullptr, doc, accepted, [] { return true; });
        // Captions on pages other than the current one are not counted as visible, so each page is
        // brought to the front and checked by itself.
        for (int page = 0; page < initial.PageControl1->count(); ++page) {
            initial.PageControl1->setCurrentIndex(page);
            EXPECT_GE(checkCaptions(initial, "Initial condition, page " + std::to_string(page)),
                      4);
        }
        checkTitle(initial, "Initial condition");
        EXPECT_EQ(initial.Label3->text().toStdString(), "Initial File Encoding :");
        // The encoding list stays right of its caption.
        EXPECT_GE(initial.ComboBox1->x(), initial.Label3->x() + initial.Label3->width());
        initial.Button2->click();
    }
    {
        TForm10 control(nullptr, doc, accepted, [] { return true; });
        EXPECT_GE(checkCaptions(control, "Control data"), 12);
        checkTitle(control, "Control data");
        EXPECT_EQ(control.SpeedButton2->text().toStdString(), "Remove");
        control.Button2->click();
    }
}

TEST_P(DialogLayout, EditorDialogs) {
    FontScale scale(GetParam());
    // Parent of all the dialogs below. Each dialog lives in its own block or loop round and is
    // destroyed before the next one is made, and all of them before this window.
    TTarvoMain main(nullptr, {});
    {
        TForm2 point(&main, main);
        EXPECT_GE(checkCaptions(point, "Point data"), 4);
        checkTitle(point, "Point data");
        point.Button2->click();
    }
    {
        TForm3 segment(&main, main);
        // Shown before the text is set, because isVisible() is false for a control of a dialog
        // that is not shown itself.
        segment.show();
        // "standard" shows once the division is typed.
        segment.LabeledEdit3->setText("4");
        ASSERT_TRUE(segment.CheckBox1->isVisible());
        EXPECT_GE(checkCaptions(segment, "Segment data"), 8);
        checkTitle(segment, "Segment data");
        segment.Button2->click();
    }
    for (const char* caption : {"Move", "Copy"}) {
        TForm6 form(&main, main);
        // The title is all that differs between the two rounds. It is set before the form is
        // shown, and the check box tested below must be visible for "Copy" and hidden for "Move".
        form.setWindowTitle(caption);
        // The captions are checked again after each choice, which makes six checks over the two
        // titles, since a choice may change which controls are shown.
        for (QRadioButton* r : {form.RadioButton1, form.RadioButton2, form.RadioButton3}) {
            r->click();
            const std::string name = std::string(caption) + ", " + r->text().toStdString();
            EXPECT_GE(checkCaptions(form, name), 7);
            checkTitle(form, name);
        }
        EXPECT_EQ(form.CheckBox1->isVisible(), std::string(caption) == "Copy");
        form.Button2->click();
    }
    {
        TForm13 divide(&main, main);
        EXPECT_GE(checkCaptions(divide, "Divide"), 8);
        checkTitle(divide, "Divide");
        divide.Button1->click();
    }
    {
        TForm14 round(&main, main);
        EXPECT_GE(checkCaptions(round, "Round corner"), 3);
        checkTitle(round, "Round corner");
        round.Button2->click();
    }
}

// The message boxes with the captions the program gives them: each is as
// wide as its title needs.
TEST_P(DialogLayout, MessageBoxesKeepRoomForTheirTitles) {
    FontScale scale(GetParam());
    struct Box {
        const char* caption;
        const char* text;
        unsigned buttons;
    };
    const Box boxes[] = {
        {"Calculation terminate", "Save result ?", platform::btnYesNo},
        {"Warning", "You should remake grid again, OK?", platform::btnYesNo},
        {"Tarvo", "Save current document?", platform::btnYesNoCancel},
        {"", "Invalid Value", platform::btnOK},
    };
    for (const Box& b : boxes) {
        int width = 0, needs = 0;
        QString title;
        // ShowMessageBox does not return until its box is closed, so the box has to be measured
        // and closed from within its event loop. The timer does this by looking for the box every
        // 5 ms.
        auto* timer = new QTimer;
        timer->setInterval(5);
        QObject::connect(timer, &QTimer::timeout, [&, timer] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // No message box is up yet; the timer keeps running and looks again.
            if (!box) return;
            // Stopped first, so that it cannot fire again for this box. It is deleted later
            // because it is still sending the signal being handled here.
            timer->stop();
            timer->deleteLater();
            title = box->windowTitle();
            width = box->width();
            needs = titleNeeds(title);
            // Closes the box, which lets ShowMessageBox return. Title and width have to be read
            // before this; the locals they go to are still alive, as the loop body waits in that
            // call.
            box->reject();
        });
        timer->start();
        platform::PromptRequest request;
        request.caption = b.caption;
        request.text = b.text;
        request.buttons = b.buttons;
        platform::ui::ShowMessageBox(request);
        // A request without a caption must show the program's name as its title. *b.caption is the
        // first character, which is zero for an empty string.
        EXPECT_EQ(title.toStdString(), *b.caption ? std::string(b.caption) : "Tarvo");
        EXPECT_GE(width, needs) << "title \"" << title.toStdString() << "\"";
    }
}

TEST(BrowserCount, SaysFilesInPlainWords) {
    // Zero takes the plural; 1 alone is singular.
    EXPECT_EQ(TForm30::CountText(0), "0 TVL files");
    EXPECT_EQ(TForm30::CountText(1), "1 TVL file");
    EXPECT_EQ(TForm30::CountText(6), "6 TVL files");
}

INSTANTIATE_TEST_SUITE_P(FontScales, DialogLayout, ::testing::Values(1.0, 1.5),
                         [](const ::testing::TestParamInfo<double>& info) {
                             // Test names may hold only letters, digits and underscores, so 1.5
                             // cannot be used as it is. Any scale other than 1.0 is named
                             // Percent150, so a third value needs its own name here, or two tests
                             // would share one.
                             return info.param == 1.0 ? std::string("Percent100")
                                                      : std::string("Percent150");
                         });

} // namespace
