// The player's command line, on the real program: help, version, bad arguments, and a cartridge
// started at once with the frame rate reported.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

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

} // namespace
