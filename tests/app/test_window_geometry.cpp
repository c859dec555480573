// The main window's rectangle over several starts and quits: what is stored
// on close is what the next start puts back, under a window manager too, and
// a stored rectangle that no screen shows is put back on the nearest screen.
#include "app/ui/SettingsStore.h"
#include "app/ui/TarvoMain.h"
#include "platform/Prompt.h"
#include "tests/app/temp_home_support.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

QSettings rawSettings() {
    return QSettings(QSettings::IniFormat, QSettings::UserScope, "Orvik", "Tarvo");
}

QRect storedRect() {
    QSettings raw = rawSettings();
    const int left = raw.value("WindowLeft").toInt();
    const int top = raw.value("WindowTop").toInt();
    return QRect(left, top, raw.value("WindowRight").toInt() - left,
                 raw.value("WindowBottom").toInt() - top);
}

void storeRect(const QRect& r) {
    QSettings raw = rawSettings();
    raw.setValue("StartupWindow", 2);
    raw.setValue("WindowState", 0);
    raw.setValue("WindowLeft", r.left());
    raw.setValue("WindowTop", r.top());
    raw.setValue("WindowRight", r.left() + r.width());
    raw.setValue("WindowBottom", r.top() + r.height());
}

// Waits until the window is shown and a window manager, if there is one,
// has stopped placing it (and has framed it, when its frame can be read).
bool framed(const QWidget& w) {
    const QRect frame = w.frameGeometry(), inner = w.geometry();
    return frame != inner && frame.contains(inner);
}

bool settled(QWidget& w) {
    if (!QTest::qWaitForWindowExposed(&w)) return false;
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return true;
    QElapsedTimer clock;
    clock.start();
    QRect last;
    int still = 0;
    while (clock.elapsed() < 6000 && !(still >= 3 && (framed(w) || clock.elapsed() > 3000))) {
        still = w.geometry() == last ? still + 1 : 0;
        last = w.geometry();
        QTest::qWait(100);
    }
    return true;
}

// The window with its frame where the frame can be read, else alone.
QRect whole(const QWidget& w) {
    return framed(w) ? w.frameGeometry() : w.geometry();
}

class WindowGeometry : public TempHomeTest {
protected:
    WindowGeometry() : TempHomeTest("/tmp/tarvo-geometry") {}
    platform::ScriptedPrompt prompts;
};

// Three starts and quits: the rectangle stored on quit is one whole
// rectangle of the window (not the frame's corner with the inner size), and
// the next start shows the window exactly where the last one was.
TEST_F(WindowGeometry, StaysPutOverStartsAndQuits) {
    QRect inner, frame;
    for (int start = 0; start < 3; ++start) {
        TTarvoMain w;
        w.show();
        ASSERT_TRUE(settled(w));
        if (start == 0) {
            w.setGeometry(150, 194, 700, 500);
            ASSERT_TRUE(settled(w));
        } else {
            EXPECT_EQ(w.geometry(), inner) << "start " << start;
        }
        inner = w.geometry();
        frame = whole(w);
        w.close();
        const QRect stored = storedRect();
        EXPECT_TRUE(stored == inner || stored == frame)
            << "start " << start << ": stored " << stored.x() << "," << stored.y() << " "
            << stored.width() << "x" << stored.height() << ", window " << inner.x() << ","
            << inner.y() << " in frame " << frame.x() << "," << frame.y();
    }
    EXPECT_TRUE(prompts.asked.empty());
}

// A stored rectangle that lies off every screen (a screen since removed, a
// hand-edited settings file) is put back on the nearest screen, whole; one
// that shows its top on a screen stays where it was.
TEST_F(WindowGeometry, OffEveryScreenComesBackOnTheNearest) {
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case {
        QRect stored;
        bool moved;
    };
    const Case cases[] = {
        {QRect(work.right() + 3000, work.top() + 40, 500, 400), true},
        {QRect(work.left() - 4000, work.bottom() + 2000, 500, 400), true},
        {QRect(work.left() + 40, work.top() - 3000, 500, 400), true},
        {QRect(work.left() + 100, work.bottom() + 500, work.width() + 800, 300), true},
        {QRect(work.left() + 60, work.top() + 50, 400, 300), false},
        // Partly off the right edge, its title still on the screen.
        {QRect(work.right() - 200, work.top() + 50, 500, 300), false},
    };
    for (const Case& c : cases) {
        storeRect(c.stored);
        TTarvoMain w;
        w.show();
        ASSERT_TRUE(settled(w));
        const QRect shown = w.geometry();
        const QRect outer = whole(w);
        const std::string at = std::to_string(c.stored.x()) + "," + std::to_string(c.stored.y());
        if (c.moved) {
            // Inside the work area with its title bar; the frame that a window
            // manager adds is known only after the window is shown, so its
            // border may reach a few pixels past the edges.
            constexpr int border = 8;
            EXPECT_TRUE(work.contains(shown)) << at;
            EXPECT_GE(outer.top(), work.top()) << at;
            EXPECT_LE(shown.width(), work.width()) << at;
            EXPECT_GE(shown.width(), std::min(c.stored.width(), work.width() - 2 * border)) << at;
            // Nearest: the edge the stored rectangle went past is the one it sits at.
            if (c.stored.left() > work.right()) {
                EXPECT_NEAR(outer.right(), work.right(), border) << at;
            }
            if (c.stored.right() < work.left()) {
                EXPECT_NEAR(outer.left(), work.left(), border) << at;
            }
            if (c.stored.top() > work.bottom()) {
                EXPECT_NEAR(outer.bottom(), work.bottom(), border) << at;
            }
            if (c.stored.bottom() < work.top()) {
                EXPECT_NEAR(outer.top(), work.top(), 4 * border) << at; // a title bar
            }
        } else {
            EXPECT_EQ(shown, c.stored) << at;
        }
        w.hide();
    }
}

} // namespace
