#include <QTest>

#include <limits>

#include "ui/settings.h"
#include "ui/window_places.h"
#include "ui_test_support.h"

namespace {

// A bound for what comes within a second or so, however busy the machine is.
constexpr int LongWaitMs = 20000;

class RememberedWindows : public PlayerWindows {
protected:
    // The program ends (its windows keep their places), settings may change meanwhile, and
    // new windows start as at the next start of the program.
    void Restart(const std::function<void()>& meanwhile = {}) {
        About.reset();
        Display.reset();
        Main.reset();
        if (meanwhile) meanwhile();
        Main = std::make_unique<TForm1>();
        Display = std::make_unique<TForm2>();
        About = std::make_unique<TAboutBox>();
        Main->show();
    }
    static void Store(const QString& key, const QVariant& value) {
        const auto settings = OpenSettings();
        settings->setValue(key, value);
        settings->sync();
    }
    static QVariant Stored(const QString& key) { return OpenSettings()->value(key); }
    // Returns once a save's delay started before the call has run out and its timer has fired:
    // timers fire in the order of their deadlines, however late the machine runs them.
    static void AfterASavesDelay() {
        bool passed = false;
        QObject guard; // a timer left over by a failed wait goes with it
        QTimer::singleShot(600, &guard, [&passed] { passed = true; }); // the delay is 400 ms
        QTRY_VERIFY_WITH_TIMEOUT(passed, LongWaitMs);
    }
    void ShowDisplay() {
        Display->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Display.get()));
    }
};

// The display window's place is its client area (a window manager may frame it only after it is
// shown); the size limits are outer sizes (the offscreen platform frames windows at once).
TEST_F(RememberedWindows, TheDisplayWindowComesBackWhereItWasAtItsSizeClampedToTheLimits) {
    struct Case {
        QSize Saved, Restored;
        bool RestoredIsOuter; // else the client area's
    };
    const Case cases[] = {
        {{600, 500}, {600, 500}, false},   {{160, 160}, {160, 160}, false},  {{1024, 768}, {1024, 768}, true},
        {{2000, 1500}, {1024, 768}, true}, {{50, 20}, {160, 160}, true},     {{100, 900}, {160, 768}, true},
        {{-5, 0}, {480, 450}, true}, // not a size: the initial one
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Saved.width() << "x" << c.Saved.height());
        Restart([&c] {
            Store(QStringLiteral("DisplayWindow/Size"), c.Saved);
            Store(QStringLiteral("DisplayWindow/Position"), QPoint(30, 40));
        });
        ShowDisplay();
        EXPECT_EQ(c.RestoredIsOuter ? Display->frameGeometry().size() : Display->size(), c.Restored);
        EXPECT_EQ(Display->geometry().topLeft(), QPoint(30, 40));
    }
}

TEST_F(RememberedWindows, MovesResizesAndHidingAreKeptForTheNextStart) {
    ShowDisplay();
    Display->resize(500, 420);
    Display->move(70, 90);
    const QRect place = Display->geometry();
    Display->hide(); // saved at once
    EXPECT_EQ(Stored(QStringLiteral("DisplayWindow/Size")).toSize(), place.size());
    EXPECT_EQ(Stored(QStringLiteral("DisplayWindow/Position")).toPoint(), place.topLeft());

    Main->move(12, 34); // saved shortly after it rests
    QTRY_COMPARE_WITH_TIMEOUT(Stored(QStringLiteral("MainWindow/Position")).toPoint(), QPoint(12, 34), LongWaitMs);
    const QSize mainSize = Main->size();

    Restart();
    EXPECT_EQ(Main->pos(), QPoint(12, 34));
    EXPECT_EQ(Main->size(), mainSize); // fixed
    ShowDisplay();
    EXPECT_EQ(Display->geometry(), place);
    EXPECT_EQ(Display->pos(), QPoint(70, 90));
}

TEST_F(RememberedWindows, FullScreenIsNeverRememberedAndLeavingItGivesBackThePlaceBefore) {
    ShowDisplay();
    Display->setGeometry(90, 80, 420, 300);
    const QRect place = Display->geometry();
    Display->hide();
    for (const bool leaveFirst : {true, false}) {
        SCOPED_TRACE(leaveFirst ? "left, then hidden" : "hidden in full screen");
        Restart();
        ShowDisplay();
        Display->ToggleFullScreen();
        QTRY_COMPARE_WITH_TIMEOUT(Display->size(), Display->screen()->size(), LongWaitMs);
        AfterASavesDelay();
        EXPECT_EQ(Stored(QStringLiteral("DisplayWindow/Size")).toSize(), place.size());
        if (leaveFirst) {
            Display->ToggleFullScreen();
            QTRY_COMPARE_WITH_TIMEOUT(Display->geometry(), place, LongWaitMs);
        }
        Display->hide();
        EXPECT_EQ(Stored(QStringLiteral("DisplayWindow/Size")).toSize(), place.size());
        EXPECT_EQ(Stored(QStringLiteral("DisplayWindow/Position")).toPoint(), place.topLeft());
        if (!leaveFirst) {
            Display->ToggleFullScreen(); // as the game's end does for a window it has hidden
            EXPECT_FALSE(Display->isVisible());
            Display->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(Display.get()));
            EXPECT_EQ(Display->geometry(), place);
        }
    }
}

TEST_F(RememberedWindows, APositionOffEveryScreenIsNotUsed) {
    const QPoint centred = Main->pos();
    const QPoint displayDefault = Display->pos(); // centred by its constructor
    constexpr int Most = std::numeric_limits<int>::max(), Least = std::numeric_limits<int>::min();
    // The extremes would overflow a rectangle's far corner (the sanitizer build stops there).
    const QPoint places[] = {{5000, -3000}, {-2000, 100}, {Most, Most}, {Least, Least}, {Most, 0}, {0, Least},
                             {Least, Most}};
    for (const QPoint& place : places) {
        SCOPED_TRACE(testing::Message() << place.x() << "," << place.y());
        Restart([&place] {
            Store(QStringLiteral("MainWindow/Position"), place);
            Store(QStringLiteral("DisplayWindow/Position"), place);
            Store(QStringLiteral("DisplayWindow/Size"), QSize(Most, Most));
        });
        EXPECT_EQ(Main->pos(), centred);
        ShowDisplay();
        EXPECT_EQ(Display->pos(), displayDefault);
        Display->hide();
    }
}

} // namespace
