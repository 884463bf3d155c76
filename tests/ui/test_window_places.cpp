#include <QTest>

#include <limits>

#include "ui/settings.h"
#include "ui/window_places.h"
#include "ui_test_support.h"

namespace {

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
    void ShowDisplay() {
        Display->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Display.get()));
    }
};

TEST_F(RememberedWindows, TheDisplayWindowComesBackWhereItWasAtItsSizeClampedToTheLimits) {
    struct Case {
        QSize Saved, Restored;
    };
    const Case cases[] = {
        {{600, 500}, {600, 500}},   {{160, 160}, {160, 160}},   {{1024, 768}, {1024, 768}},
        {{2000, 1500}, {1024, 768}}, {{50, 20}, {160, 160}},    {{100, 900}, {160, 768}},
        {{-5, 0}, {480, 450}}, // not a size: the initial one
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Saved.width() << "x" << c.Saved.height());
        Restart([&c] {
            Store(QStringLiteral("DisplayWindow/Size"), c.Saved);
            Store(QStringLiteral("DisplayWindow/Position"), QPoint(30, 40));
        });
        ShowDisplay();
        EXPECT_EQ(Display->frameGeometry().size(), c.Restored);
        EXPECT_EQ(Display->pos(), QPoint(30, 40));
    }
}

TEST_F(RememberedWindows, MovesResizesAndHidingAreKeptForTheNextStart) {
    ShowDisplay();
    Display->resize(500, 420);
    Display->move(70, 90);
    const QSize outer = Display->frameGeometry().size();
    Display->hide(); // saved at once
    EXPECT_EQ(Stored(QStringLiteral("DisplayWindow/Size")).toSize(), outer);
    EXPECT_EQ(Stored(QStringLiteral("DisplayWindow/Position")).toPoint(), QPoint(70, 90));

    Main->move(12, 34); // saved shortly after it rests
    QTRY_COMPARE(Stored(QStringLiteral("MainWindow/Position")).toPoint(), QPoint(12, 34));
    const QSize mainSize = Main->size();

    Restart();
    EXPECT_EQ(Main->pos(), QPoint(12, 34));
    EXPECT_EQ(Main->size(), mainSize); // fixed
    ShowDisplay();
    EXPECT_EQ(Display->frameGeometry().size(), outer);
    EXPECT_EQ(Display->pos(), QPoint(70, 90));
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
