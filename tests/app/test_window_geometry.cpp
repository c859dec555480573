// The main window's rectangle over several starts and quits: what is stored
// on close is what the next start puts back, under a window manager too, and
// a stored rectangle that no screen shows is put back on the nearest screen.
#include "app/ui/SettingsStore.h"
#include "app/ui/TarvoMain.h"
#include "platform/Prompt.h"
#include "tests/app/temp_home_support.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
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

void storeRaw(int left, int top, int right, int bottom) {
    QSettings raw = rawSettings();
    raw.setValue("StartupWindow", 2);
    raw.setValue("WindowState", 0);
    raw.setValue("WindowLeft", left);
    raw.setValue("WindowTop", top);
    raw.setValue("WindowRight", right);
    raw.setValue("WindowBottom", bottom);
}

// Whether a window manager frames the windows: with_window_manager.sh says
// so when it has started one.
bool managed() {
    return QGuiApplication::platformName() == QLatin1String("xcb") &&
           qEnvironmentVariableIsSet("TARVO_WINDOW_MANAGER");
}

// The frame as the window system has it now (the widget's copy is renewed
// only when the window moves).
QMargins frameOf(const QWidget& w) {
    return w.windowHandle() ? w.windowHandle()->frameMargins() : QMargins();
}

bool framed(const QWidget& w) {
    return !frameOf(w).isNull();
}

// The window with its frame where the frame can be read, else alone.
QRect whole(const QWidget& w) {
    return w.geometry().marginsAdded(frameOf(w));
}

// Waits until the window is shown, framed where a manager frames it, and
// `holds` (the window's own placement done) is true.
template <class Check> bool shownAnd(QWidget& w, Check holds) {
    if (!QTest::qWaitForWindowExposed(&w)) return false;
    return QTest::qWaitFor([&] { return (!managed() || framed(w)) && holds(); }, 10000);
}

class WindowGeometry : public TempHomeTest {
protected:
    WindowGeometry() : TempHomeTest("/tmp/tarvo-geometry") {}
    platform::ScriptedPrompt prompts;
};

// Three starts and quits: the rectangle stored on quit is the window's
// inner rectangle (not the frame's corner with the inner size), and the next
// start shows the window exactly where the last one was.
TEST_F(WindowGeometry, StaysPutOverStartsAndQuits) {
    const QRect placed(150, 194, 700, 500);
    for (int start = 0; start < 3; ++start) {
        TTarvoMain w;
        w.show();
        if (start == 0) {
            ASSERT_TRUE(shownAnd(w, [] { return true; }));
            w.setGeometry(placed);
        }
        EXPECT_TRUE(shownAnd(w, [&] { return w.geometry() == placed; }))
            << "start " << start << ": at " << w.geometry().x() << "," << w.geometry().y() << " "
            << w.geometry().width() << "x" << w.geometry().height();
        w.close();
        const QRect stored = storedRect();
        EXPECT_EQ(stored, placed) << "start " << start << ": stored " << stored.x() << ","
                                  << stored.y() << " " << stored.width() << "x" << stored.height();
    }
    EXPECT_TRUE(prompts.asked.empty());
}

// A stored rectangle that no screen can show as it is (off every screen,
// larger than the screen, a width or height of 0 or less, corners swapped;
// a screen since removed, a hand-edited or damaged settings file) comes up
// inside the nearest screen's work area, frame and title bar included, once
// a window manager has framed it; one that shows its top on a screen stays
// where it was.
TEST_F(WindowGeometry, UnusableRectanglesComeBackOnTheNearestScreen) {
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    const int l = work.left(), t = work.top(), r = work.right(), b = work.bottom();
    // The edges of the work area the window sits at: those the stored
    // rectangle went past, or all it was too large for.
    enum : unsigned { none = 0, left = 1, right = 2, top = 4, bottom = 8 };
    struct Case {
        const char* name;
        int left, top, right, bottom; // as stored
        bool moved;
        unsigned at = none;
    };
    const Case cases[] = {
        {"right of every screen", r + 3000, t + 40, r + 3500, t + 440, true, right},
        {"below left", l - 4000, b + 2000, l - 3500, b + 2400, true, left | bottom},
        {"above", l + 40, t - 3000, l + 540, t - 2600, true, top},
        {"below and wider", l + 100, b + 500, r + 900, b + 800, true, left | right | bottom},
        {"larger than the screen", l + 20, t + 30, r + 300, b + 200, true,
         left | right | top | bottom},
        {"width 0", l + 100, t + 100, l + 100, t + 400, true},
        {"height 0", l + 100, t + 100, l + 600, t + 100, true},
        {"negative width", l + 600, t + 100, l + 100, t + 400, true},
        {"negative height", l + 100, t + 400, l + 600, t + 100, true},
        {"corners swapped", l + 600, t + 400, l + 100, t + 100, true},
        {"32767 x 32767", l, t, l + 32767, t + 32767, true, left | right | top | bottom},
        {"400 x 32767 reaching up", l + 1241, t - 29492, l + 1641, t + 3275, true,
         right | top | bottom},
        {"on the screen", l + 60, t + 50, l + 460, t + 350, false},
        // Partly off the right edge, its title still on the screen.
        {"title on the screen", r - 200, t + 50, r + 300, t + 350, false},
    };
    const auto sitsAt = [&](const QRect& outer, unsigned edges) {
        return work.contains(outer) && (!(edges & left) || outer.left() == work.left()) &&
               (!(edges & right) || outer.right() == work.right()) &&
               (!(edges & top) || outer.top() == work.top()) &&
               (!(edges & bottom) || outer.bottom() == work.bottom());
    };
    for (const Case& c : cases) {
        storeRaw(c.left, c.top, c.right, c.bottom);
        TTarvoMain w;
        w.show();
        const QRect stored(QPoint(c.left, c.top), QPoint(c.right - 1, c.bottom - 1));
        // Under a window manager the frame comes some time after the window
        // is shown; what is checked is the window once it is framed.
        EXPECT_TRUE(shownAnd(w, [&] {
            return c.moved ? sitsAt(whole(w), c.at) : w.geometry() == stored;
        })) << c.name;
        const QRect shown = w.geometry(), outer = whole(w);
        const std::string at = std::string(c.name) + ": at " + std::to_string(outer.x()) + "," +
                               std::to_string(outer.y()) + " " + std::to_string(outer.width()) +
                               "x" + std::to_string(outer.height()) + " with its frame";
        if (c.moved) {
            EXPECT_TRUE(sitsAt(outer, c.at)) << at;
            // The stored size where it fits with a frame; a size of 0 gets one.
            const QSize asked(std::abs(c.right - c.left), std::abs(c.bottom - c.top));
            EXPECT_EQ(shown.width(), asked.width() == 0              ? 764
                                     : outer.width() >= work.width() ? shown.width()
                                                                     : asked.width())
                << at;
            EXPECT_EQ(shown.height(), asked.height() == 0               ? 620
                                      : outer.height() >= work.height() ? shown.height()
                                                                        : asked.height())
                << at;
        } else {
            EXPECT_EQ(shown, stored) << at;
        }
        w.hide();
    }
}

} // namespace
