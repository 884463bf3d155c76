// Program entry: the command line, the three windows, then Qt's event loop until the main window
// closes.
#include <QIcon>
#include <QPixmap>
#include <QTimer>

#include <cstdio>
#include <exception>
#include <string>

#include "frontend/player_options.h"
#include "platform/sdl_gamepads.h"
#include "platform/sdl_sound.h"
#include "ui/about_box.h"
#include "ui/application.h"
#include "ui/display_window.h"
#include "ui/emblem.h"
#include "ui/main_window.h"
#include "ui/run_loop.h"

namespace {

constexpr int ExitUsage = 2;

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
    TenbrookApplication app(argc, argv);
    try {
        SetSoundDeviceFactory(CreateSdlSoundDevice);
        InitGamepads();
        GameSession& session = StartSession();
        session.Pacing = options.Pace;
        session.ReportFps = options.ReportFps;
        app.setWindowIcon(QIcon(QPixmap::fromImage(Emblem())));
        TForm1 form1; // each window makes itself Form1, Form2, AboutBox
        TForm2 form2;
        TAboutBox aboutBox;
        if (!options.GamesDirectory.empty())
            form1.UseGamesDirectory(QString::fromLocal8Bit(options.GamesDirectory.c_str()));
        form1.show();
        if (!options.Cartridge.empty()) {
            const QString cartridge = QString::fromLocal8Bit(options.Cartridge.c_str());
            QTimer::singleShot(0, &form1, [&form1, cartridge] { form1.StartOutsideFile(cartridge); });
        }
        app.exec();
        session.ShutDown();
        SetHost(nullptr);
    } catch (const std::exception& exception) {
        ShowErrorBox(exception.what());
    }
    return 0;
}
