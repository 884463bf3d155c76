// The player's command line, on the real program: help, version, bad arguments, and a cartridge
// started at once with the frame rate reported.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstdio>
#include <string>

#include "tenbrook_version.h"
#include "ui/run_loop.h"
#include "ui_test_support.h"

namespace {

struct Finished {
    int Status;
    QString Out, Err;
};

// The player runs with a home and configuration folder of its own, never the user's.
void UseScratchHome(QProcess& player, const QTemporaryDir& home) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
    player.setProcessEnvironment(environment);
}

Finished RunPlayer(const QStringList& arguments) {
    QTemporaryDir home;
    QProcess player;
    UseScratchHome(player, home);
    player.start(QStringLiteral(TENBROOK_PLAYER), arguments);
    EXPECT_TRUE(player.waitForFinished(20000));
    return {player.exitCode(), QString::fromUtf8(player.readAllStandardOutput()),
            QString::fromUtf8(player.readAllStandardError())};
}

TEST(PlayerProgram, HelpVersionAndBadArguments) {
    const Finished help = RunPlayer({QStringLiteral("--help")});
    EXPECT_EQ(help.Status, 0);
    EXPECT_TRUE(help.Out.startsWith(QStringLiteral("usage: tenbrook [OPTIONS] [CARTRIDGE]")));
    for (const char* text : {"--pace console", "--pace 11ms", "--report-fps", "--version", "Escape", "F1 / F2"})
        EXPECT_TRUE(help.Out.contains(QLatin1String(text))) << text;
    EXPECT_TRUE(help.Err.isEmpty());

    const Finished version = RunPlayer({QStringLiteral("--version")});
    EXPECT_EQ(version.Status, 0);
    EXPECT_EQ(version.Out, QStringLiteral("tenbrook %1\n").arg(QLatin1String(TenbrookVersion)));

    const QStringList bad[] = {{QStringLiteral("--frobnicate")},
                               {QStringLiteral("--pace")},
                               {QStringLiteral("--pace"), QStringLiteral("warp")},
                               {QStringLiteral("a.bin"), QStringLiteral("b.bin")}};
    for (const QStringList& arguments : bad) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const Finished run = RunPlayer(arguments);
        EXPECT_EQ(run.Status, 2);
        EXPECT_TRUE(run.Out.isEmpty());
        EXPECT_TRUE(run.Err.contains(QStringLiteral("usage: tenbrook"))) << run.Err.toStdString();
    }
}

TEST(PlayerProgram, WithoutADisplayItSaysSoInOneLineAndHelpAndVersionStillWork) {
    struct Case {
        const char* Name;
        const char* Platform; // nullptr: Qt's own choice
        const char* Display;  // nullptr: none
    };
    const Case cases[] = {
        {"no display at all", nullptr, nullptr},
        {"X11 named, no server there", "xcb", ":97"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto run = [&c](const QStringList& arguments) {
            QTemporaryDir home;
            QProcess player;
            UseScratchHome(player, home);
            QProcessEnvironment environment = player.processEnvironment();
            for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
                environment.remove(QLatin1String(name));
            if (c.Platform) environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QLatin1String(c.Platform));
            if (c.Display) environment.insert(QStringLiteral("DISPLAY"), QLatin1String(c.Display));
            player.setProcessEnvironment(environment);
            player.start(QStringLiteral(TENBROOK_PLAYER), arguments);
            EXPECT_TRUE(player.waitForFinished(20000));
            return Finished{player.exitStatus() == QProcess::NormalExit ? player.exitCode() : -1,
                            QString::fromUtf8(player.readAllStandardOutput()),
                            QString::fromUtf8(player.readAllStandardError())};
        };
        const Finished play = run({QStringLiteral(TENBROOK_CARTRIDGE_DIR "/game.bin")});
        EXPECT_EQ(play.Status, 1);
        EXPECT_TRUE(play.Out.isEmpty());
        EXPECT_EQ(play.Err.count(QLatin1Char('\n')), 1) << play.Err.toStdString();
        EXPECT_TRUE(play.Err.startsWith(QStringLiteral("tenbrook: no display"))) << play.Err.toStdString();

        const Finished help = run({QStringLiteral("--help")});
        EXPECT_EQ(help.Status, 0);
        EXPECT_TRUE(help.Out.startsWith(QStringLiteral("usage: tenbrook")));
        const Finished version = run({QStringLiteral("--version")});
        EXPECT_EQ(version.Status, 0);
        EXPECT_EQ(version.Out, QStringLiteral("tenbrook %1\n").arg(QLatin1String(TenbrookVersion)));
    }
}

TEST(PlayerProgram, ACartridgeOnTheCommandLineStartsAtOnceAndReportsItsFrameRate) {
    QTemporaryDir home;
    QProcess player;
    UseScratchHome(player, home);
    player.setWorkingDirectory(home.path());
    player.start(QStringLiteral(TENBROOK_PLAYER),
                 {QStringLiteral("--report-fps"), QStringLiteral(TENBROOK_CARTRIDGE_DIR "/game.bin")});
    QString reports;
    const QRegularExpression report(QStringLiteral("^fps=[0-9]+\\.[0-9]$"), QRegularExpression::MultilineOption);
    for (int waited = 0; waited < 20000 && reports.count(report) < 2; waited += 50) {
        player.waitForReadyRead(50);
        reports += QString::fromUtf8(player.readAllStandardError());
    }
    player.kill();
    player.waitForFinished();
    EXPECT_GE(reports.count(report), 2) << reports.toStdString();
}

// SIGTERM and SIGINT during a game end the player as its close button does: a normal exit with
// status 0, the settings written and no lock file of theirs left behind.
TEST(PlayerProgram, SigtermAndSigintDuringAGameEndItCleanly) {
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        QTemporaryDir home;
        QProcess player;
        UseScratchHome(player, home);
        player.setWorkingDirectory(home.path());
        player.start(QStringLiteral(TENBROOK_PLAYER),
                     {QStringLiteral("--report-fps"), QStringLiteral(TENBROOK_CARTRIDGE_DIR "/game.bin")});
        QString said;
        for (int waited = 0; waited < 20000 && !said.contains(QStringLiteral("fps=")); waited += 50) {
            player.waitForReadyRead(50);
            said += QString::fromUtf8(player.readAllStandardError());
        }
        ASSERT_TRUE(said.contains(QStringLiteral("fps="))) << said.toStdString();
        ::kill(static_cast<pid_t>(player.processId()), signal);
        if (!player.waitForFinished(20000)) {
            player.kill();
            player.waitForFinished();
            FAIL() << "the player went on after the signal";
        }
        EXPECT_EQ(player.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(player.exitCode(), 0);
        const QString settings = home.filePath(QStringLiteral(".config/Tenbrook/Tenbrook.conf"));
        EXPECT_FALSE(QFileInfo::exists(settings + QStringLiteral(".lock")));
    }
}

class CommandLineStart : public PlayerWindows {};

TEST_F(CommandLineStart, StartsLikeFileLoadInTheFilesFolder) {
    QDir(StartDir.path()).mkdir(QStringLiteral("games"));
    const QString folder = StartDir.filePath(QStringLiteral("games"));
    WriteCartridge("games/orchard.bin", VsyncCartridge(0x84));
    When([] { return Session().Running() && Machine.FrameCounter >= 3; }, [this, folder] {
        EXPECT_EQ(Display->windowTitle(), QStringLiteral("orchard.bin"));
        EXPECT_EQ(QDir::currentPath(), QFileInfo(folder).canonicalFilePath());
        EXPECT_EQ(QApplication::focusWidget(), Display.get());
        SendKey(Display.get(), Qt::Key_Escape, true);
    });
    Main->StartOutsideFile(QStringLiteral("games/orchard.bin")); // relative to the working directory
    EXPECT_TRUE(Messages.isEmpty());
    EXPECT_FALSE(Session().Running());

    Main->StartOutsideFile(QStringLiteral("missing.bin"));
    EXPECT_EQ(Messages, QStringList{QStringLiteral("File not found!")});
}

// A name in no valid encoding (Latin-1 bytes here) cannot pass through text and back.
TEST_F(CommandLineStart, ANameThatIsNoTextOpensByItsBytes) {
    const std::string folder = QFile::encodeName(StartDir.path()).toStdString();
    const std::string name = "caf\xe9 \xff.bin";
    {
        const QByteArray image = VsyncCartridge(0x84);
        std::FILE* file = std::fopen((folder + "/" + name).c_str(), "wb");
        ASSERT_NE(file, nullptr);
        ASSERT_EQ(std::fwrite(image.constData(), 1, static_cast<std::size_t>(image.size()), file),
                  static_cast<std::size_t>(image.size()));
        std::fclose(file);
    }
    QString caption;
    for (const std::string& path : {folder + "/" + name, name}) { // absolute, and relative to the working directory
        SCOPED_TRACE(path);
        caption.clear();
        When([] { return Session().Running() && Machine.FrameCounter >= 3; }, [this, &caption] {
            caption = Display->windowTitle();
            SendKey(Display.get(), Qt::Key_Escape, true);
        });
        EXPECT_TRUE(Main->StartCommandLineFile(path));
        EXPECT_TRUE(caption.startsWith(QStringLiteral("caf"))) << caption.toStdString();
        EXPECT_TRUE(caption.endsWith(QStringLiteral(".bin"))) << caption.toStdString();
    }
    EXPECT_TRUE(Messages.isEmpty());
}

} // namespace
