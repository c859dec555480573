// The keyboard after dialogs: when Save As's file dialog and its question
// "... already exists. Do you want to replace it?" close together, the main
// window has the keyboard again, so that its keys work without a click.
// Run offscreen and on a real X server with a window manager (openbox,
// tests/app/with_window_manager.sh), where the focus is the manager's call.
#include "app/ui/TarvoMain.h"
#include "document/DocumentIO.h"
#include "platform/Prompt.h"
#include "tests/app/temp_home_support.h"
#include "tests/app/modal_support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

namespace fs = std::filesystem;

namespace {

// Whether `w` has the keyboard, for Qt and for the window system.
bool hasKeyboard(QWidget& w) {
    return QApplication::activeWindow() == &w && w.windowHandle() &&
           QGuiApplication::focusWindow() == w.windowHandle();
}

class DialogFocus : public TempHomeTest {
protected:
    DialogFocus() : TempHomeTest("/tmp/tarvo-dialogfocus") {}
    platform::ScriptedPrompt prompts;
};

// File > Save As ..., the name of an existing document typed and Enter,
// Yes to the question: the document is written there, and the main window
// has the keyboard again: Ctrl+S saves the next change.
TEST_F(DialogFocus, SaveAsOverAnExistingFileGivesTheKeyboardBack) {
    fs::copy_file(std::string(TARVO_SOURCE_DIR) + "/examples/Pipe.TVL", dir + "/Doc.TVL");
    fs::copy_file(std::string(TARVO_SOURCE_DIR) + "/examples/Cavity.TVL", dir + "/Other.TVL");
    TTarvoMain w(nullptr, {QString::fromStdString(dir + "/Doc.TVL")});
    ASSERT_EQ(w.startup, TStartup::startOK);
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w, 10000));

    bool asked = false, chosen = false;
    onModal<QFileDialog>([&](QFileDialog& d) {
        auto* name = d.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        chosen = true;
        onModal<QMessageBox>([&](QMessageBox& box) {
            asked = box.text().contains(QStringLiteral("already exists"));
            QAbstractButton* yes = box.button(QMessageBox::Yes);
            ASSERT_NE(yes, nullptr);
            QTest::mouseClick(yes, Qt::LeftButton);
        }, true);
        name->setFocus();
        name->selectAll();
        QTest::keyClicks(name, QStringLiteral("Other.TVL"));
        QTest::keyClick(name, Qt::Key_Return);
    }, true);
    QMenuBar* bar = w.menuBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(w.File1->menuAction()).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.File1->isVisible(); }));
    QTest::mouseClick(w.File1, Qt::LeftButton, {}, w.File1->actionGeometry(w.SaveAs1).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return chosen && asked && w.saveSucceeded; }, 10000));
    EXPECT_EQ(w.doc.docFileName, "Other.TVL");

    // The keyboard comes back without a click.
    EXPECT_TRUE(QTest::qWaitFor([&] { return hasKeyboard(w); }, 10000))
        << "active window: "
        << (QApplication::activeWindow() ? QApplication::activeWindow()->metaObject()->className()
                                         : "none");
    // And a key works: Ctrl+S saves the next change.
    w.doc.lmax = 4321;
    w.doc.modified = true;
    w.StatusBar1.SetText(0, "Changed");
    QWidget* target = QApplication::focusWidget();
    QTest::keyClick(target ? target : &w, Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w.doc.modified; }, 5000));
    RDocument saved;
    ASSERT_EQ(tarvo::LoadDocument(saved, dir + "/", "Other.TVL"), tarvo::loadOK);
    EXPECT_EQ(saved.lmax, 4321);
    EXPECT_EQ(prompts.texts(), std::vector<std::string>{});
    w.doc.modified = false;
}

} // namespace
