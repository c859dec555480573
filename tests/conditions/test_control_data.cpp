// The control-data dialog: the sign rule of the output interval, the
// ascending duplicate-free output times, and OK's all-or-nothing store.
#include "document/Document.h"
#include "conditions/ControlData.h"
#include "conditions/ui/BCPanel.h"
#include "conditions/ui/ControlDataDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

#include "platform/Prompt.h"

#include <cmath>
#include <functional>
#include <memory>

namespace {

// CanAddTime decides from the text whether a time may be added, and AddTime then inserts the
// number in order and returns its index. The list holds texts, but order and duplicates are judged
// by numeric value.
TEST(ControlData, OutputTimesStayAscendingAndUnique) {
    RControlTexts c;
    c.specify = true;
    c.times = {"0.1", "1"};
    EXPECT_TRUE(CanAddTime(c, "0.5"));
    // 0.5 belongs between "0.1" and "1", hence index 1.
    EXPECT_EQ(AddTime(c.times, 0.5), 1);
    EXPECT_EQ(c.times, (std::vector<std::string>{"0.1", "0.5", "1"}));
    // These spellings differ from the stored texts yet equal 1 or 0.5 once converted, so a plain
    // text comparison would let duplicates in.
    for (const char* same : {"1", "1.0", " 1 ", "1e0", "0.50"})
        EXPECT_FALSE(CanAddTime(c, same)) << same;
    // The whole text has to be a number: a comma or a trailing letter spoils it even when it
    // starts with valid digits.
    for (const char* bad : {"", " ", "x", "1,5", "2s"})
        EXPECT_FALSE(CanAddTime(c, bad)) << bad;
    // The end and the front of the list: 7 goes after the three present times at index 3, then 0
    // goes first at index 0.
    EXPECT_EQ(AddTime(c.times, 7), 3);
    EXPECT_EQ(AddTime(c.times, 0), 0);
    EXPECT_EQ(c.times, (std::vector<std::string>{"0", "0.1", "0.5", "1", "7"}));
    c.specify = false;
    // "3" is well formed and new, so only the cleared specify flag can refuse it.
    EXPECT_FALSE(CanAddTime(c, "3"));
}

// One number carries two facts: its magnitude is the interval and a positive sign means the output
// is on. Switching off 2 stores -2, which later loads as "2" unchecked, so the user's number
// survives.
TEST(ControlData, IntervalSignRoundTrips) {
    struct Case {
        double tgridA;
        bool shownOn;
        std::string shown;
        bool storeOn;
        double stored;
    } cases[] = {{0.5, true, "0.5", true, 0.5},
                 {-2, false, "2", false, -2},
                 {0, false, "0", false, 0},
                 {2, true, "2", false, -2},
                 {-0.25, false, "0.25", true, 0.25}};
    for (const Case& k : cases) {
        RDocument doc;
        doc.tgridA = k.tgridA;
        // Zero loads as off, since only a value above zero counts as on.
        RControlTexts c = LoadControlTexts(doc);
        EXPECT_EQ(c.intervalOn, k.shownOn) << k.tgridA;
        EXPECT_EQ(c.interval, k.shown) << k.tgridA;
        c.intervalOn = k.storeOn;
        ASSERT_TRUE(StoreControlTexts(c, 0, doc));
        EXPECT_EQ(doc.tgridA, k.stored) << k.tgridA;
        // Negating a zero interval would give -0.0, which compares equal to 0 and so passes the
        // check above; signbit tells them apart.
        EXPECT_FALSE(std::signbit(doc.tgridA) && doc.tgridA == 0);
    }
}

TEST(ControlData, ABadTextChangesNothing) {
    // Each text in the order OK converts them; a bad one anywhere leaves the
    // document as it was, the values before it included.
    std::string RControlTexts::*fields[] = {
        &RControlTexts::delt,     &RControlTexts::tend,    &RControlTexts::lmax,
        &RControlTexts::omega,    &RControlTexts::eps,     &RControlTexts::steadyRate,
        &RControlTexts::epsDif,   &RControlTexts::omegaQ,  &RControlTexts::heatCalcMethod,
        &RControlTexts::autoDelt, &RControlTexts::interval};
    // Runs parallel to the list of fields and marks lmax, heatCalcMethod and autoDelt as integers;
    // a field added or moved there needs the same change here.
    const bool integer[] = {false, false, true, false, false, false,
                            false, false, true, true,  false};
    for (size_t i = 0; i < std::size(fields); ++i) {
        for (const char* bad : {"", "abc", "1.5", "1,5"}) {
            // "1.5" is a proper value for a real field, so it counts as bad only for integers.
            if (!integer[i] && std::string(bad) == "1.5") continue;
            RDocument doc;
            RControlTexts c = LoadControlTexts(doc);
            // Valid new values sit in front of the bad one, so a store that wrote each field as it
            // converted it would leave 0.125 or 99 in the document. When delt or tend is itself
            // the field under test, the bad text replaces its value.
            c.delt = "0.125";
            c.tend = "99";
            c.heat = !doc.heat;
            c.*fields[i] = bad;
            EXPECT_FALSE(StoreControlTexts(c, 0, doc)) << i << " " << bad;
            EXPECT_EQ(doc.delt, 0.01);
            EXPECT_EQ(doc.tend, 10.0);
            EXPECT_FALSE(doc.heat);
        }
    }
}

// The same texts are stored twice, first with no scalars and then with one, to show which results
// depend on the scalar count passed as second argument.
TEST(ControlData, StoreRules) {
    RDocument doc;
    doc.timeGrid = {1, 2};
    // Values set before loading must come back unchanged from the store, although the test never
    // edits their texts.
    doc.autoDelt = 17;
    doc.autoDeltOn = true;
    doc.epsDif = 0.003;
    RControlTexts c = LoadControlTexts(doc);
    EXPECT_TRUE(c.specify);
    EXPECT_EQ(c.times, (std::vector<std::string>{"1", "2"}));
    c.specify = false; // the list still shows lines, but none are stored
    c.noFlow = true;
    c.heat = false;
    c.lmax = " 250 ";
    c.method = 2;
    ASSERT_TRUE(StoreControlTexts(c, 0, doc));
    EXPECT_TRUE(doc.timeGrid.empty());
    EXPECT_FALSE(doc.noFlow); // neither temperature nor scalars
    EXPECT_EQ(doc.lmax, 250);
    EXPECT_EQ(doc.method, 2);
    EXPECT_EQ(doc.autoDelt, 17); // hidden controls round-trip
    EXPECT_TRUE(doc.autoDeltOn);
    EXPECT_EQ(doc.epsDif, 0.003);
    // c still asks for noFlow: the first store dropped the flag in the document only, so the
    // request takes effect once a scalar exists.
    ASSERT_TRUE(StoreControlTexts(c, 1, doc));
    EXPECT_TRUE(doc.noFlow); // a scalar is computed
}

// The dialog works on doc directly, so doc is declared before form and outlives it. Calling open
// again replaces the form with one that loads the current document.
class ControlDialog : public ::testing::Test {
protected:
    void open() {
        // The callback reads editing through the fixture, so a test sets that flag before calling
        // open.
        form = std::make_unique<TForm10>(nullptr, doc, accepted, [this] { return editing; });
        form->show();
        QApplication::processEvents();
    }
    RDocument doc;
    std::unique_ptr<TForm10> form;
    // Neither 0 nor 1, so both the clearing on show and the result of OK are visible.
    int32_t accepted = 5;
    bool editing = true;
};

TEST_F(ControlDialog, ShowsTheDocumentAndStoresOnOk) {
    doc.tgridA = 0;
    doc.timeGrid = {0.1, 1};
    doc.heat = false;
    open();
    EXPECT_EQ(form->windowTitle(), "Control data");
    EXPECT_EQ(accepted, 0);
    EXPECT_FALSE(form->CheckBox5->isChecked());
    EXPECT_EQ(form->Edit1->text(), "0");
    EXPECT_FALSE(form->Edit1->isEnabled());
    EXPECT_FALSE(form->CheckBox4->isEnabled()); // no temperature, no scalars
    EXPECT_FALSE(form->LabeledEdit8->isEnabled());
    EXPECT_TRUE(form->CheckBox6->isHidden());
    EXPECT_EQ(form->LabeledEdit1->text(), "0.01");
    ASSERT_EQ(form->ListBox1->count(), 2);
    EXPECT_FALSE(form->SpeedButton1->isEnabled());
    form->Edit2->setText("0.5");
    EXPECT_TRUE(form->SpeedButton1->isEnabled());
    // A successful add empties the edit, and the empty text in turn switches the add button off
    // again.
    form->SpeedButton1->click();
    EXPECT_EQ(form->Edit2->text(), "");
    EXPECT_FALSE(form->SpeedButton1->isEnabled());
    EXPECT_EQ(form->ListBox1->item(1)->text(), "0.5");
    // Equal to the listed "1" by value, so it cannot be added.
    form->Edit2->setText("1.0");
    EXPECT_FALSE(form->SpeedButton1->isEnabled());
    form->ListBox1->setCurrentRow(0);
    EXPECT_TRUE(form->SpeedButton2->isEnabled());
    // Removes "0.1" in row 0; the three lines shrink to "0.5" and "1", which OK stores below.
    form->SpeedButton2->click();
    EXPECT_EQ(form->ListBox1->count(), 2);

    form->CheckBox5->click();
    form->Edit1->setText("2");
    form->CheckBox5->click(); // unchecked again: the interval is stored negative
    form->Button1->click();
    EXPECT_EQ(accepted, 1);
    EXPECT_EQ(doc.tgridA, -2);
    EXPECT_EQ(doc.timeGrid, (std::vector<double>{0.5, 1}));

    open(); // shown again: unchecked with 2 in the edit
    EXPECT_FALSE(form->CheckBox5->isChecked());
    EXPECT_EQ(form->Edit1->text(), "2");
}

TEST_F(ControlDialog, BadNumberKeepsTheDialogOpenAndTheModelUnchanged) {
    open();
    form->LabeledEdit1->setText("0.5");
    form->LabeledEdit3->setText("1.5"); // not an integer
    // The time step is good but the integer is not, so delt must keep 0.01.
    form->Button1->click();
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(accepted, 0);
    EXPECT_EQ(doc.delt, 0.01);
    form->LabeledEdit3->setText("20");
    form->LabeledEdit5->setText(""); // empty Epsilon
    // Now 20 is a valid lmax, yet the empty text elsewhere still holds back the whole store.
    form->Button1->click();
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(doc.lmax, 1000);
    form->LabeledEdit5->setText("1e-6");
    // The texts typed before the refusals are still in their edits, so this one click stores 0.5,
    // 20 and 1e-6 together.
    form->Button1->click();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(accepted, 1);
    EXPECT_EQ(doc.delt, 0.5);
    EXPECT_EQ(doc.lmax, 20);
    EXPECT_EQ(doc.eps, 1e-6);
}

// A number whose 15 digits round past the largest double cannot be stored
// back: OK refuses it with a word, in every real of the dialog, and nothing
// changes; the largest number that does store back is taken.
TEST_F(ControlDialog, ANumberTheDocumentCannotStoreIsRefusedWithInvalidValue) {
    doc.heat = true; // the heat fields are shown
    // The widget is reached through a function because each open builds a new form, and a stored
    // widget pointer would dangle.
    struct Field {
        const char* name;
        std::function<QLineEdit*(TForm10&)> edit;
        double RDocument::*member;
    };
    const Field fields[] = {
        {"time step", [](TForm10& f) { return f.LabeledEdit1; }, &RDocument::delt},
        {"end time", [](TForm10& f) { return f.LabeledEdit2; }, &RDocument::tend},
        {"relaxation", [](TForm10& f) { return f.LabeledEdit4; }, &RDocument::omega},
        {"epsilon", [](TForm10& f) { return f.LabeledEdit5; }, &RDocument::eps},
        {"steady rate", [](TForm10& f) { return f.LabeledEdit6; }, &RDocument::steadyRate},
        {"diffusion epsilon", [](TForm10& f) { return f.LabeledEdit7; }, &RDocument::epsDif},
        {"heat relaxation", [](TForm10& f) { return f.LabeledEdit8; }, &RDocument::omegaQ},
        {"output interval", [](TForm10& f) { return f.Edit1; }, &RDocument::tgridA},
    };
    // Starting values, put back after each accepted store so that every field is tried with the
    // others unchanged.
    std::vector<double> before0;
    for (const Field& f : fields)
        before0.push_back(doc.*f.member);
    for (const Field& f : fields) {
        // At 15 digits all three become 1.79769313486232e308 in magnitude, which is beyond the
        // largest double, although each text itself converts to a finite number.
        for (const char* text : {"1.7976931348623157e308", "-1.7976931348623157E+308",
                                 "1.7976931348623155e308"}) {
            SCOPED_TRACE(std::string(f.name) + " " + text);
            const double before = doc.*f.member;
            open();
            f.edit(*form)->setText(text);
            platform::ScriptedPrompt prompts;
            // The answer is queued before the click because the prompt is raised and answered
            // inside it.
            prompts.answer(platform::resOK);
            form->Button1->click();
            EXPECT_EQ(prompts.texts(), std::vector<std::string>{"Invalid Value"});
            EXPECT_TRUE(form->isVisible());
            EXPECT_EQ(accepted, 0);
            EXPECT_EQ(doc.*f.member, before);
        }
        SCOPED_TRACE(f.name);
        open();
        // Already 15 digits long, so rounding leaves it as it is and it stays in range.
        f.edit(*form)->setText("1.79769313486231e308");
        platform::ScriptedPrompt prompts;
        form->Button1->click();
        // No answer was queued here: an accepted value must not ask anything.
        EXPECT_TRUE(prompts.asked.empty());
        EXPECT_EQ(accepted, 1);
        // The output interval is stored negative while its box is unchecked, so only magnitudes
        // are compared.
        EXPECT_EQ(std::fabs(doc.*f.member), 1.79769313486231e308);
        // f refers to an element of the array itself, so the pointer difference is its index in
        // before0.
        doc.*f.member = before0[&f - fields];
    }
    // Such a time is never offered to the output list.
    doc.timeGrid = {1};
    open();
    form->CheckBox7->setChecked(true);
    form->Edit2->setText("1.7976931348623157e308");
    EXPECT_FALSE(form->SpeedButton1->isEnabled());
    form->Edit2->setText("1.79769313486231e308");
    EXPECT_TRUE(form->SpeedButton1->isEnabled());
}

TEST_F(ControlDialog, OkIsOffWhileARunIsShownAndCancelStoresNothing) {
    editing = false;
    open();
    EXPECT_FALSE(form->Button1->isEnabled());
    form->LabeledEdit1->setText("3");
    // Calling the handler directly bypasses the disabled button, so the handler has to check the
    // editing state itself.
    form->Button1Click();
    EXPECT_EQ(doc.delt, 0.01);
    // A new form with editing on, so that Cancel alone is what keeps the typed 3 out of the
    // document.
    editing = true;
    open();
    form->LabeledEdit1->setText("3");
    form->Button2->click();
    EXPECT_EQ(accepted, 0);
    EXPECT_EQ(doc.delt, 0.01);
}

} // namespace
