/*
 * Builds the Netplay and Input Delay submenus and turns their dialogs' answers into a
 * NetplayRequest. HostGame and JoinGame both stop the sound, ask for their details and, on a
 * cancel, call ResumeInterruptedRun; otherwise the request goes to the session or to the main
 * window, which loads a cartridge first. Port, host and delay are kept in the settings and checked
 * again when read. A delay given for this run lies over the kept one until an Input Delay entry is
 * chosen.
 */
#include "ui/netplay_menu.h"

#include <QActionGroup>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QSpinBox>

#include "frontend/options/player_options.h"
#include "ui/main_window.h"
#include "ui/run_loop.h"
#include "ui/settings.h"

namespace {

const QString HostPortSetting = QStringLiteral("Netplay/HostPort");
const QString JoinHostSetting = QStringLiteral("Netplay/JoinHost");
const QString JoinPortSetting = QStringLiteral("Netplay/JoinPort");
const QString InputDelaySetting = QStringLiteral("Netplay/InputDelay");
constexpr int MostInputDelay = 4;
constexpr uint8_t DefaultInputDelay = 1;

// Empty means that the kept delay applies.
std::optional<int> RunInputDelay;
QPointer<QActionGroup> DelayEntries; // gone with its window

// A missing entry, text that is no number, or a port outside 1 to 65535 gives DefaultNetplayPort.
// The range is checked before the cast because 70000 would otherwise wrap to 4464.
uint16_t ReadPort(const QString& name) {
    bool number = false;
    const int port = OpenSettings()->value(name).toInt(&number);
    return number && port >= 1 && port <= 65535 ? static_cast<uint16_t>(port) : DefaultNetplayPort;
}

// A stored 0 is a valid choice and is returned as such; 5, or text that is no number, gives
// DefaultInputDelay.
uint8_t KeptInputDelay() {
    bool number = false;
    const int delay = OpenSettings()->value(InputDelaySetting).toInt(&number);
    return number && delay >= 0 && delay <= MostInputDelay ? static_cast<uint8_t>(delay) : DefaultInputDelay;
}

// An entry's index in the group is its delay, since AttachInputDelayMenu adds them in rising order
// from 0. Without a menu there is nothing to show, and a delay past the last entry leaves the
// check mark where it was.
void ShowDelayChecked() {
    if (!DelayEntries) return;
    const QList<QAction*> entries = DelayEntries->actions();
    const int delay = InputDelay();
    // setChecked does not emit triggered, so showing a delay neither clears the run's override nor
    // writes the settings.
    if (delay < entries.size()) entries[delay]->setChecked(true);
}

// The host's name or address and the port, the last ones given filled in; false when cancelled.
bool AskHost(TForm1& window, QString& host, uint16_t& port) {
    QDialog dialog(&window);
    dialog.setWindowTitle(QStringLiteral("Join Game"));
    auto* form = new QFormLayout(&dialog);
    auto* hostEdit = new QLineEdit(OpenSettings()->value(JoinHostSetting).toString(), &dialog);
    hostEdit->setObjectName(QStringLiteral("JoinHost"));
    hostEdit->setPlaceholderText(QStringLiteral("a name or an address"));
    auto* portBox = new QSpinBox(&dialog);
    portBox->setObjectName(QStringLiteral("JoinPort"));
    portBox->setRange(1, 65535);
    portBox->setValue(ReadPort(JoinPortSetting));
    form->addRow(QStringLiteral("&Host:"), hostEdit);
    form->addRow(QStringLiteral("&Port:"), portBox);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    form->addRow(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // OK with a blank host counts as a cancel. This returns before anything is assigned or stored,
    // so the caller's values and the kept ones stay as they were.
    if (dialog.exec() != QDialog::Accepted || hostEdit->text().trimmed().isEmpty()) return false;
    host = hostEdit->text().trimmed();
    // The box's range of 1 to 65535 makes this cast lossless.
    port = static_cast<uint16_t>(portBox->value());
    SettingsHandle settings = OpenSettings();
    settings->setValue(JoinHostSetting, host);
    settings->setValue(JoinPortSetting, port);
    return true;
}

void HostGame(TForm1& window) {
    // The menu greys its entries only as it opens, so the state is tested again here.
    if (Session().Netplaying()) return;
    Session().StopSound();
    bool accepted = false;
    const int port = QInputDialog::getInt(&window, QStringLiteral("Host Game"), QStringLiteral("UDP &port to wait on:"),
                                          KeptHostPort(), 1, 65535, 1, &accepted);
    if (!accepted) {
        Session().ResumeInterruptedRun();
        return;
    }
    // Stored before a game is chosen, so the port is kept even if the file dialog that may follow
    // is cancelled.
    OpenSettings()->setValue(HostPortSetting, port);
    NetplayRequest request;
    request.Role = NetplayRole::Host;
    request.Port = static_cast<uint16_t>(port);
    request.InputDelay = InputDelay();
    // A game running is offered as it is; else the game to host is chosen as through File > Load.
    if (Session().Running()) {
        // The interrupted run is resumed before the session is asked for netplay; the null start
        // names no new cartridge.
        Session().ResumeInterruptedRun();
        Session().StartNetplay(nullptr, request);
        return;
    }
    window.ChooseAndStartNetplay(request);
}

// A running game without a known file cannot be opened again by path, so that case goes through
// the file dialog like having no game at all.
void JoinGame(TForm1& window) {
    if (Session().Netplaying()) return;
    Session().StopSound();
    QString host;
    uint16_t port = 0;
    if (!AskHost(window, host, port)) {
        Session().ResumeInterruptedRun();
        return;
    }
    NetplayRequest request;
    request.Role = NetplayRole::Join;
    request.Host = host.toStdString();
    request.Port = port;
    request.InputDelay = InputDelay();
    // The joiner plays the cartridge of the game running here, else the one chosen now.
    if (Session().Running() && !window.LoadedCartridge.isEmpty())
        window.StartNetplayFile(window.LoadedCartridge, request);
    else
        window.ChooseAndStartNetplay(request);
}

} // namespace

// May come before the menu exists: ShowDelayChecked then does nothing, and AttachInputDelayMenu
// checks the right entry when it is built.
void UseInputDelayForRun(int delay) {
    RunInputDelay = delay;
    ShowDelayChecked();
}

// The test is whether an override is present, not its value, so a run delay of 0 still wins over a
// kept 3.
uint8_t InputDelay() { return RunInputDelay ? static_cast<uint8_t>(*RunInputDelay) : KeptInputDelay(); }

uint16_t KeptHostPort() { return ReadPort(HostPortSetting); }

void AttachNetplayMenu(TForm1& window, QMenu& file) {
    QMenu* netplay = file.addMenu(QStringLiteral("&Netplay"));
    netplay->setObjectName(QStringLiteral("Netplay1"));
    QAction* host = netplay->addAction(QStringLiteral("&Host Game..."), &window, [&window] { HostGame(window); });
    QAction* join = netplay->addAction(QStringLiteral("&Join Game..."), &window, [&window] { JoinGame(window); });
    QAction* end = netplay->addAction(QStringLiteral("&End Netplay Game"), &window, [] {
        // Without this test the entry would also stop an ordinary run.
        if (Session().Netplaying()) Session().RequestStop();
    });
    host->setObjectName(QStringLiteral("HostGame1"));
    join->setObjectName(QStringLiteral("JoinGame1"));
    end->setObjectName(QStringLiteral("EndNetplay1"));
    QObject::connect(netplay, &QMenu::aboutToShow, netplay, [host, join, end] {
        host->setEnabled(!Session().Netplaying());
        join->setEnabled(!Session().Netplaying());
        end->setEnabled(Session().Netplaying());
    });
}

void AttachInputDelayMenu(TForm1& window, QMenu& options) {
    QMenu* delays = options.addMenu(QStringLiteral("&Input Delay"));
    delays->setObjectName(QStringLiteral("InputDelay1"));
    // A QActionGroup is exclusive by default, so checking one entry unchecks the one before.
    DelayEntries = new QActionGroup(&window);
    for (int delay = 0; delay <= MostInputDelay; ++delay) {
        QAction* entry = delays->addAction(delay == 1 ? QStringLiteral("&1 frame") : QStringLiteral("&%1 frames").arg(delay));
        entry->setCheckable(true);
        DelayEntries->addAction(entry);
        QObject::connect(entry, &QAction::triggered, &window, [delay] {
            // The override has to go, or InputDelay would keep returning it: with 3 given for the
            // run, choosing 2 clears the 3 and stores 2, which then applies.
            RunInputDelay.reset();
            OpenSettings()->setValue(InputDelaySetting, delay);
        });
    }
    ShowDelayChecked();
}
