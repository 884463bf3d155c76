/*
 * Shows the key of each console input and lets the user change it by pressing another. The dialog
 * itself holds the focus and takes key events in event(), which hands a fresh press to AssignKey
 * for the selected row. A change goes to Input().Keys first, then to the settings, then to the
 * list, because both saving and ShowKeys read the keys in use. List rows and inputs are numbered
 * differently: InputAt and RowOf convert between them.
 */
#include "ui/keyboard_dialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

#include "frontend/input/key_map.h"
#include "frontend/input/key_names.h"
#include "ui/input_options.h"
#include "ui/qt_keys.h"
#include "ui/run_loop.h"

namespace {

// Player 0's joystick, player 1's, then the panel; a joystick's left, up, right, down and fire
// in turn; the panel's switches in the table's order.
constexpr std::array<ConsoleInput, ConsoleInputCount> ListedInputs = [] {
    std::array<ConsoleInput, ConsoleInputCount> listed{};
    std::size_t next = 0;
    for (InputOwner owner : {InputOwner::Player0, InputOwner::Player1, InputOwner::Panel})
        for (InputControl control : {InputControl::Left, InputControl::Up, InputControl::Right, InputControl::Down,
                                     InputControl::Fire, InputControl::Switch})
            for (const ConsoleInputRow& row : ConsoleInputTable)
                if (row.Owner == owner && row.Control == control) listed[next++] = row.Input;
    return listed;
}();
// The array has exactly as many entries as there are inputs, so finding no repeat also proves that
// none is missing.
static_assert([] {
    std::array<bool, ConsoleInputCount> listed{};
    for (ConsoleInput input : ListedInputs) {
        if (listed[input]) return false;
        listed[input] = true;
    }
    return true;
}(), "the window lists every input once");

ConsoleInput InputAt(int row) { return ListedInputs[static_cast<std::size_t>(row)]; }

} // namespace

// The inverse of InputAt. The search cannot run off the end, since the assertion above guarantees
// that each input is listed.
int TKeyboardDialog::RowOf(ConsoleInput input) {
    const auto at = std::find(ListedInputs.begin(), ListedInputs.end(), input);
    return static_cast<int>(at - ListedInputs.begin());
}

TKeyboardDialog::TKeyboardDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("KeyboardDialog"));
    setWindowTitle(QStringLiteral("Keyboard"));
    // Every key is a candidate, arrows and Space included, so nothing inside takes the focus.
    setFocusPolicy(Qt::StrongFocus);

    auto* hint = new QLabel(
        QStringLiteral("Select an input, then press its new key. A key that another input has changes "
                       "places with this input's key. Escape ends a game and cannot be given; here it "
                       "closes this window. While Options > Players is checked, the two joysticks' "
                       "keys change places."),
        this);
    hint->setWordWrap(true);

    KeyList = new QTableWidget(ConsoleInputCount, 2, this);
    KeyList->setObjectName(QStringLiteral("KeyList"));
    KeyList->setHorizontalHeaderLabels({QStringLiteral("Console input"), QStringLiteral("Key")});
    KeyList->verticalHeader()->hide();
    KeyList->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    KeyList->horizontalHeader()->setStretchLastSection(true);
    KeyList->setSelectionBehavior(QAbstractItemView::SelectRows);
    KeyList->setSelectionMode(QAbstractItemView::SingleSelection);
    KeyList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    KeyList->setFocusPolicy(Qt::NoFocus);
    for (int row = 0; row < ConsoleInputCount; ++row)
        KeyList->setItem(row, 0, new QTableWidgetItem(QString::fromUtf8(ConsoleInputName(InputAt(row)))));
    // Every row in sight: no scrolling through fifteen rows.
    KeyList->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The fixed row height feeds the minimum size below: at a font height of 17 a row is 27 high,
    // and fifteen rows need 405 besides the header and the frame.
    KeyList->verticalHeader()->setDefaultSectionSize(KeyList->fontMetrics().height() + 10);
    KeyList->resizeColumnToContents(0);
    KeyList->setMinimumSize(KeyList->columnWidth(0) + 140 + 2 * KeyList->frameWidth(),
                            KeyList->horizontalHeader()->sizeHint().height() +
                                ConsoleInputCount * KeyList->verticalHeader()->defaultSectionSize() +
                                2 * KeyList->frameWidth());

    Status = new QLabel(this);
    Status->setObjectName(QStringLiteral("Status"));
    DefaultsButton = new QPushButton(QStringLiteral("Defaults"), this); // no mnemonic: Alt is a key to give
    DefaultsButton->setObjectName(QStringLiteral("DefaultsButton"));
    CloseButton = new QPushButton(QStringLiteral("Close"), this);
    CloseButton->setObjectName(QStringLiteral("CloseButton"));
    // Without focus or auto-default, Space and Enter cannot press a button and stay available as
    // keys to give.
    for (QPushButton* button : {DefaultsButton, CloseButton}) {
        button->setFocusPolicy(Qt::NoFocus);
        button->setAutoDefault(false);
    }
    connect(DefaultsButton, &QPushButton::clicked, this, [this] { DefaultsButtonClick(); });
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(DefaultsButton);
    buttons->addStretch();
    buttons->addWidget(CloseButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(hint);
    layout->addWidget(KeyList);
    layout->addWidget(Status);
    layout->addLayout(buttons);
    ShowKeys();
}

// Items are created on the first call and only retexted afterwards. The assignment is indexed by
// input, not by list row, hence InputAt.
void TKeyboardDialog::ShowKeys() {
    const KeyAssignment& keys = Input().Keys.KeysInUse();
    for (int row = 0; row < ConsoleInputCount; ++row) {
        const QString name = QString::fromUtf8(KeyName(keys[InputAt(row)]));
        if (QTableWidgetItem* item = KeyList->item(row, 1)) item->setText(name);
        else KeyList->setItem(row, 1, new QTableWidgetItem(name));
    }
}

void TKeyboardDialog::DefaultsButtonClick() {
    Input().Keys.UseKeys(DefaultKeys);
    SaveKeySettings();
    ShowKeys();
    Status->setText(QStringLiteral("Every input has its standard key again."));
}

// Gives the key to the selected input, or does nothing when no row is selected. WithKey builds the
// whole new assignment, so that a key already in use is exchanged in the same step.
void TKeyboardDialog::AssignKey(int virtualKey) {
    const int row = KeyList->currentRow();
    // The current row can outlast its selection, so both are checked.
    if (row < 0 || !KeyList->selectionModel()->isRowSelected(row, {})) return;
    if (!IsAssignableKey(virtualKey)) {
        // Unmapped stands for a key without a code here, which has no name to show; it is passed
        // over silently.
        if (virtualKey != VirtualKey::Unmapped)
            Status->setText(QStringLiteral("%1 is the player's own key (pause, mute, full screen or screenshot).")
                                .arg(QString::fromUtf8(KeyName(virtualKey))));
        return;
    }
    const ConsoleInput input = InputAt(row);
    // A copy, because the message below still needs the old keys after UseKeys has replaced them.
    const KeyAssignment before = Input().Keys.KeysInUse();
    // A refused assignment ends here, with the settings, the list and the status unchanged.
    if (!Input().Keys.UseKeys(WithKey(before, input, virtualKey))) return;
    SaveKeySettings();
    ShowKeys();
    QString status = QStringLiteral("%1: %2.").arg(QString::fromUtf8(ConsoleInputName(input)),
                                                     QString::fromUtf8(KeyName(virtualKey)));
    // Looks in the old keys for the input that lost its key. If this input had Left and another
    // had D, pressing D here adds that the other now has Left.
    for (int other = 0; other < ConsoleInputCount; ++other)
        if (other != input && before[static_cast<std::size_t>(other)] == virtualKey)
            status += QStringLiteral(" %1 now has %2.")
                          .arg(QString::fromUtf8(ConsoleInputName(static_cast<ConsoleInput>(other))),
                               QString::fromUtf8(KeyName(before[input])));
    Status->setText(status);
}

// Keys are taken here rather than in keyPressEvent because the base class would first use Tab to
// move the focus, and QDialog would act on Enter and Escape.
bool TKeyboardDialog::event(QEvent* event) {
    // Qt sends this before it tries shortcuts; accepting it makes the key arrive as an ordinary
    // KeyPress.
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept(); // no shortcut or mnemonic takes a key meant for an input
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // reject() only hides the window, so the same object is shown again next time.
        // Auto-repeats are swallowed, so a held key is assigned once.
        if (key->key() == Qt::Key_Escape) reject();
        else if (!key->isAutoRepeat()) AssignKey(VirtualKeyFromQt(key->key()));
        event->accept();
        return true;
    }
    if (event->type() == QEvent::KeyRelease) {
        event->accept();
        return true;
    }
    return QDialog::event(event);
}

void TKeyboardDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    ShowKeys(); // the settings may have been read again since
    Status->clear();
    // The list and the buttons refuse the focus, so the dialog has to hold it to receive the keys.
    setFocus();
}
