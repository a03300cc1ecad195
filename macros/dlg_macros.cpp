/*
 * Runs the Macro Manager dialog over a CMacro store: a sorted list of macro names, the description
 * of the selected one, and buttons to clear, record, play, save or cancel. It shares two values
 * with its creator through pointers: the current macro number, kept in 1..MACRO_COUNT and updated
 * on each list selection, and the recording flag, set when recording starts. Description edits go
 * into the store as they change; Save && Close writes the store out and Cancel reloads it.
 * Recording closes the dialog and then shows the recording-warning window, which the next
 * OnInitDialog destroys.
 */
#include "dlg_macros.h"

#include "gui_messagebox.h"
#include "gui_settings_save.h"
#include "macro.h"
#include "macro_commands.h"
#include "wnd_rec_warn.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QStyle>
#include <QValidator>

#include <algorithm>

namespace {

// Descriptions and macro names are the profile's bytes, shown one character per byte.
QString to_qt(const std::string& text) {
    // fromLatin1 maps each byte to the code point of the same value and from_qt maps back, so
    // stored bytes round-trip unchanged; a typed character outside Latin-1 comes back from
    // toLatin1 as '?'.
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

std::string from_qt(const QString& text) {
    return text.toLatin1().toStdString();
}

// The stored form has no escape for a ';', so the description edit does not take one.
class DescriptionValidator : public QValidator {
  public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override {
        // Any text holding a ';' is Invalid, so typing or pasting one is refused.
        return input.contains(QLatin1Char(';')) ? Invalid : Acceptable;
    }
};

// What the user can type is limited to MACRO_DESCRIPTION_EDIT_MAX characters; a longer description from a
// hand-edited profile is shown whole and can only shrink.
void limit_description(QLineEdit* edit, int length) {
    // Taking the larger of the fixed limit and the current length keeps a longer text from being
    // cut when it is set.
    edit->setMaxLength(std::max(MACRO_DESCRIPTION_EDIT_MAX, length));
}

MacroPrompts message_box_prompts() {
    MacroPrompts prompts;
    prompts.askYesNo = [](const std::string& question) {
        // Only a Yes answer counts as agreement.
        return AfxMessageBox(to_qt(question), MB_YESNO | MB_ICONQUESTION) == IDYES;
    };
    prompts.tell = [](const std::string& text) { AfxMessageBox(to_qt(text)); };
    return prompts;
}

} // namespace

CDlgMacros::CDlgMacros(CMacro* store, int* currentMacro, BYTE* recording, QWidget* parent)
    : QDialog(parent), m_store(store), m_currentMacro(currentMacro), m_recording(recording) {
    setWindowTitle(QStringLiteral("Macro Manager"));
    m_list = new QListWidget(this);
    m_list->setSortingEnabled(true);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_edit = new QLineEdit(this);
    m_edit->setValidator(new DescriptionValidator(m_edit));
    // Starts at the fixed limit; UpdateControls raises it for a longer stored description.
    limit_description(m_edit, 0);
    m_cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    m_clear = new QPushButton(QStringLiteral("&Clear"), this);
    m_record = new QPushButton(QStringLiteral("&Record"), this);
    m_play = new QPushButton(QStringLiteral("&Play"), this);
    m_saveClose = new QPushButton(QStringLiteral("&Save && Close"), this);
    // With auto-default off and no default button, Enter in the dialog clicks none of them.
    for (QPushButton* button : {m_cancel, m_clear, m_record, m_play, m_saveClose})
        button->setAutoDefault(false);

    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Macro Name"), this), 0, 0);
    layout->addWidget(m_list, 1, 0, 4, 1);
    layout->addWidget(new QLabel(QStringLiteral("Description"), this), 5, 0);
    layout->addWidget(m_edit, 6, 0, 1, 2);
    layout->addWidget(m_clear, 1, 1);
    layout->addWidget(m_record, 2, 1);
    layout->addWidget(m_play, 3, 1);
    layout->addWidget(m_saveClose, 7, 1);
    layout->addWidget(m_cancel, 8, 1);

    connect(m_list, &QListWidget::currentRowChanged, this, [this] { OnSelectionChanged(); });
    // textChanged, unlike textEdited, fires for setText too, so every keystroke and every
    // programmatic change goes into the store at once.
    connect(m_edit, &QLineEdit::textChanged, this,
            [this](const QString& text) { OnDescriptionChanged(text); });
    // Example: a stored text of L characters, L above the limit, sets the maximum to L; an edit
    // leaving L - 1 lowers it to L - 1, so the user can delete but not add until the text is
    // within the limit.
    connect(m_edit, &QLineEdit::textEdited, this,
            [this](const QString& text) { limit_description(m_edit, static_cast<int>(text.size())); });
    connect(m_play, &QPushButton::clicked, this, [this] { OnPlay(); });
    connect(m_clear, &QPushButton::clicked, this, [this] { OnClear(); });
    connect(m_record, &QPushButton::clicked, this, [this] { OnRecord(); });
    connect(m_saveClose, &QPushButton::clicked, this, [this] { OnSaveAndClose(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { OnCancelButton(); });
}

QWidget* CDlgMacros::Control(int id) const {
    switch (id) {
    case IDOK: return m_cancel;
    case IDC_MACRO_LIST: return m_list;
    case IDC_MACRO_DESCRIPTION: return m_edit;
    case IDC_CLEAR: return m_clear;
    case IDC_RECORD: return m_record;
    case IDC_PLAY: return m_play;
    case IDC_SAVE_AND_CLOSE: return m_saveClose;
    default: return nullptr;
    }
}

int CDlgMacros::DoModal() {
    // OnInitDialog returns true in every case, so IDCANCEL comes only from a rejected exec, as by
    // Escape.
    if (!OnInitDialog()) return IDCANCEL;
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

bool CDlgMacros::OnInitDialog() {
    m_list->clear();
    for (int number = 1; number <= MACRO_COUNT; ++number)
        m_list->addItem(to_qt(MacroName(number)));
    // An out-of-range number from the creator is replaced by 1 before it selects a row.
    if (*m_currentMacro < 1 || *m_currentMacro > MACRO_COUNT) *m_currentMacro = 1;
    // Blocks currentRowChanged while the row is set, so OnSelectionChanged does not run;
    // UpdateControls is called once, directly.
    const QSignalBlocker quiet(m_list);
    m_list->setCurrentRow(*m_currentMacro - 1);
    UpdateControls();
    CloseRecordingWindow(); // a recording has ended by the time the dialog opens
    return true;
}

void CDlgMacros::OnSelectionChanged() {
    // A negative row means no selection, as while the list is cleared; the current number is then
    // left alone.
    if (m_list->currentRow() < 0) return;
    *m_currentMacro = m_list->currentRow() + 1;
    UpdateControls();
}

void CDlgMacros::OnDescriptionChanged(const QString& text) {
    m_store->SetDescription(*m_currentMacro, from_qt(text));
}

void CDlgMacros::UpdateControls() {
    const MacroManagerState state = MacroManagerStateOf(*m_store, *m_currentMacro);
    // As in the edit it replaces, setting the text is a change like typing: a record without keystrokes
    // takes "(empty)" as its description.
    const QString description = to_qt(state.description);
    // Raised before setText, or a description longer than the limit would be cut to it.
    limit_description(m_edit, static_cast<int>(description.size()));
    m_edit->setText(description);
    m_edit->setReadOnly(!state.descriptionWritable);
    m_clear->setEnabled(state.clearEnabled);
    m_play->setEnabled(state.playEnabled);
    // Record stays enabled in every state; Clear, Play and whether the description can be typed
    // into follow the store.
    m_record->setEnabled(true);
}

bool CDlgMacros::UpdateData(bool saveAndValidate) {
    // This direction shows m_description, which only the saving direction fills.
    if (!saveAndValidate) {
        limit_description(m_edit, static_cast<int>(m_description.size()));
        m_edit->setText(m_description);
        return true;
    }
    if (m_list->currentItem()) m_name = m_list->currentItem()->text();
    const QString description = m_edit->text();
    // The edit's own maximum can exceed the limit for a long stored text, so the length is checked
    // again; a too-long text keeps the dialog open with the text selected.
    if (description.size() > MACRO_DESCRIPTION_EDIT_MAX) {
        AfxMessageBox(
            QStringLiteral("Please enter no more than %1 characters.").arg(MACRO_DESCRIPTION_EDIT_MAX),
            MB_ICONEXCLAMATION);
        m_edit->setFocus();
        m_edit->selectAll();
        return false;
    }
    m_description = description;
    return true;
}

void CDlgMacros::OnOK() {
    // Closes only when the description passes UpdateData.
    if (UpdateData(true)) accept();
}

void CDlgMacros::OnPlay() {
    PlayMacroOrTell(*m_store, *m_currentMacro, message_box_prompts());
}

void CDlgMacros::OnClear() {
    ClearMacroAfterAsking(*m_store, *m_currentMacro, message_box_prompts());
    UpdateControls();
}

void CDlgMacros::OnRecord() {
    // The dialog must be able to close before anything is wiped or switched on.
    if (!UpdateData(true)) return;
    // When PrepareMacroRecording returns false the dialog stays open and the recording flag is not
    // set.
    if (!PrepareMacroRecording(*m_store, *m_currentMacro, message_box_prompts())) return;
    *m_recording = 1;
    accept();
    ShowRecordingWindow();
    // The keyboard goes back to the session (the frame gives it to its active view), not to the frame.
    if (QWidget* main = parentWidget() ? parentWidget()->window() : nullptr) main->activateWindow();
}

void CDlgMacros::OnSaveAndClose() {
    // Save runs inside the scope, which EndSaveTellingUser then receives; the dialog closes only
    // if UpdateData accepts the description, though the store is already saved.
    SettingsSaveScope save;
    m_store->Save();
    EndSaveTellingUser(save);
    OnOK();
}

void CDlgMacros::OnCancelButton() {
    // Reloading discards the description edits already written into the store; the dialog still
    // closes through OnOK and DoModal returns IDOK.
    m_store->Load();
    OnOK();
}

void CDlgMacros::ShowRecordingWindow() {
    // Created and placed once; later calls only show the existing window again.
    if (!g_pRecWarnWnd) {
        g_pRecWarnWnd = new CWndRecWarn;
        const QScreen* screen = QGuiApplication::primaryScreen();
        const int caption = g_pRecWarnWnd->style()->pixelMetric(QStyle::PM_TitleBarHeight);
        // 1024 is the width used when no primary screen is reported.
        const QRect frame = RecordingWindowRect(screen ? screen->geometry().width() : 1024, caption);
        // Without a caption the window takes the frame's whole rectangle, and at least its words' room.
        const QSize text = g_pRecWarnWnd->TextSize();
        g_pRecWarnWnd->move(frame.topLeft());
        g_pRecWarnWnd->resize(std::max(frame.width(), text.width()), std::max(frame.height(), text.height()));
    }
    g_pRecWarnWnd->showNormal();
}

void CDlgMacros::CloseRecordingWindow() {
    // Deleting a null pointer does nothing, so this also runs when no window is open; resetting
    // the global makes the next ShowRecordingWindow build a new window.
    delete g_pRecWarnWnd;
    g_pRecWarnWnd = nullptr;
}
