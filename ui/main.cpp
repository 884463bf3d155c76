// Program entry: the three windows, then Qt's event loop until the main window closes.
#include <QIcon>
#include <QPixmap>

#include <exception>

#include "platform/sdl_gamepads.h"
#include "platform/sdl_sound.h"
#include "ui/about_box.h"
#include "ui/application.h"
#include "ui/display_window.h"
#include "ui/emblem.h"
#include "ui/main_window.h"
#include "ui/qt_host.h"

int main(int argc, char** argv) {
    TenbrookApplication app(argc, argv);
    try {
        SetSoundDeviceFactory(CreateSdlSoundDevice);
        InitGamepads();
        QtHost host;
        SetHost(&host);
        app.setWindowIcon(QIcon(QPixmap::fromImage(Emblem())));
        TForm1 form1; // each window makes itself Form1, Form2, AboutBox
        TForm2 form2;
        TAboutBox aboutBox;
        form1.show();
        app.exec();
        ReleaseSoundDevice();
        SetHost(nullptr);
    } catch (const std::exception& error) {
        ShowErrorBox(error.what());
    }
    return 0;
}
