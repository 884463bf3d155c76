// The main window: the catalogue of thumbnails on five tabs, the menu, the pacing timer and the
// display-surface component.
#pragma once

#include <QFileDialog>
#include <QLabel>
#include <QMainWindow>
#include <QTabBar>
#include <QTimer>

#include <array>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "frontend/session/game_session.h"
#include "ui/ximage3.h"

class QAction;
class RecentMenu;

// A picture control that reports a click, or Enter (Return, Space) while it has the keyboard
// focus; the arrow keys ask for a step to a neighbour (columns, rows).
class TImage : public QLabel {
public:
    using QLabel::QLabel;
    std::function<void()> OnClick;
    std::function<void(int columns, int rows)> OnStep;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

// A row of tabs above a page that holds the thumbnail slots.
class TTabControl : public QWidget {
public:
    explicit TTabControl(QWidget* parent);
    QTabBar Tabs;

protected:
    void paintEvent(QPaintEvent* event) override;
};

class TForm1 : public QMainWindow {
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    static constexpr QSize ClientSize{717, 411};
    static constexpr std::array<int, 4> SlotX{24, 192, 360, 528};
    static constexpr std::array<int, 3> SlotY{48, 160, 272};
    static constexpr std::chrono::milliseconds Timer1Interval = GameSession::Timer1Interval;

    TTabControl TabControl1;
    std::array<TImage*, 12> Image{}; // Image[0] is Image1
    std::vector<QPixmap> ImageList1;
    TXImage3 xmg;
    QFileDialog OpenDialog1;
    QTimer Timer1;
    QString StartDirectory;
    QString LoadedCartridge; // the file of the game loaded last, for its screenshots
    QAction* Load1 = nullptr;
    RecentMenu* Recent1 = nullptr; // File > Recent, between Load and Exit
    QAction* SaveState1 = nullptr; // File > Save State and Load State, after Recent
    QAction* LoadState1 = nullptr;
    QAction* Exit1 = nullptr;
    QAction* Keyboard1 = nullptr;
    QAction* PlayerSwap1 = nullptr;
    QAction* GamesFolder1 = nullptr; // Options > Games Folder...
    QAction* About1 = nullptr;

    void FormCreate();
    void TabControl1Change();
    void ImageClick(int slot); // Image1Click to Image12Click
    void Load1Click();
    // A cartridge named on the command line or dropped on a window starts as if chosen through
    // File > Load; false when the cartridge did not load.
    bool StartOutsideFile(const QString& path);
    // The command line's cartridge, named by its bytes: a name in no valid encoding still opens,
    // and the caption shows what of it can be shown.
    bool StartCommandLineFile(const std::string& path, const NetplayRequest* netplay = nullptr);
    // A netplay game of a chosen file (File > Netplay): the file dialog of File > Load first
    // when none is given.
    void ChooseAndStartNetplay(const NetplayRequest& request);
    bool StartNetplayFile(const QString& path, const NetplayRequest& request);
    void Exit1Click();
    void About1Click();
    void FormKeyDown(int& key);
    // Starts a File > Recent entry as File > Load starts a chosen file; a file that has gone
    // leaves the list.
    void StartRecentGame(const QString& path);
    // A cartridge loaded: it heads File > Recent and names the screenshots.
    void GameLoaded(const QString& absolutePath);
    // Reads the catalogue's files from directory from now on (StartDirectory and the dialog's folder).
    void UseGamesDirectory(const QString& directory);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void BuildMenu();
    void BuildSlots();
    // How a file chosen outside the catalogue starts: from its own folder, named after itself.
    static GameStart ChosenFileStart(const QString& path);
    void ChooseAndStart(const NetplayRequest* netplay);
    // Every start: the session loads and runs the game; the program ends afterwards if that
    // was asked for during the run. False when the cartridge did not load.
    bool Start(const GameStart& start, const NetplayRequest* netplay = nullptr);
    // File > Exit or the close box during a run: stop every run first, close afterwards.
    bool DeferCloseWhileRunning();

    bool ExitPending = false;
};

extern TForm1* Form1;
