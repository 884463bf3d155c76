// Options > Keyboard and Options > Players: the keyboard window, the check mark, and both kept
// in the settings file across a restart.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <unistd.h>

#include <functional>
#include <string>

#include "frontend/input/key_map.h"
#include "frontend/input/key_names.h"
#include "ui/input_options.h"
#include "ui/keyboard_dialog.h"
#include "ui/qt_keys.h"
#include "ui/run_loop.h"
#include "ui/settings.h"
#include "ui_test_support.h"

namespace {

QString SettingsPath() { return OpenSettings()->fileName(); }

void RemoveSettings() {
    QFile::remove(SettingsPath());
    QDir().rmdir(SettingsPath()); // the unreadable case makes it a folder
}

// A fresh program start: the in-memory choices are the defaults until the windows read the file.
void ForgetChoices() {
    Input().Keys.UseKeys(DefaultKeys);
    Input().Keys.UsePlayersSwapped(false);
}

class InputOptions : public PlayerWindows {
protected:
    void SetUp() override {
        RemoveSettings();
        ForgetChoices();
        PlayerWindows::SetUp();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Main.get())); // so no late activation takes the keys
        Input().Combined.Reset();
    }
    void TearDown() override {
        PlayerWindows::TearDown();
        RemoveSettings();
        ForgetChoices();
    }

    SettingsReport NewRun; // outlives the windows, which write their places as they close

    void Restart() {
        About.reset();
        Display.reset();
        Main.reset();
        ForgetChoices();
        Main = std::make_unique<TForm1>();
        Display = std::make_unique<TForm2>();
        About = std::make_unique<TAboutBox>();
        Main->show();
        Input().Combined.Reset();
    }

    TKeyboardDialog* OpenKeyboard() {
        Main->Keyboard1->trigger();
        auto* dialog = dynamic_cast<TKeyboardDialog*>(Main->findChild<QDialog*>(QStringLiteral("KeyboardDialog")));
        EXPECT_NE(dialog, nullptr);
        if (!dialog) return nullptr;
        // qWaitForWindowActive says yes for a dialog before the main window has let go.
        for (int wait = 0; wait < 200 && QApplication::activeWindow() != dialog; ++wait) QTest::qWait(10);
        EXPECT_EQ(QApplication::activeWindow(), dialog);
        EXPECT_EQ(QApplication::focusWidget(), dialog); // no list or button takes a key meant for an input
        return dialog;
    }

    // Like a user: the key goes wherever the keyboard focus is.
    static void Press(int qtKey) { QTest::keyClick(static_cast<QWidget*>(nullptr), static_cast<Qt::Key>(qtKey)); }

    static QString KeyShown(TKeyboardDialog* dialog, ConsoleInput input) {
        return dialog->KeyList->item(TKeyboardDialog::RowOf(input), 1)->text();
    }
    static void Select(TKeyboardDialog* dialog, ConsoleInput input) { dialog->KeyList->selectRow(TKeyboardDialog::RowOf(input)); }

    // The byte a key changes in the display window, pressed and held.
    uint8_t WhilePressedInGame(int qtKey, uint8_t ConsoleInputs::*byte) {
        Input().Combined.Reset();
        SendKey(Display.get(), qtKey, true);
        const uint8_t held = Input().Combined.Current().*byte;
        SendKey(Display.get(), qtKey, false);
        return held;
    }
};

TEST_F(InputOptions, TheKeyboardWindowListsEveryInputAndOpensWithoutModalityOrRun) {
    TKeyboardDialog* dialog = OpenKeyboard();
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->isModal());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_FALSE(Session().Running());
    ASSERT_EQ(dialog->KeyList->rowCount(), int{ConsoleInputCount});
    const char* const listed[][2] = {
        {"Left joystick (player 0) left", "Left arrow"}, {"Left joystick (player 0) up", "Up arrow"},
        {"Left joystick (player 0) right", "Right arrow"}, {"Left joystick (player 0) down", "Down arrow"},
        {"Left joystick (player 0) fire", "Space"},       {"Right joystick (player 1) left", "A"},
        {"Right joystick (player 1) up", "W"},            {"Right joystick (player 1) right", "D"},
        {"Right joystick (player 1) down", "S"},          {"Right joystick (player 1) fire", "Ctrl"},
        {"Reset (held)", "F1"},                           {"Select (held)", "F2"},
        {"Colour / black-and-white (toggles)", "F3"},     {"Player 0 difficulty (toggles)", "F4"},
        {"Player 1 difficulty (toggles)", "F5"},
    };
    for (int row = 0; row < ConsoleInputCount; ++row) {
        EXPECT_EQ(dialog->KeyList->item(row, 0)->text(), QString::fromLatin1(listed[row][0])) << row;
        EXPECT_EQ(dialog->KeyList->item(row, 1)->text(), QString::fromLatin1(listed[row][1])) << row;
    }
    EXPECT_TRUE(Messages.isEmpty());
}

TEST_F(InputOptions, AKeyPressedOnASelectedRowBecomesItsKeyInTheGameAndAfterARestart) {
    TKeyboardDialog* dialog = OpenKeyboard();
    ASSERT_NE(dialog, nullptr);
    Press(Qt::Key_J); // nothing selected: nothing changes
    EXPECT_EQ(Input().Keys.KeysInUse(), DefaultKeys);

    Select(dialog, Player0Fire);
    Press(Qt::Key_J);
    EXPECT_EQ(KeyShown(dialog, Player0Fire), QStringLiteral("J"));
    // The arrow keys are keys to give, not the list's navigation.
    Select(dialog, Player1Up);
    Press(Qt::Key_Up);
    EXPECT_EQ(dialog->KeyList->currentRow(), TKeyboardDialog::RowOf(Player1Up));
    EXPECT_EQ(KeyShown(dialog, Player1Up), QStringLiteral("Up arrow"));
    EXPECT_EQ(KeyShown(dialog, Player0Up), QStringLiteral("W")); // took the key's place
    EXPECT_TRUE(dialog->Status->text().contains(QStringLiteral("W")));

    EXPECT_EQ(WhilePressedInGame(Qt::Key_J, &ConsoleInputs::Inpt4), 0x00);
    EXPECT_EQ(WhilePressedInGame(Qt::Key_Space, &ConsoleInputs::Inpt4), 0x80);
    EXPECT_EQ(WhilePressedInGame(Qt::Key_Up, &ConsoleInputs::Swcha), 0xFE);
    EXPECT_EQ(WhilePressedInGame(Qt::Key_W, &ConsoleInputs::Swcha), 0xEF);

    const KeyAssignment chosen = Input().Keys.KeysInUse();
    Restart();
    EXPECT_EQ(Input().Keys.KeysInUse(), chosen);
    EXPECT_EQ(WhilePressedInGame(Qt::Key_J, &ConsoleInputs::Inpt4), 0x00);
    dialog = OpenKeyboard();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(KeyShown(dialog, Player0Fire), QStringLiteral("J"));
}

TEST_F(InputOptions, EscapeIsNeverGivenAndClosesTheKeyboardWindow) {
    TKeyboardDialog* dialog = OpenKeyboard();
    ASSERT_NE(dialog, nullptr);
    Select(dialog, ResetButton);
    for (int playerKey : {int(Qt::Key_F12), int(Qt::Key_Pause), int(Qt::Key_F9)}) {
        Press(playerKey); // the player's own keys are refused too, with a word why
        EXPECT_TRUE(dialog->findChild<QLabel*>(QStringLiteral("Status"))->text().contains(QStringLiteral("own key")));
    }
    Press(Qt::Key_Escape);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(Input().Keys.KeysInUse(), DefaultKeys);
    EXPECT_FALSE(QFileInfo::exists(SettingsPath())); // nothing to write
    EXPECT_EQ(Session().StopRequested(), 0); // the keyboard window is not the main window
    // Escape still ends a game in the display window.
    SendKey(Display.get(), Qt::Key_Escape, true);
    EXPECT_EQ(Session().StopRequested(), 1);
}

TEST_F(InputOptions, DefaultsPutsBackTheStandardKeysAndKeepsThem) {
    TKeyboardDialog* dialog = OpenKeyboard();
    ASSERT_NE(dialog, nullptr);
    Select(dialog, SelectButton);
    Press(Qt::Key_2);
    Select(dialog, Player1Right);
    Press(Qt::Key_Period);
    ASSERT_NE(Input().Keys.KeysInUse(), DefaultKeys);
    QTest::mouseClick(dialog->DefaultsButton, Qt::LeftButton);
    EXPECT_EQ(Input().Keys.KeysInUse(), DefaultKeys);
    EXPECT_EQ(KeyShown(dialog, SelectButton), QStringLiteral("F2"));
    EXPECT_EQ(KeyShown(dialog, Player1Right), QStringLiteral("D"));
    Restart();
    EXPECT_EQ(Input().Keys.KeysInUse(), DefaultKeys);
    EXPECT_EQ(WhilePressedInGame(Qt::Key_F2, &ConsoleInputs::Swchb), 0x3D);
}

TEST_F(InputOptions, PlayersShowsACheckMarkWhileSwappedAndKeepsItAfterARestart) {
    ASSERT_TRUE(Main->PlayerSwap1->isCheckable());
    EXPECT_FALSE(Main->PlayerSwap1->isChecked());
    Main->PlayerSwap1->trigger();
    EXPECT_TRUE(Main->PlayerSwap1->isChecked());
    EXPECT_EQ(WhilePressedInGame(Qt::Key_Left, &ConsoleInputs::Swcha), 0xFB); // player 1 left
    EXPECT_EQ(WhilePressedInGame(Qt::Key_Control, &ConsoleInputs::Inpt4), 0x00);

    Restart();
    EXPECT_TRUE(Main->PlayerSwap1->isChecked());
    EXPECT_EQ(WhilePressedInGame(Qt::Key_A, &ConsoleInputs::Swcha), 0xBF); // player 0 left
    Main->PlayerSwap1->trigger();
    EXPECT_FALSE(Main->PlayerSwap1->isChecked());
    Restart();
    EXPECT_FALSE(Main->PlayerSwap1->isChecked());
    EXPECT_EQ(WhilePressedInGame(Qt::Key_Left, &ConsoleInputs::Swcha), 0xBF);
    EXPECT_TRUE(Messages.isEmpty());
}

TEST_F(InputOptions, AnUnusableSettingsFileGivesTheDefaults) {
    struct Case {
        const char* Name;
        QByteArray Contents; // empty: a folder where the file should be
    };
    const Case cases[] = {
        {"binary garbage", QByteArray("\x00\xff\x13[[[=\n\x01\x02", 11)},
        {"a key that is no number", "[Keyboard]\nPlayer0Left=banana\n[Players]\nSwapped=banana\n"},
        {"Escape as a key", "[Keyboard]\nPlayer0Fire=27\n"},
        {"a key out of range", "[Keyboard]\nPlayer0Fire=999\n"},
        {"a code no key has", "[Keyboard]\nPlayer0Fire=7\n"},
        {"one key twice", "[Keyboard]\nPlayer0Fire=17\n"},
        {"unreadable", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        RemoveSettings();
        QDir().mkpath(QFileInfo(SettingsPath()).path());
        if (c.Contents.isEmpty()) {
            ASSERT_TRUE(QDir().mkdir(SettingsPath()));
        } else {
            QFile file(SettingsPath());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.Contents);
        }
        Input().Keys.UseKeys(WithKey(DefaultKeys, Player0Fire, 'J')); // whatever the last run left in memory
        Input().Keys.UsePlayersSwapped(true);
        Restart();
        EXPECT_EQ(Input().Keys.KeysInUse(), DefaultKeys);
        EXPECT_FALSE(Input().Keys.PlayersSwapped());
        EXPECT_FALSE(Main->PlayerSwap1->isChecked());
        EXPECT_EQ(WhilePressedInGame(Qt::Key_Space, &ConsoleInputs::Inpt4), 0x00);
    }
    // Choices made after an unreadable file was read go nowhere; the failure is reported once.
    Main->PlayerSwap1->trigger();
    EXPECT_TRUE(Main->PlayerSwap1->isChecked());
    TKeyboardDialog* dialog = OpenKeyboard();
    ASSERT_NE(dialog, nullptr);
    Select(dialog, Player0Fire);
    Press(Qt::Key_J);
    EXPECT_EQ(KeyShown(dialog, Player0Fire), QStringLiteral("J"));
    EXPECT_TRUE(Messages.isEmpty()); // no box waits for an answer
    EXPECT_TRUE(SettingsWriteReported());
}

TEST_F(InputOptions, ABadStoredKeyDropsThatKeyAloneAndTheOthersStay) {
    // Custom keys, one of which (Player0Fire on the Left arrow) holds another row's standard key.
    KeyAssignment custom = WithKey(DefaultKeys, Player0Fire, DefaultKeys[Player0Left]);
    custom = WithKey(custom, Player1Up, 'J');
    custom = WithKey(custom, Player0Right, 'K');
    ASSERT_TRUE(Input().Keys.UseKeys(custom));
    SaveKeySettings();
    struct Case {
        const char* Name;
        ConsoleInput Row;
        const char* Value;
        bool StandardIsFree;
    };
    const Case cases[] = {
        {"no number", Player0Right, "banana", true},
        {"a player key", Player0Right, "27", true},
        {"a code no key has", Player0Right, "7", true},
        {"an earlier stored row's key", Player1Fire, "74", true}, // 'J', Player1Up's
        {"its standard key taken", Player0Left, "banana", false}, // Player0Fire has the Left arrow
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_TRUE(Input().Keys.UseKeys(custom));
        SaveKeySettings();
        {
            const auto settings = OpenSettings();
            settings->setValue(QStringLiteral("Keyboard/") + QString::fromLatin1(ConsoleInputSettingsName(c.Row)),
                               QString::fromLatin1(c.Value));
        }
        Restart();
        const KeyAssignment& keys = Input().Keys.KeysInUse();
        EXPECT_TRUE(IsValidAssignment(keys));
        for (std::size_t row = 0; row < keys.size(); ++row) {
            if (row != c.Row) {
                EXPECT_EQ(keys[row], custom[row]) << ConsoleInputSettingsName(static_cast<ConsoleInput>(row));
            }
        }
        if (c.StandardIsFree) {
            EXPECT_EQ(keys[c.Row], DefaultKeys[c.Row]);
        }
        // The next change in Options > Keyboard writes the kept keys, not the standard ones.
        SaveKeySettings();
        Restart();
        EXPECT_EQ(Input().Keys.KeysInUse(), keys);
    }
    EXPECT_FALSE(SettingsWriteReported());
}

TEST_F(InputOptions, ASettingsFolderThatCannotBeWrittenIsReportedOncePerRunAndThePlayerGoesOn) {
    const QString folder = QFileInfo(SettingsPath()).path();
    struct Case {
        const char* Name;
        std::function<bool()> Spoil, Mend;
    };
    const Case cases[] = {
        // A file where the folder should be stops root too, who writes through permissions.
        {"a file in the folder's place",
         [folder] { return QDir(folder).removeRecursively() && QFile(folder).open(QIODevice::WriteOnly); },
         [folder] { return QFile::remove(folder); }},
        {"a read-only folder",
         [folder] {
             return QDir().mkpath(folder) &&
                    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
         },
         [folder] { return QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                             QFileDevice::ExeOwner); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        if (std::string(c.Name) == "a read-only folder" && geteuid() == 0) continue; // root writes anyway
        ASSERT_TRUE(c.Spoil());
        NewRun = SettingsReport(); // a new run of the player
        UseSettingsReport(&NewRun);
        testing::internal::CaptureStderr();
        Main->PlayerSwap1->trigger();
        Main->PlayerSwap1->trigger();
        Main->PlayerSwap1->trigger();
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(c.Mend());
        EXPECT_TRUE(Input().Keys.PlayersSwapped()); // the choice holds for this run
        std::size_t reports = 0; // the offscreen platform has things of its own to say
        for (std::size_t at = said.find("tenbrook: "); at != std::string::npos; at = said.find("tenbrook: ", at + 1))
            ++reports;
        EXPECT_EQ(reports, 1U) << said;
        EXPECT_NE(said.find(QDir::toNativeSeparators(SettingsPath()).toStdString()), std::string::npos) << said;
        EXPECT_NE(said.find(": ", said.find(".conf")), std::string::npos) << said; // and the reason
        QWidget* box = nullptr;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->objectName() == QStringLiteral("SettingsWriteReport") && window->isVisible()) box = window;
        ASSERT_NE(box, nullptr);
        EXPECT_FALSE(box->isModal());
        box->close();
        Main->PlayerSwap1->trigger();
        EXPECT_FALSE(Input().Keys.PlayersSwapped());
    }
    EXPECT_TRUE(Messages.isEmpty());
}

TEST(KeyNames, EveryKeyTheWindowsReportHasANameToShow) {
    for (int qtKey = 0; qtKey < 0x1000000 + 0x200; qtKey = qtKey == 0x7F ? 0x1000000 : qtKey + 1) {
        const int virtualKey = VirtualKeyFromQt(qtKey);
        if (virtualKey != VirtualKey::Unmapped) {
            EXPECT_TRUE(HasKeyName(virtualKey)) << std::hex << qtKey;
        }
    }
    EXPECT_STREQ(KeyName(VirtualKeyFromQt(Qt::Key_Colon)), ";"); // a shifted key is its key
    EXPECT_STREQ(KeyName(VirtualKeyFromQt(Qt::Key_F12)), "F12");
}

} // namespace
