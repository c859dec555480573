// Every dialog with an equation memo gives it the same fixed-width face and
// size, so a definition reads and lines up alike wherever it is edited.
#include "document/Document.h"
#include "app/ui/DescriptionDialog.h"
#include "app/ui/TarvoMain.h"
#include "conditions/ui/PropertyDialog.h"
#include "conditions/ui/ScalarDialog.h"
#include "equation/ui/ExtraMemo.h"
#include "results/ui/OutputDialog.h"
#include "results/ui/PlotSettingsDialog.h"

#include <QApplication>
#include <QDialog>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

TEST(EquationMemo, EveryDialogUsesTheSameFace) {
    RDocument doc;
    RResultModel model;
    int32_t accepted = 0;
    int plainAccepted = 0;
    TTarvoMain main(nullptr, {});
    // Holds a function rather than a finished dialog, so each dialog is built in its own turn of
    // the loop and destroyed before the next one is made.
    struct Case {
        const char* what;
        std::function<std::unique_ptr<QDialog>()> make;
    };
    const Case cases[] = {
        {"property",
         [&] { return std::make_unique<TForm8>(nullptr, doc, accepted, [] { return true; }); }},
        {"user-added scalar",
         [&] { return std::make_unique<TForm12>(nullptr, doc, accepted, [] { return true; }); }},
        {"description", [&] { return std::make_unique<TForm21>(nullptr, doc, plainAccepted); }},
        {"text output",
         [&] {
             return std::make_unique<TForm16>(nullptr, doc, model,
                                              [](const QUrl&) { return true; });
         }},
        {"plot settings", [&] { return std::make_unique<TForm17>(main, true); }},
    };
    for (const Case& c : cases) {
        std::unique_ptr<QDialog> dialog = c.make();
        dialog->show();
        QApplication::processEvents();
        // findChildren searches the whole object tree, so memos on tab pages and inside panels are
        // found too.
        const QList<RExtraMemo*> memos = dialog->findChildren<RExtraMemo*>();
        // Without this check a dialog with no memo would skip the inner loop and pass unnoticed.
        EXPECT_FALSE(memos.isEmpty()) << c.what;
        for (const RExtraMemo* memo : memos) {
            const QFont f = memo->font();
            // Must stop the test here, because first() may not be called on an empty list.
            ASSERT_FALSE(f.families().isEmpty()) << c.what;
            // font() reports the face that was asked for, not the one the system substitutes, so
            // the test also passes where this face is not installed. The TypeWriter hint below
            // steers such a substitution towards a fixed-width face.
            EXPECT_EQ(f.families().first().toStdString(), "ＭＳ ゴシック") << c.what;
            EXPECT_EQ(f.pointSize(), 9) << c.what;
            EXPECT_EQ(f.styleHint(), QFont::TypeWriter) << c.what;
        }
        dialog->hide();
    }
    main.doc.modified = false;
}

} // namespace
