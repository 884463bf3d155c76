/*
 * Runs the main window: a tabbed catalogue of thumbnails, the menus, and the ways of starting a
 * game. A thumbnail, the Load dialog, a recent game, a file from outside and the command line each
 * build a GameStart after Session().PrepareStart(), and all end in Start(). The window can be
 * asked to close while a game runs inside that call; the request is then kept in ExitPending, the
 * session is told to stop, and Start() closes the window once the run is over. StartDirectory is
 * the folder that catalogue files are read from.
 */
#include "ui/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLayout>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyleOptionTabWidgetFrame>
#include <QStylePainter>

#include <filesystem>
#include <system_error>

#include "frontend/input/key_map.h"
#include "ui/about_box.h"
#include "frontend/catalogue/catalogue.h"
#include "ui/catalogue_hints.h"
#include "ui/dialog_options.h"
#include "ui/display_window.h"
#include "ui/file_drop.h"
#include "ui/games_folder.h"
#include "ui/input_options.h"
#include "ui/netplay_menu.h"
#include "ui/qt_keys.h"
#include "ui/recent_games.h"
#include "ui/run_loop.h"
#include "ui/thumbnails.h"
#include "ui/window_places.h"

TForm1* Form1 = nullptr;

void TImage::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    // A press that is dragged off the picture before release does not count as a click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && OnClick) OnClick();
}

void TImage::keyPressEvent(QKeyEvent* event) {
    struct Step {
        int Key, Columns, Rows;
    };
    static constexpr Step Steps[] = {
        {Qt::Key_Left, -1, 0}, {Qt::Key_Right, 1, 0}, {Qt::Key_Up, 0, -1}, {Qt::Key_Down, 0, 1}};
    const int key = event->key();
    // Auto-repeats are left out so that holding Enter starts one game; the arrow keys below do
    // repeat.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) && !event->isAutoRepeat() && OnClick) {
        OnClick();
        return;
    }
    for (const Step& step : Steps) {
        if (key == step.Key && OnStep) {
            OnStep(step.Columns, step.Rows);
            return;
        }
    }
    QLabel::keyPressEvent(event);
}

void TImage::paintEvent(QPaintEvent* event) {
    QLabel::paintEvent(event);
    if (!hasFocus()) return;
    QPainter painter(this);
    painter.setPen(QPen(palette().color(QPalette::Highlight), 3));
    // The inset keeps the 3-wide pen inside the widget: at width 100 the side lines are centred on
    // 1 and 98 and cover 0 to 2 and 97 to 99.
    painter.drawRect(rect().adjusted(1, 1, -2, -2));
}

TTabControl::TTabControl(QWidget* parent) : QWidget(parent), Tabs(this) {
    for (int group = 1; group <= 5; ++group) Tabs.addTab(QStringLiteral("Group %1").arg(group));
    Tabs.move(4, 2);
    Tabs.adjustSize();
}

void TTabControl::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionTabWidgetFrame frame;
    frame.initFrom(this);
    // The frame starts at the bottom edge of the tab bar, so the tabs appear joined to the page.
    frame.rect = rect().adjusted(0, Tabs.geometry().bottom(), 0, 0);
    painter.drawPrimitive(QStyle::PE_FrameTabWidget, frame);
}

TForm1::TForm1(QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                              Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      TabControl1(this), xmg(&TabControl1), OpenDialog1(this) {
    Form1 = this;
    setWindowTitle(QStringLiteral("Tenbrook:  Atari 2600 VCS Game Player"));
    TabControl1.setFixedSize(ClientSize);
    setCentralWidget(&TabControl1);
    // The menu and the slots must exist before FormCreate, which fills the pictures and refreshes
    // the hints.
    BuildMenu();
    BuildSlots();
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    OpenDialog1.setOptions(FileDialogOptions);
    OpenDialog1.setAcceptMode(QFileDialog::AcceptOpen);
    OpenDialog1.setFileMode(QFileDialog::ExistingFile);
    OpenDialog1.setNameFilters({QStringLiteral("Binary files (*.bin *.a26)"), QStringLiteral("All files (*)")});

    Timer1.setInterval(Timer1Interval);
    Timer1.setTimerType(Qt::PreciseTimer);
    connect(&Timer1, &QTimer::timeout, this, [] { Session().Timer1Timer(); });
    connect(&TabControl1.Tabs, &QTabBar::currentChanged, this, [this] { TabControl1Change(); });

    FormCreate();
    setAcceptDrops(true);

    adjustSize();
    // Centring comes first, so that a remembered position can replace it.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    RestoreWindowPosition(*this, MainWindowPlace);
    RememberWindowPlace(*this, MainWindowPlace, false);
}

TForm1::~TForm1() {
    // Cleared only if it still points here, so that destroying one window does not unset another
    // that has since taken its place.
    if (Form1 == this) Form1 = nullptr;
}

void TForm1::BuildMenu() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    Load1 = file->addAction(QStringLiteral("&Load"), this, [this] { Load1Click(); });
    Recent1 = new RecentMenu(QStringLiteral("&Recent"), this, [this](const QString& path) { StartRecentGame(path); });
    file->addMenu(Recent1);
    // The current slot's state of the game running (F7 and F8 in the game's window). The keys
    // show after a tab, as the menu's shortcut column, without being the action's shortcut: the
    // game's window takes them itself, and a shortcut too would act twice or in the main window.
    SaveState1 = file->addAction(QStringLiteral("&Save State\tF7"), this, [] { Session().SaveStateSlot(); });
    LoadState1 = file->addAction(QStringLiteral("Loa&d State\tF8"), this, [] { Session().LoadStateSlot(); });
    AttachNetplayMenu(*this, *file);
    Exit1 = file->addAction(QStringLiteral("E&xit"), this, [this] { Exit1Click(); });
    QMenu* options = menuBar()->addMenu(QStringLiteral("&Options"));
    // These two entries get their actions from AttachInputOptions, which therefore has to run
    // after both are created.
    Keyboard1 = options->addAction(QStringLiteral("&Keyboard"));
    PlayerSwap1 = options->addAction(QStringLiteral("&Players"));
    GamesFolder1 = options->addAction(QStringLiteral("&Games Folder..."), this, [this] { ChooseGamesFolder(*this); });
    AttachInputDelayMenu(*this, *options);
    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    About1 = help->addAction(QStringLiteral("&About..."), this, [this] { About1Click(); });
    Load1->setObjectName(QStringLiteral("Load1"));
    Exit1->setObjectName(QStringLiteral("Exit1"));
    Keyboard1->setObjectName(QStringLiteral("Keyboard1"));
    PlayerSwap1->setObjectName(QStringLiteral("PlayerSwap1"));
    GamesFolder1->setObjectName(QStringLiteral("GamesFolder1"));
    About1->setObjectName(QStringLiteral("About1"));
    AttachInputOptions(*this);
}

void TForm1::BuildSlots() {
    ImageList1 = BuildImageList();
    for (int slot = 1; slot <= 12; ++slot) {
        auto* image = new TImage(&TabControl1);
        image->setObjectName(QStringLiteral("Image%1").arg(slot));
        // Slots count from 1, four to a row: slot 7 gives column 2 and row 1.
        image->setGeometry(SlotX[(slot - 1) % 4], SlotY[(slot - 1) / 4], ThumbnailWidth, ThumbnailHeight);
        image->setCursor(Qt::PointingHandCursor);
        image->OnClick = [this, slot] { ImageClick(slot); };
        image->setFocusPolicy(Qt::StrongFocus); // arrow keys and Enter choose and start a game
        // A step off the left, right or bottom edge does nothing, so Right on slot 4 does not wrap
        // to slot 5.
        image->OnStep = [this, slot](int columns, int rows) {
            const int column = (slot - 1) % 4 + columns, row = (slot - 1) / 4 + rows;
            if (column >= 0 && column < 4 && row >= 0 && row < 3)
                Image[static_cast<std::size_t>(row * 4 + column)]->setFocus(Qt::TabFocusReason);
            else if (row < 0)
                TabControl1.Tabs.setFocus(Qt::BacktabFocusReason); // up from the top row: the tabs
        };
        Image[static_cast<std::size_t>(slot - 1)] = image;
    }
}

void TForm1::FormCreate() {
    // A filter on the application sees events for every window, so eventFilter has to pick out
    // this window's own.
    qApp->installEventFilter(this); // key preview: Escape anywhere in this window is seen first
    const QString kept = KeptGamesFolder(); // --games, read after this, wins for its run
    StartDirectory = kept.isEmpty() ? QDir::currentPath() : kept;
    xmg.SetUpDisplaySurface();
    Session().StartUp(); // the sound output, and the mute kept from the last time
    TabControl1.Tabs.setCurrentIndex(0);
    // The first tab is already current, so setCurrentIndex(0) emits no signal and the pictures
    // need this direct call.
    TabControl1Change();
    OpenDialog1.setDirectory(StartDirectory);
}

void TForm1::TabControl1Change() {
    const int tab = TabControl1.Tabs.currentIndex();
    for (int slot = 1; slot <= 12; ++slot) {
        TImage* image = Image[static_cast<std::size_t>(slot - 1)];
        // The image list is flat, twelve to a tab: the third tab (index 2) and slot 5 give index
        // 28.
        image->setPixmap(ImageList1[static_cast<std::size_t>(tab * 12 + slot - 1)]);
        image->repaint();
    }
    ShowCatalogueHints(*this);
}

// Changes the folder for this run only; nothing is written to the settings here. The path is made
// absolute, so a later change of working directory does not affect it.
void TForm1::UseGamesDirectory(const QString& directory) {
    StartDirectory = QDir(directory).absolutePath();
    OpenDialog1.setDirectory(StartDirectory);
    ShowCatalogueHints(*this);
}

void TForm1::ImageClick(int slot) {
    const CatalogueEntry& row = Catalogue[static_cast<std::size_t>(TabControl1.Tabs.currentIndex())]
                                         [static_cast<std::size_t>(slot - 1)];
    GameStart start;
    // Directory holds bytes in the system's file name encoding, while Path below is UTF-8.
    start.Directory = QFile::encodeName(StartDirectory).toStdString();
    start.FileName = row.FileName;
    start.Caption = row.Caption;
    start.Path = QDir(StartDirectory).absoluteFilePath(QString::fromUtf8(row.FileName)).toStdString();
    Session().PrepareStart();
    Start(start);
}

void TForm1::Load1Click() { ChooseAndStart(nullptr); }

// File > Load's dialog, then the start of the file chosen, alone or as a netplay game.
void TForm1::ChooseAndStart(const NetplayRequest* netplay) {
    // Done before the dialog opens, so the cancel path has to undo it with ResumeInterruptedRun.
    Session().PrepareStart();
    OpenDialog1.setDirectory(LoadDialogFolder(StartDirectory));
    if (OpenDialog1.exec() != QDialog::Accepted || OpenDialog1.selectedFiles().isEmpty()) {
        Session().ResumeInterruptedRun();
        return;
    }
    // Kept before the start, so the folder is remembered even if the file is then refused.
    KeepLoadFolder(QFileInfo(OpenDialog1.selectedFiles().constFirst()).absolutePath());
    Start(ChosenFileStart(OpenDialog1.selectedFiles().constFirst()), netplay);
}

// Splits the path for the session: /games/a.bin gives Directory /games and FileName a.bin, with
// the file name serving as the caption too.
GameStart TForm1::ChosenFileStart(const QString& path) {
    const QFileInfo chosen(path);
    GameStart start;
    start.Directory = QFile::encodeName(chosen.absolutePath()).toStdString(); // Qt's dialog leaves it alone
    start.FileName = QFile::encodeName(chosen.fileName()).toStdString();
    start.Caption = chosen.fileName().toStdString();
    start.CaptionBeforeLoad = true;
    start.Path = chosen.absoluteFilePath().toStdString();
    return start;
}

void TForm1::StartRecentGame(const QString& path) {
    // The entry is forgotten only when the start failed and the file is gone; a file that exists
    // but was refused stays in the list.
    if (!StartOutsideFile(path) && !QFileInfo(path).isFile()) ForgetRecentGame(path);
}

bool TForm1::StartOutsideFile(const QString& path) {
    Session().PrepareStart();
    return Start(ChosenFileStart(QFileInfo(path).absoluteFilePath()));
}

void TForm1::ChooseAndStartNetplay(const NetplayRequest& request) { ChooseAndStart(&request); }

bool TForm1::StartNetplayFile(const QString& path, const NetplayRequest& request) {
    Session().PrepareStart();
    return Start(ChosenFileStart(QFileInfo(path).absoluteFilePath()), &request);
}

bool TForm1::StartCommandLineFile(const std::string& path, const NetplayRequest* netplay) {
    Session().PrepareStart();
    std::error_code error;
    // The overload with an error code does not throw on a file system error; the path is then used
    // as it was given.
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    const std::filesystem::path file = error ? std::filesystem::path(path) : absolute;
    GameStart start;
    start.Directory = file.parent_path().string();
    start.FileName = file.filename().string();
    // Directory and FileName keep the bytes from the command line; only the caption and Path go
    // through Qt's decoding to become UTF-8.
    start.Caption = QFile::decodeName(QByteArray::fromStdString(start.FileName)).toStdString();
    start.CaptionBeforeLoad = true;
    start.Path = QFile::decodeName(QByteArray::fromStdString(file.string())).toStdString();
    return Start(start, netplay);
}

// The common end of every start; a null netplay means a game played alone. The result tells
// whether the session started the game.
bool TForm1::Start(const GameStart& start, const NetplayRequest* netplay) {
    const bool started = netplay ? Session().StartNetplay(&start, *netplay) : Session().StartGame(start);
    // A close asked for during the run was put off by DeferCloseWhileRunning. The flag is cleared
    // before close(), which now finds nothing running and goes through.
    if (ExitPending && !Session().Running()) {
        ExitPending = false;
        close();
    }
    return started;
}

void TForm1::GameLoaded(const QString& absolutePath) {
    NoteGameStarted(absolutePath);
    LoadedCartridge = absolutePath;
}

// Returns true when the close must wait: it notes the request and asks the run to stop, without
// waiting for it. Callers must then leave the window open.
bool TForm1::DeferCloseWhileRunning() {
    if (!Session().Running()) return false;
    ExitPending = true;
    Session().RequestStop();
    return true;
}

void TForm1::Exit1Click() {
    if (DeferCloseWhileRunning()) return;
    close();
}

void TForm1::closeEvent(QCloseEvent* event) {
    // Ignoring the event keeps the window alive while the game unwinds; Start() then calls close()
    // and this handler runs a second time.
    if (DeferCloseWhileRunning()) {
        event->ignore();
        return;
    }
    Session().ShutDown();
    event->accept();
    // Asked for explicitly, so the program's end does not depend on this being the last window
    // open.
    QCoreApplication::quit();
}

void TForm1::dragEnterEvent(QDragEnterEvent* event) { AcceptFileDrag(*event); }

void TForm1::dropEvent(QDropEvent* event) { StartDroppedFile(*event); }

void TForm1::About1Click() { AboutBox->exec(); }

void TForm1::FormKeyDown(int& key) {
    if (key == VirtualKey::Escape) Session().RequestStop();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == this && event->type() == QEvent::WindowActivate) ShowCatalogueHints(*this); // files may have come or gone
    // Dialogs are windows of their own, so Escape pressed in one does not stop the game from here.
    // The widget check must come before the cast.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == this) {
        int key = VirtualKeyFromQt(static_cast<QKeyEvent*>(event)->key());
        FormKeyDown(key);
    }
    // The key is only watched, not consumed, so the focused widget still gets it. A press that a
    // child ignores passes here again for its parent, so FormKeyDown must tolerate repeats.
    return QMainWindow::eventFilter(watched, event);
}
