#include "ui/run_loop.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QTimer>

#include <cstdio>
#include <memory>

#include "platform/sdl_gamepads.h"
#include "frontend/session/looping_buffer_sound.h"
#include "platform/sdl_stream_sound.h"
#include "ui/display_window.h"
#include "ui/main_window.h"
#include "ui/settings.h"

namespace {

constexpr char MutedKey[] = "sound/muted";

class QtWindows : public SessionWindows {
public:
    uint8_t* const* RowTable() override { return Form1->xmg.RowTables[0].data(); }
    void Stretch() override { Form2->StretchSurface(Form1->xmg.Surfaces[0]); }
    void StretchRows(std::span<const uint8_t> changedRows) override {
        Form2->StretchSurface(Form1->xmg.Surfaces[0], changedRows);
    }
    void RepaintChanged() override { Form2->RepaintChanged(); }
    void SetCaption(const std::string& caption) override {
        if (Form2) Form2->setWindowTitle(QString::fromStdString(caption));
    }
    // Over the window it is about, also before the window manager made any of ours active (at
    // the start): a box of no window's may go under the main window, and nothing shows it.
    void ShowMessage(const char* text) override {
        QWidget* over = QApplication::activeWindow();
        if (!over && Form2 && Form2->isVisible()) over = Form2;
        if (!over && Form1 && Form1->isVisible()) over = Form1;
        QMessageBox box(QMessageBox::NoIcon, QApplication::applicationName(), QString::fromUtf8(text),
                        QMessageBox::Ok, over);
        box.show();
        box.raise();
        box.activateWindow();
        box.exec();
    }
    void ShowWindow() override { Raise(); }
    void ShowNote(const std::string& text, bool lasting) override {
        if (Form2) Form2->ShowNote(QString::fromStdString(text), lasting);
    }
    // Once more after the events already queued: a closing file dialog hands the activation back
    // to the main window after the load.
    void TakeFocus() override {
        Raise();
        if (Form2) QTimer::singleShot(0, Form2, [] { Raise(); });
    }
    void Close() override {
        if (!Form2) return;
        if (Form2->isFullScreen()) Form2->ToggleFullScreen();
        Form2->hide();
    }
    void GameLoaded(const std::string& path) override {
        if (Form1) Form1->GameLoaded(QString::fromStdString(path));
    }

private:
    static void Raise() {
        if (!Form2) return;
        Form2->show();
        Form2->raise();
        Form2->activateWindow();
        Form2->setFocus(Qt::OtherFocusReason);
    }
};

class QtEvents : public SessionEvents {
public:
    QtEvents() {
        ReportTimer.setInterval(1000);
        QObject::connect(&ReportTimer, &QTimer::timeout, [] { Session().ReportTimerTimer(); });
    }
    void ProcessEvents() override { QCoreApplication::processEvents(); }
    void WaitForEvents() override { QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents); }
    PacingClock::time_point Now() override { return PacingClock::now(); }
    void StartTimer1(std::chrono::milliseconds interval, bool singleShot) override {
        Form1->Timer1.setSingleShot(singleShot);
        Form1->Timer1.start(interval);
    }
    void StopTimer1() override {
        if (Form1) Form1->Timer1.stop();
    }
    bool Timer1Active() const override { return Form1 && Form1->Timer1.isActive(); }
    void StartReportTimer() override { ReportTimer.start(); }
    void StopReportTimer() override { ReportTimer.stop(); }
    bool ReportTimerActive() const override { return ReportTimer.isActive(); }
    void Report(const std::string& line) override {
        std::fprintf(stderr, "%s\n", line.c_str());
        std::fflush(stderr);
    }

private:
    QTimer ReportTimer;
};

class SdlPads : public SessionPads {
public:
    void Poll() override { PollGamepads(Input()); }
};

class QtSettings : public SessionSettings {
public:
    bool ReadMuted() override { return OpenSettings()->value(MutedKey, false).toBool(); }
    void WriteMuted(bool muted) override { OpenSettings()->setValue(MutedKey, muted); }
};

bool Stereo = false; // --stereo for the stream of the next session

struct QtPorts {
    QtWindows Windows;
    QtEvents Events;
    LoopingBufferSound Loop;
    SdlPads Pads;
    QtSettings Settings;
};

// What belongs to one run of the player (a window test starts one of its own): its keyboard,
// mouse and pads, its stream output, which says once that there is no device, and its report of
// a failed settings write.
struct PlayerRun {
    SettingsReport Report;
    PlayerInput Input;
    LiveInput Live{Input.Combined};
    SdlStreamSound Stream{Stereo};
    ~PlayerRun() { UseSettingsReport(nullptr); }
};

QtPorts& Ports() {
    static QtPorts ports;
    return ports;
}

std::unique_ptr<GameSession> TheSession;
std::unique_ptr<PlayerRun> TheRun;
SoundMode Sound = SoundMode::Stream;

} // namespace

void UseSoundMode(SoundMode mode) { Sound = mode; }
void UseStereoSound(bool stereo) { Stereo = stereo; }

GameSession& StartSession() {
    QtPorts& ports = Ports();
    ports.Events.StopReportTimer();
    TheSession.reset();
    TheRun = std::make_unique<PlayerRun>();
    UseSettingsReport(&TheRun->Report);
    TheSession = std::make_unique<GameSession>(
        SessionPorts{ports.Windows, ports.Events, Sound == SoundMode::Loop ? static_cast<SessionSound&>(ports.Loop) : TheRun->Stream,
                     ports.Pads, ports.Settings},
        TheRun->Live);
    TheSession->ReadMuteSetting();
    return *TheSession;
}

GameSession& Session() { return TheSession ? *TheSession : StartSession(); }

PlayerInput& Input() {
    if (!TheRun) StartSession();
    return TheRun->Input;
}
