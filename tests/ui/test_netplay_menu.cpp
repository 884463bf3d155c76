// File > Netplay and Options > Input Delay: the entries, the delay's check mark and its setting
// kept across a restart, --input-delay for one run, and the ports kept by the dialogs.
#include <QAction>
#include <QFile>
#include <QMenu>
#include <QMenuBar>

#include "ui/netplay_menu.h"
#include "ui/run_loop.h"
#include "ui/settings.h"
#include "ui_test_support.h"

namespace {

// Each test starts with no settings file. The menu is looked up again at every check instead of
// being held in a pointer, because Restart() destroys the windows that own it.
class NetplayMenu : public PlayerWindows {
protected:
    void SetUp() override {
        // Removed before the base set-up, so that nothing done there can read a choice left by an
        // earlier test.
        QFile::remove(OpenSettings()->fileName());
        PlayerWindows::SetUp();
    }
    void TearDown() override {
        PlayerWindows::TearDown();
        QFile::remove(OpenSettings()->fileName());
    }
    // Finds an entry of the bar's menu by its exact text, ampersand included. Gives null if no
    // entry matches or the entry has no submenu; bar must be a valid index.
    QMenu* Submenu(int bar, const QString& text) const {
        for (QAction* entry : Main->menuBar()->actions()[bar]->menu()->actions())
            if (entry->text() == text) return entry->menu();
        return nullptr;
    }
    // An entry's position is its delay, so the fourth entry means 3. Gives -1 if none is checked.
    // The submenu must exist.
    int CheckedDelay() const {
        const QList<QAction*> entries = Submenu(1, QStringLiteral("&Input Delay"))->actions();
        for (int delay = 0; delay < entries.size(); ++delay)
            if (entries[delay]->isChecked()) return delay;
        return -1;
    }
    // Replaces the windows but leaves the settings file, so the new menu has to learn the delay
    // from outside the old one.
    void Restart() {
        About.reset();
        Display.reset();
        Main.reset();
        Main = std::make_unique<TForm1>();
        Display = std::make_unique<TForm2>();
        About = std::make_unique<TAboutBox>();
        Main->show();
    }
};

TEST_F(NetplayMenu, EntriesAndTheInputDelayKeptAcrossARestart) {
    QMenu* netplay = Submenu(0, QStringLiteral("&Netplay"));
    ASSERT_NE(netplay, nullptr);
    QStringList texts;
    for (QAction* entry : netplay->actions()) texts << entry->text();
    EXPECT_EQ(texts, (QStringList{QStringLiteral("&Host Game..."), QStringLiteral("&Join Game..."),
                                  QStringLiteral("&End Netplay Game")}));
    EXPECT_EQ(KeptHostPort(), 23600);

    ASSERT_NE(Submenu(1, QStringLiteral("&Input Delay")), nullptr);
    EXPECT_EQ(Submenu(1, QStringLiteral("&Input Delay"))->actions().size(), 5);
    EXPECT_EQ(CheckedDelay(), 1);
    EXPECT_EQ(InputDelay(), 1);
    // 3 differs from the default of 1, so a lost setting would show after the restart.
    Submenu(1, QStringLiteral("&Input Delay"))->actions()[3]->trigger();
    EXPECT_EQ(InputDelay(), 3);
    Restart();
    EXPECT_EQ(CheckedDelay(), 3);
    EXPECT_EQ(InputDelay(), 3);

    UseInputDelayForRun(0); // --input-delay 0: this run only
    EXPECT_EQ(CheckedDelay(), 0);
    EXPECT_EQ(InputDelay(), 0);
    // The override reached the menu and InputDelay(), but the stored choice is still 3.
    EXPECT_EQ(OpenSettings()->value(QStringLiteral("Netplay/InputDelay")).toInt(), 3);
    Submenu(1, QStringLiteral("&Input Delay"))->actions()[2]->trigger(); // a choice ends the run's
    EXPECT_EQ(InputDelay(), 2);

    // The entries cover 0 to 4. The new value counts at the next call, without a restart.
    OpenSettings()->setValue(QStringLiteral("Netplay/InputDelay"), QStringLiteral("7"));
    EXPECT_EQ(InputDelay(), 1); // a value out of range gives the default
    OpenSettings()->setValue(QStringLiteral("Netplay/HostPort"), 4000);
    EXPECT_EQ(KeptHostPort(), 4000);
    // Text that is no number gives the default port, and no message appears.
    OpenSettings()->setValue(QStringLiteral("Netplay/HostPort"), QStringLiteral("port"));
    EXPECT_EQ(KeptHostPort(), 23600);
    EXPECT_TRUE(Messages.isEmpty());
}

} // namespace
