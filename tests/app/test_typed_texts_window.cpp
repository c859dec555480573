// Texts typed into the condition dialogs of the real window are saved so
// that the document opens again as it was.
#include "tests/app/temp_home_support.h"

#include "app/ui/TarvoMain.h"
#include "conditions/ui/BCPanel.h"
#include "conditions/ui/InitialConditionDialog.h"
#include "document/DocumentIO.h"
#include "platform/Prompt.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

namespace fs = std::filesystem;
using platform::ScriptedPrompt;

namespace {

// Runs `act` on the next modal dialog once its modal loop runs.
void onModal(std::function<void(QDialog*)> act) {
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        timer->stop();
        timer->deleteLater();
        act(dialog);
    });
    timer->start();
}

class TypedTexts : public TempHomeTest {
protected:
    TypedTexts() : TempHomeTest("/tmp/tarvo-typed") {}
};

// "$END" typed as an initial value once ended the region table on reading,
// and the saved example no longer opened.
TEST_F(TypedTexts, AnEndKeywordTypedAsAnInitialValueSavesAndOpensAgain) {
    const std::string path = dir + "/Cavity.TVL";
    fs::copy_file(std::string(TARVO_SOURCE_DIR) + "/examples/Cavity.TVL", path);
    for (const char* typed : {"$END", "$end"}) {
        SCOPED_TRACE(typed);
        std::string saved;
        {
            TTarvoMain w(nullptr, {QString::fromStdString(path)});
            ASSERT_EQ(w.startup, TStartup::startOK);
            bool shown = false;
            onModal([&](QDialog* d) {
                auto* form = qobject_cast<TForm9*>(d);
                if (!form) return d->reject();
                shown = true;
                EXPECT_EQ(form->Label1->text(), "Region code:0");
                form->LabeledEdit10->setFocus();
                form->LabeledEdit10->selectAll();
                QTest::keyClicks(form->LabeledEdit10, typed);
                form->Button1->click();
            });
            w.DefineInitialCondition1->trigger();
            ASSERT_TRUE(shown);
            ASSERT_EQ(w.doc.fluid[0].u, typed);
            ASSERT_TRUE(w.doc.modified);
            ScriptedPrompt prompts;
            w.Save1->trigger();
            EXPECT_TRUE(prompts.asked.empty()) << prompts.asked[0].text;
            ASSERT_TRUE(w.saveSucceeded);
            EXPECT_FALSE(w.doc.modified);
            saved = tarvo::WriteDocumentText(w.doc, 1010101);
        }
        TTarvoMain again(nullptr, {QString::fromStdString(path)});
        ASSERT_EQ(again.startup, TStartup::startOK) << tarvo::LastLoadErrorText();
        EXPECT_EQ(again.doc.fluid[0].u, typed);
        EXPECT_EQ(tarvo::WriteDocumentText(again.doc, 1010101), saved);
    }
}

} // namespace
