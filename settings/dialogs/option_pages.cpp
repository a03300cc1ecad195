/*
 * Builds the emulation pages of Configure Options and the standalone Miscellaneous Emulation
 * Options dialog. Each page copies an options struct into plain members with Load, lays out
 * controls registered by id in BuildControls, moves members to and from those controls in
 * DoDataExchange, and packs them back with Values. CDlgTovOpt is a plain QDialog, so it keeps its
 * own id map and UpdateData, and it reuses the page classes' control ids for the switches they
 * share. RunTovOptions drives it: load from the settings, fill the controls, run, and apply only
 * after OK inside one settings save scope.
 */
#include "option_pages.h"

#include "gui_messagebox.h"
#include "gui_settings_save.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

// Shared by every CDlgTovOpt: when set, DoModal hands the dialog to it instead of calling exec,
// and its return value is taken as the dialog result.
std::function<int(CDlgTovOpt*)> g_tovOptRunner;

// The label is read as Latin-1, and the parent owns the new box, so callers never delete it.
QCheckBox* check_box(QWidget* parent, const char* text) {
    return new QCheckBox(QString::fromLatin1(text), parent);
}

QLineEdit* short_edit(QWidget* parent, int chars) {
    auto* edit = new QLineEdit(parent);
    // Caps the width at chars + 3 widths of '0': a 3-character edit is at most 6 zero-widths wide.
    edit->setMaximumWidth(edit->fontMetrics().horizontalAdvance(QLatin1Char('0')) * (chars + 3));
    return edit;
}

} // namespace

// The root page holds no values: it overrides no DoDataExchange, so its exchanges do nothing and
// cannot fail.
void CDlgConfigNull::BuildControls() {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(AddTitle(QStringLiteral("Emulation Options")));
    layout->addWidget(new QLabel(QStringLiteral("Please select a suboption in the tree at the left."), this));
    layout->addStretch();
}

void CDlgConfigT27::Load(const T27Options& options) {
    m_candeEditing = options.candeEditing;
    m_altDelimiters = options.altDelimiters;
    m_formXmitToCursor = options.formXmitToCursor;
    m_screenRows = options.screenRows;
    m_autoflipToLocal = options.autoflipToLocal;
}

T27Options CDlgConfigT27::Values() const {
    // The braces fill T27Options by position, so their order has to follow the struct's members.
    return T27Options{m_candeEditing, m_altDelimiters, m_formXmitToCursor, m_screenRows, m_autoflipToLocal};
}

void CDlgConfigT27::BuildControls() {
    auto* layout = new QGridLayout(this);
    layout->addWidget(AddTitle(QStringLiteral("Unisys T27 Options")), 0, 0, 1, 3);
    layout->addWidget(
        AddControl(IDC_CANDE_EDITING, check_box(this, "Do CANDE editing (use with Unisys TCP)")), 1, 0, 1, 3);
    layout->addWidget(AddControl(IDC_ALT_DELIMITERS, check_box(this, "Use alternate form field delimiters ")),
                      2, 0, 1, 3);
    layout->addWidget(AddControl(IDC_FORM_XMIT_TO_CURSOR, check_box(this, "Form Xmit to Cursor")), 3, 0, 1,
                      3);
    auto* rows = short_edit(this, 3);
    // The edit takes digits only, as a number-only edit does.
    rows->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), rows));
    layout->addWidget(new QLabel(QStringLiteral("Number of screen rows:"), this), 4, 0);
    layout->addWidget(AddControl(IDC_SCREEN_ROWS, rows), 4, 1);
    layout->addWidget(new QLabel(QStringLiteral("(Most sites use 24.)"), this), 4, 2);
    layout->addWidget(AddControl(IDC_AUTOFLIP_TO_LOCAL, check_box(this, "Initial Autoflip to Local")), 5, 0,
                      1, 3);
    // The stretch on the empty row 6 keeps the controls packed at the top when the page area is
    // taller.
    layout->setRowStretch(6, 1);
}

void CDlgConfigT27::DoDataExchange(CDataExchange* dx) {
    DDX_Check(dx, ControlAs<QCheckBox>(IDC_CANDE_EDITING), &m_candeEditing);
    DDX_Check(dx, ControlAs<QCheckBox>(IDC_ALT_DELIMITERS), &m_altDelimiters);
    DDX_Check(dx, ControlAs<QCheckBox>(IDC_FORM_XMIT_TO_CURSOR), &m_formXmitToCursor);
    // Saving checks the rows against kMinScreenRows..kMaxScreenRows. A failure here leaves
    // m_screenRows unchanged and skips the autoflip switch, since every DDX call returns once the
    // exchange has failed.
    DDX_TextInt(dx, ControlAs<QLineEdit>(IDC_SCREEN_ROWS), &m_screenRows, kMinScreenRows, kMaxScreenRows);
    DDX_Check(dx, ControlAs<QCheckBox>(IDC_AUTOFLIP_TO_LOCAL), &m_autoflipToLocal);
}

void CDlgConfigEmulationMisc::Load(const MiscOptions& options) {
    m_printBlackOnWhite = options.printBlackOnWhite;
    m_translateFile = options.translateFile;
    m_debugLevel = options.debugLevel;
    m_moveToTop = options.moveToTop;
    m_autosizeFont = options.autosizeFont;
    m_uppercaseInput = options.uppercaseInput;
}

MiscOptions CDlgConfigEmulationMisc::Values() const {
    return MiscOptions{m_printBlackOnWhite, m_translateFile, m_debugLevel,
                       m_moveToTop,         m_autosizeFont,  m_uppercaseInput};
}

void CDlgConfigEmulationMisc::BuildControls() {
    auto* layout = new QGridLayout(this);
    layout->addWidget(AddTitle(QStringLiteral("Miscellaneous Options")), 0, 0, 1, 2);
    layout->addWidget(AddControl(IDC_PRINT_BLACK_ON_WHITE, check_box(this, "Print black on white")), 1, 0, 1,
                      2);
    layout->addWidget(new QLabel(QStringLiteral("Custom translate file:"), this), 2, 0);
    auto* file = new QLineEdit(this);
    file->setMinimumWidth(file->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 32);
    layout->addWidget(AddControl(IDC_TRANSLATE_FILE, file), 2, 1);
    layout->addWidget(new QLabel(QStringLiteral("Debug level:"), this), 3, 0);
    // Left alignment keeps the short edit at its capped width instead of filling the column.
    layout->addWidget(AddControl(IDC_DEBUG_LEVEL, short_edit(this, 2)), 3, 1, Qt::AlignLeft);
    layout->addWidget(AddControl(IDC_MOVE_TO_TOP, check_box(this, "Move window to top on receive")), 4, 0, 1,
                      2);
    layout->addWidget(AddControl(IDC_AUTOSIZE_FONT, check_box(this, "Autosize font")), 5, 0, 1, 2);
    layout->addWidget(AddControl(IDC_UPPERCASE_INPUT, check_box(this, "Uppercase input")), 6, 0, 1, 2);
    layout->setRowStretch(7, 1);
}

void CDlgConfigEmulationMisc::DoDataExchange(CDataExchange* dx) {
    DDX_Check(dx, ControlAs<QCheckBox>(IDC_PRINT_BLACK_ON_WHITE), &m_printBlackOnWhite);
    // The path uses the local 8-bit encoding and the debug level the range
    // kMinDebugLevel..kMaxDebugLevel; the switches after a failed level are not read.
    DDX_TextPath(dx, ControlAs<QLineEdit>(IDC_TRANSLATE_FILE), &m_translateFile);
    DDX_TextInt(dx, ControlAs<QLineEdit>(IDC_DEBUG_LEVEL), &m_debugLevel, kMinDebugLevel, kMaxDebugLevel);
    DDX_Check(dx, ControlAs<QCheckBox>(IDC_MOVE_TO_TOP), &m_moveToTop);
    DDX_Check(dx, ControlAs<QCheckBox>(IDC_AUTOSIZE_FONT), &m_autosizeFont);
    DDX_Check(dx, ControlAs<QCheckBox>(IDC_UPPERCASE_INPUT), &m_uppercaseInput);
}

CDlgTovOpt::CDlgTovOpt(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Miscellaneous Emulation Options"));
    // Mirrors AddControl: the object name is the id, and m_controls maps the id to the control so
    // Control finds it.
    auto add = [this](int id, QWidget* control) {
        control->setObjectName(QString::number(id));
        m_controls[id] = control;
        return control;
    };
    auto* layout = new QGridLayout(this);
    // The ids come from the page classes, so the same switch has the same id here and in Configure
    // Options.
    layout->addWidget(
        add(CDlgConfigEmulationMisc::IDC_PRINT_BLACK_ON_WHITE, check_box(this, "Print black on white")), 0, 0,
        1, 2);
    layout->addWidget(add(IDC_DONT_SEND_BACK_CANDE,
                          check_box(this, "Don't send back CANDE editing sequences (use with Unisys TCP)")),
                      1, 0, 1, 2);
    layout->addWidget(add(CDlgConfigT27::IDC_FORM_XMIT_TO_CURSOR, check_box(this, "Form Xmit to Cursor")), 2,
                      0, 1, 2);
    layout->addWidget(new QLabel(QStringLiteral("Custom translate file:"), this), 3, 0);
    auto* file = new QLineEdit(this);
    file->setMinimumWidth(file->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 32);
    layout->addWidget(add(CDlgConfigEmulationMisc::IDC_TRANSLATE_FILE, file), 3, 1);
    layout->addWidget(new QLabel(QStringLiteral("Debug level:"), this), 4, 0);
    layout->addWidget(add(CDlgConfigEmulationMisc::IDC_DEBUG_LEVEL, short_edit(this, 2)), 4, 1,
                      Qt::AlignLeft);
    layout->addWidget(
        add(CDlgConfigT27::IDC_ALT_DELIMITERS, check_box(this, "Use alternate form field delimiters ")), 5, 0,
        1, 2);
    layout->addWidget(add(CDlgConfigT27::IDC_CANDE_EDITING, check_box(this, "Do CANDE editing")), 6, 0, 1, 2);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // The box's own buttons are registered under ids 1 and 2 so they can be found through Control.
    add(IDC_OK, buttons->button(QDialogButtonBox::Ok));
    add(IDC_CANCEL, buttons->button(QDialogButtonBox::Cancel));
    // accepted reaches the overriding accept, which validates before closing; Cancel closes
    // without reading the controls.
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgTovOpt::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDlgTovOpt::reject);
    layout->addWidget(buttons, 7, 0, 1, 2);
}

void CDlgTovOpt::Load(const TovOptions& options) {
    m_printBlackOnWhite = options.printBlackOnWhite;
    m_dontSendBackCande = options.dontSendBackCande;
    m_formXmitToCursor = options.formXmitToCursor;
    m_translateFile = options.translateFile;
    m_debugLevel = options.debugLevel;
    m_altDelimiters = options.altDelimiters;
    m_candeEditing = options.candeEditing;
}

TovOptions CDlgTovOpt::Values() const {
    return TovOptions{m_printBlackOnWhite, m_dontSendBackCande, m_formXmitToCursor, m_translateFile,
                      m_debugLevel,        m_altDelimiters,     m_candeEditing};
}

// Null for an id never registered; callers cast the result, and the DDX helpers skip a null
// control.
QWidget* CDlgTovOpt::Control(int id) const {
    auto it = m_controls.find(id);
    return it == m_controls.end() ? nullptr : it->second;
}

// The order follows the layout, and the first failure stops the rest, so a bad debug level leaves
// the members after it as they were. qobject_cast gives null for a control of another type, which
// the helpers skip.
bool CDlgTovOpt::UpdateData(bool saveAndValidate) {
    CDataExchange dx(saveAndValidate);
    DDX_Check(&dx, qobject_cast<QCheckBox*>(Control(CDlgConfigEmulationMisc::IDC_PRINT_BLACK_ON_WHITE)),
              &m_printBlackOnWhite);
    DDX_Check(&dx, qobject_cast<QCheckBox*>(Control(IDC_DONT_SEND_BACK_CANDE)), &m_dontSendBackCande);
    DDX_Check(&dx, qobject_cast<QCheckBox*>(Control(CDlgConfigT27::IDC_FORM_XMIT_TO_CURSOR)),
              &m_formXmitToCursor);
    DDX_TextPath(&dx, qobject_cast<QLineEdit*>(Control(CDlgConfigEmulationMisc::IDC_TRANSLATE_FILE)),
                 &m_translateFile);
    DDX_TextInt(&dx, qobject_cast<QLineEdit*>(Control(CDlgConfigEmulationMisc::IDC_DEBUG_LEVEL)),
                &m_debugLevel, kMinDebugLevel, kMaxDebugLevel);
    DDX_Check(&dx, qobject_cast<QCheckBox*>(Control(CDlgConfigT27::IDC_ALT_DELIMITERS)), &m_altDelimiters);
    DDX_Check(&dx, qobject_cast<QCheckBox*>(Control(CDlgConfigT27::IDC_CANDE_EDITING)), &m_candeEditing);
    // On failure the message is shown and the bad control focused with its text selected, while
    // the dialog stays open.
    if (!dx.Failed()) return true;
    ReportExchangeFailure(dx, this);
    return false;
}

void CDlgTovOpt::accept() {
    // Without a successful save the dialog stays open and keeps the typed values.
    if (UpdateData(true)) QDialog::accept();
}

// Replaces the runner for all later dialogs; an empty function brings exec back.
void CDlgTovOpt::SetRunner(std::function<int(CDlgTovOpt*)> runner) {
    g_tovOptRunner = std::move(runner);
}

int CDlgTovOpt::DoModal() {
    // The controls are filled before the dialog shows, so a runner sees the loaded values; loading
    // cannot fail, as no DDX helper calls Fail when filling controls.
    UpdateData(false);
    if (g_tovOptRunner) return g_tovOptRunner(this);
    return exec();
}

void RunTovOptions(COptionsHost& host, QWidget* parent) {
    // The dialog lives on the stack and is destroyed on return, whatever the result.
    CDlgTovOpt dialog(parent);
    dialog.Load(LoadTovOptions(host.Settings()));
    // Anything but Accepted, from the user or a runner, leaves the settings untouched.
    if (dialog.DoModal() != QDialog::Accepted) return;
    // The scope spans ApplyTovOptions, which opens none itself, and ends with EndSaveTellingUser.
    SettingsSaveScope save;
    ApplyTovOptions(dialog.Values(), host);
    EndSaveTellingUser(save);
}
