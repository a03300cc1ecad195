/*
 * A Qt dialog that binds a key, with or without Ctrl and Shift, to a terminal function. The
 * widgets and the logic meet in m_choice: UpdateData(true) copies the widgets into it, the free
 * functions of the same names fill it in or apply it, and UpdateData(false) shows its texts again.
 * OnInitDialog must fill the lists before exec, and DoModal calls it first. When a map function
 * reports a change, MapChanged refreshes the view and calls m_onMapChanged if it is set. Control
 * hands out the widgets by resource id.
 */
#include "dlg_key_map.h"

#include "gui_messagebox.h"
#include "term_funcs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// Names and descriptions are the profile's bytes, shown one character per byte.
QString to_qt(const std::string& text) {
    // fromLatin1 maps each byte to the code point of the same value, so from_qt gives back the
    // same bytes.
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

std::string from_qt(const QString& text) {
    return text.toLatin1().toStdString();
}

// The edit breaks lines at LF; the CR of each CR LF would show as a character.
QString lines_for_edit(const std::string& text) {
    QString lines = to_qt(text);
    lines.remove(QLatin1Char('\r'));
    return lines;
}

// The dialog's size in dialog units, a quarter of the average character width across and an eighth of the
// font's height down.
constexpr int kWidthDialogUnits = 237;
// With an average character width of 7 pixels and a height of 16, the dialog opens at 237 * 7 / 4
// = 414 by 224 * 16 / 8 = 448.
constexpr int kHeightDialogUnits = 224;

} // namespace

CDlgKeyMap::CDlgKeyMap(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Map Keyboard"));

    auto* functionGroup = new QGroupBox(QStringLiteral("New Function"), this);
    m_functionList = new QComboBox(functionGroup);
    m_functionList->setMaxVisibleItems(16);
    m_otherKeys = new QPlainTextEdit(functionGroup);
    m_otherKeys->setReadOnly(true);
    m_otherKeys->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* functionLayout = new QVBoxLayout(functionGroup);
    functionLayout->addWidget(m_functionList);
    functionLayout->addWidget(
        new QLabel(QStringLiteral("Other keys already mapped to this function:"), functionGroup));
    functionLayout->addWidget(m_otherKeys);

    auto* keyGroup = new QGroupBox(QStringLiteral("Key"), this);
    m_ctrl = new QCheckBox(QStringLiteral("Ctrl"), keyGroup);
    m_shift = new QCheckBox(QStringLiteral("Shift"), keyGroup);
    m_keyList = new QComboBox(keyGroup);
    m_keyList->setMaxVisibleItems(16);
    auto* keyLayout = new QHBoxLayout(keyGroup);
    keyLayout->addWidget(m_ctrl);
    keyLayout->addWidget(m_shift);
    keyLayout->addWidget(m_keyList, 1);

    auto* currentGroup = new QGroupBox(QStringLiteral("Current function for this key"), this);
    m_currentFunction = new QLabel(currentGroup);
    m_currentFunction->setAlignment(Qt::AlignCenter);
    auto* currentLayout = new QVBoxLayout(currentGroup);
    currentLayout->addWidget(m_currentFunction);

    m_mapThisKey = new QPushButton(QStringLiteral("Map This Key"), this);
    m_resetThisKey = new QPushButton(QStringLiteral("Reset This Key"), this);
    m_resetAllKeys = new QPushButton(QStringLiteral("Reset All Keys"), this);
    m_close = new QPushButton(QStringLiteral("Close"), this);
    // Only Close is the default button, so Enter presses Close rather than whichever of these
    // three buttons has focus.
    for (QPushButton* button : {m_mapThisKey, m_resetThisKey, m_resetAllKeys})
        button->setAutoDefault(false);
    m_close->setDefault(true);

    auto* buttons = new QGridLayout;
    buttons->addWidget(m_mapThisKey, 0, 0);
    buttons->addWidget(m_resetThisKey, 0, 1);
    buttons->addWidget(m_resetAllKeys, 1, 0);
    buttons->addWidget(m_close, 1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(keyGroup);
    layout->addWidget(currentGroup);
    layout->addWidget(functionGroup, 1);
    layout->addLayout(buttons);

    const QFontMetrics metrics(font());
    resize(kWidthDialogUnits * metrics.averageCharWidth() / 4, kHeightDialogUnits * metrics.height() / 8);

    // Every change of a list reacts, by mouse or by keyboard, so what Map This Key binds is what is shown.
    connect(m_keyList, &QComboBox::currentIndexChanged, this, [this] { ShowKeyMapping(); });
    connect(m_ctrl, &QCheckBox::toggled, this, [this] { ShowKeyMapping(); });
    connect(m_shift, &QCheckBox::toggled, this, [this] { ShowKeyMapping(); });
    connect(m_functionList, &QComboBox::currentIndexChanged, this, [this] { ShowFunctionKeys(); });
    connect(m_mapThisKey, &QPushButton::clicked, this, [this] { OnMapThisKey(); });
    connect(m_resetThisKey, &QPushButton::clicked, this, [this] { OnResetThisKey(); });
    connect(m_resetAllKeys, &QPushButton::clicked, this, [this] { OnResetAllKeys(); });
    // The widgets are read into m_choice before accept, so the caller finds the final selection
    // there.
    connect(m_close, &QPushButton::clicked, this, [this] {
        UpdateData(true);
        accept();
    });
}

// Returns null for any id the dialog does not have.
QWidget* CDlgKeyMap::Control(int id) const {
    switch (id) {
    case IDOK: return m_close;
    case IDC_SHIFT: return m_shift;
    case IDC_CTRL: return m_ctrl;
    case IDC_KEY_LIST: return m_keyList;
    case IDC_FUNCTION_LIST: return m_functionList;
    case IDC_OTHER_KEYS: return m_otherKeys;
    case IDC_MAP_THIS_KEY: return m_mapThisKey;
    case IDC_CURRENT_FUNCTION: return m_currentFunction;
    case IDC_RESET_ALL_KEYS: return m_resetAllKeys;
    case IDC_RESET_THIS_KEY: return m_resetThisKey;
    default: return nullptr;
    }
}

int CDlgKeyMap::DoModal() {
    // The lists are refilled on every call, so one dialog object can be shown again. Any way of
    // closing other than Close, such as Escape, gives IDCANCEL.
    if (!OnInitDialog()) return IDCANCEL;
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

bool CDlgKeyMap::OnInitDialog() {
    m_choice = CKeyMapChoice();
    // The key map index and terminal type must be set on the dialog before DoModal; everything
    // else in the choice starts fresh.
    m_choice.m_keyMapIndex = m_keyMapIndex;
    m_choice.m_termType = m_termType;
    // Clearing and refilling the lists would fire their change signals into ShowKeyMapping and
    // ShowFunctionKeys on half-built lists. The blockers hold the signals back until this method
    // returns.
    const QSignalBlocker quietKeys(m_keyList);
    const QSignalBlocker quietFunctions(m_functionList);
    const QSignalBlocker quietCtrl(m_ctrl);
    const QSignalBlocker quietShift(m_shift);
    m_ctrl->setChecked(false);
    m_shift->setChecked(false);
    m_keyList->clear();
    for (const Ckey_to_name& row : g_keyNames)
        m_keyList->addItem(to_qt(row.m_name));
    RefreshMacroFunctionNames(m_macroFunctionName);
    m_functionList->clear();
    for (const std::string& name : OfferedFunctionNames(m_termType))
        m_functionList->addItem(to_qt(name));
    // Neither list has a selection, so both texts read as empty until the user picks one.
    m_keyList->setCurrentIndex(-1);
    m_functionList->setCurrentIndex(-1);
    UpdateData(false);
    return true;
}

// true copies the widgets into m_choice, with Ctrl and Shift as 1 or 0 and both lists by their
// shown text. false shows the choice's other keys and current function.
void CDlgKeyMap::UpdateData(bool saveAndValidate) {
    if (saveAndValidate) {
        m_choice.m_ctrl = m_ctrl->isChecked() ? 1 : 0;
        m_choice.m_shift = m_shift->isChecked() ? 1 : 0;
        m_choice.m_keyName = from_qt(m_keyList->currentText());
        m_choice.m_functionName = from_qt(m_functionList->currentText());
        return;
    }
    m_otherKeys->setPlainText(lines_for_edit(m_choice.m_otherKeys));
    m_currentFunction->setText(to_qt(m_choice.m_currentFunction));
}

void CDlgKeyMap::ShowKeyMapping() {
    // Reads the widgets, lets the shared code fill in m_choice, then shows the result;
    // ShowFunctionKeys follows the same pattern.
    UpdateData(true);
    ::ShowKeyMapping(m_choice);
    UpdateData(false);
}

void CDlgKeyMap::ShowFunctionKeys() {
    UpdateData(true);
    ::ShowFunctionKeys(m_choice);
    UpdateData(false);
}

KeyMapPrompts CDlgKeyMap::Prompts() {
    KeyMapPrompts prompts;
    // Notices have no parent window. Confirmations belong to the dialog and count as yes only on
    // OK.
    prompts.tell = [](const std::string& text, const std::string& caption) {
        MessageBox(nullptr, to_qt(text), to_qt(caption), MB_OK);
    };
    prompts.confirm = [this](const std::string& text, const std::string& caption) {
        return MessageBox(this, to_qt(text), to_qt(caption), MB_OKCANCEL) == IDOK;
    };
    return prompts;
}

void CDlgKeyMap::MapChanged() {
    // Shows the choice's updated texts before the change is reported.
    UpdateData(false);
    if (m_onMapChanged) m_onMapChanged();
}

void CDlgKeyMap::OnMapThisKey() {
    UpdateData(true);
    // Nothing is refreshed or reported when the map function returns false.
    if (::MapThisKey(m_choice, Prompts())) MapChanged();
}

void CDlgKeyMap::OnResetThisKey() {
    UpdateData(true);
    if (::ResetThisKey(m_choice)) MapChanged();
}

void CDlgKeyMap::OnResetAllKeys() {
    UpdateData(true);
    if (::ResetAllKeys(m_choice, Prompts())) MapChanged();
}
