// Program entry: the command line, the three windows, then Qt's event loop until the main window
// closes.
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QIcon>
#include <QPixmap>
#include <QSocketNotifier>
#include <QTimer>
#include <QWindow>

#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <functional>
#include <string>
#include <utility>

#include "frontend/options/player_options.h"
#include "platform/sdl_gamepads.h"
#include "platform/sdl_sound.h"
#include "ui/about_box.h"
#include "ui/application.h"
#include "ui/display_window.h"
#include "ui/emblem.h"
#include "ui/main_window.h"
#include "ui/netplay_menu.h"
#include "ui/run_loop.h"
#include "ui/x11_key_repeat.h"

namespace {

constexpr int ExitUsage = 2;
constexpr int ExitNoDisplay = 1;

QtMessageHandler ToolkitMessages = nullptr;

// While the toolkit starts: without a display Qt gives up with advice to reinstall and aborts.
// Say what is missing in one line instead, and end as a failed start.
void StartingToolkitMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtFatalMsg) {
        std::fputs("tenbrook: no display to open a window on (X11: set DISPLAY; Wayland: set WAYLAND_DISPLAY)\n",
                   stderr);
        std::_Exit(ExitNoDisplay);
    }
    if (context.category && std::strncmp(context.category, "qt.qpa", 6) == 0) return; // the line above says it
    if (ToolkitMessages) ToolkitMessages(type, context, message);
}

// Runs an action once, after the window's first expose (from the event loop: the action may
// run a game).
class OnceExposed : public QObject {
public:
    OnceExposed(QWidget& widget, std::function<void()> action) : Action(std::move(action)) {
        if (QWindow* window = widget.windowHandle()) {
            Window = window;
            window->installEventFilter(this);
            if (window->isExposed()) Run();
        } else {
            Run();
        }
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Expose && Window->isExposed()) Run();
        return false;
    }

private:
    void Run() {
        if (Window) Window->removeEventFilter(this);
        if (std::function<void()> action = std::exchange(Action, {})) QTimer::singleShot(0, this, std::move(action));
    }
    QWindow* Window = nullptr;
    std::function<void()> Action;
};

// SIGTERM and SIGINT close the main window as its close button does, so a game stops, the
// windows' places and the settings are written, and no lock file is left behind. The handler
// only writes a byte; the event loop reads it.
int QuitSignalPipe[2] = {-1, -1};

void OnQuitSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(QuitSignalPipe[1], &byte, 1);
}

void CloseOnQuitSignals(QWidget& mainWindow) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, QuitSignalPipe) != 0) return;
    auto* notifier = new QSocketNotifier(QuitSignalPipe[0], QSocketNotifier::Read, &mainWindow);
    QObject::connect(notifier, &QSocketNotifier::activated, &mainWindow, [&mainWindow] {
        char bytes[16];
        while (::read(QuitSignalPipe[0], bytes, sizeof bytes) > 0) {
        }
        // A box waiting for an answer would hold the program open: each is answered no first.
        for (int boxes = 0; boxes < 16; ++boxes) {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal) break;
            if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
            else modal->close();
        }
        mainWindow.close();
    });
    struct sigaction action {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

} // namespace

int main(int argc, char** argv) {
    PlayerOptions options;
    std::string error;
    switch (ParsePlayerOptions(argc, argv, options, error)) {
    case PlayerCommand::Help:
        std::fputs(PlayerUsage, stdout);
        return 0;
    case PlayerCommand::Version:
        std::printf("tenbrook %s\n", TenbrookVersion);
        return 0;
    case PlayerCommand::Usage:
        std::fprintf(stderr, "tenbrook: %s\n%s", error.c_str(), PlayerUsage);
        return ExitUsage;
    case PlayerCommand::Run:
        break;
    }
    ToolkitMessages = qInstallMessageHandler(StartingToolkitMessage);
    TenbrookApplication app(argc, argv);
    qInstallMessageHandler(ToolkitMessages);
    UseDetectableAutoRepeat(); // else the game's window tells repeats by their times
    try {
        SetSoundDeviceFactory(CreateSdlSoundDevice);
        InitGamepads();
        UseSoundMode(options.Sound);
        UseStereoSound(options.Stereo);
        GameSession& session = StartSession();
        session.Pacing = options.Pace;
        session.ReportFps = options.ReportFps;
        session.RecordFile = options.RecordFile;
        session.ReplayFile = options.ReplayFile;
        app.setWindowIcon(QIcon(QPixmap::fromImage(Emblem())));
        TForm1 form1; // each window makes itself Form1, Form2, AboutBox
        TForm2 form2;
        TAboutBox aboutBox;
        if (!options.GamesDirectory.empty())
            form1.UseGamesDirectory(QFile::decodeName(options.GamesDirectory.c_str()));
        CloseOnQuitSignals(form1);
        if (options.InputDelay >= 0) UseInputDelayForRun(options.InputDelay);
        form1.show();
        // Once the main window is on the screen: a refusal's box then goes over it, not under.
        OnceExposed startFile(form1, [&form1, &options] {
            if (options.Cartridge.empty()) return;
            if (options.Net == PlayerOptions::Netplay::None) {
                form1.StartCommandLineFile(options.Cartridge);
                return;
            }
            NetplayRequest request;
            request.Role = options.Net == PlayerOptions::Netplay::Host ? NetplayRole::Host : NetplayRole::Join;
            request.Host = options.NetHost;
            request.Port = options.NetPort != 0 ? options.NetPort
                           : request.Role == NetplayRole::Host ? KeptHostPort() : DefaultNetplayPort;
            request.InputDelay = InputDelay();
            form1.StartCommandLineFile(options.Cartridge, &request);
        });
        app.exec();
        session.ShutDown();
    } catch (const std::exception& exception) {
        ShowErrorBox(exception.what());
    }
    return 0;
}
