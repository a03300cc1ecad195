/*
 * Builds the New Connection form and fills its host and station lists from the application's
 * recent hosts and fixed station. Values move between the controls and the public string members.
 * DoModal keeps the order: members to controls, then OnInitDialog, then the installed runner or
 * exec, then controls back to members on IDOK. OnInitDialog resets the host, station and emulation
 * text, so only the port and log file keep values preset in the members. Choosing a host from the
 * list selects the station recorded for it when that station is listed.
 */
#include "dlg_hostname.h"

#include "gui_messagebox.h"
#include "session_request.h"
#include "vardaapp.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {
// One runner shared by all dialogs; while it is empty, DoModal uses exec.
CDialogHostname::Runner g_runner;

QComboBox* make_combo(QWidget* parent, int id) {
    auto* box = new QComboBox(parent);
    box->setEditable(true);
    // Typed text is never added to the list, so the list holds only what OnInitDialog put there.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setMaxVisibleItems(8);
    // The object name is the control's numeric id, so a control can be found by its id.
    box->setObjectName(QString::number(id));
    return box;
}

QString text_of(const std::string& s) {
    // The local 8-bit encoding is used both ways, matching the std::string members.
    return QString::fromLocal8Bit(s.c_str());
}

std::string string_of(const QString& s) {
    return s.toLocal8Bit().toStdString();
}
} // namespace

CDialogHostname::CDialogHostname(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("New Connection"));
    setObjectName(QStringLiteral("IDD_HOSTNAME"));
    m_hostBox = make_combo(this, IDC_HOST);
    m_stationBox = make_combo(this, IDC_STATION);
    m_portEdit = new QLineEdit(this);
    m_portEdit->setObjectName(QString::number(IDC_PORT));
    m_emulationBox = make_combo(this, IDC_EMULATION);
    m_logFileEdit = new QLineEdit(this);
    m_logFileEdit->setObjectName(QString::number(IDC_LOGFILE));

    auto* form = new QFormLayout;
    // Each label sits above its field.
    form->setRowWrapPolicy(QFormLayout::WrapAllRows);
    form->addRow(QStringLiteral("Hostname:"), m_hostBox);
    form->addRow(QStringLiteral("Optional station:"), m_stationBox);
    form->addRow(QStringLiteral("TCP port (default 23):"), m_portEdit);
    form->addRow(QStringLiteral("Emulation:"), m_emulationBox);
    form->addRow(QStringLiteral("Optional logfile:"), m_logFileEdit);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    setMinimumWidth(320);

    // A choice from the list, not typing, is a selection change.
    connect(m_hostBox, qOverload<int>(&QComboBox::activated), this, [this](int) { OnSelchangeHost(); });
}

CDialogHostname::Runner CDialogHostname::SetRunner(Runner runner) {
    // The previous runner is handed back so a caller can restore it.
    Runner previous = std::move(g_runner);
    g_runner = std::move(runner);
    return previous;
}

int CDialogHostname::DoModal() {
    DoDataExchange(false);
    OnInitDialog();
    int result;
    // The runner's return value is taken as the button, IDOK or IDCANCEL.
    if (g_runner)
        result = g_runner(this);
    else
        result = exec() == QDialog::Accepted ? IDOK : IDCANCEL;
    // On cancel the members keep the values they had before.
    if (result == IDOK) DoDataExchange(true);
    return result;
}

void CDialogHostname::DoDataExchange(bool save) {
    if (save) {
        m_logFile = string_of(m_logFileEdit->text());
        m_host = string_of(m_hostBox->currentText());
        m_station = string_of(m_stationBox->currentText());
        m_port = string_of(m_portEdit->text());
        m_emulation = string_of(m_emulationBox->currentText());
    } else {
        m_logFileEdit->setText(text_of(m_logFile));
        m_hostBox->setEditText(text_of(m_host));
        m_stationBox->setEditText(text_of(m_station));
        m_portEdit->setText(text_of(m_port));
        m_emulationBox->setEditText(text_of(m_emulation));
    }
}

BOOL CDialogHostname::OnInitDialog() {
    std::vector<std::string> hosts, stations;
    BuildHostnameLists(theApp.m_recentHosts, theApp.m_fixedStation, &hosts, &stations);
    m_hostBox->clear();
    m_stationBox->clear();
    for (const std::string& host : hosts)
        m_hostBox->addItem(text_of(host));
    for (const std::string& station : stations)
        m_stationBox->addItem(text_of(station));
    // A fixed station disables the station box, so only the listed station can be used.
    m_stationBox->setEnabled(theApp.m_fixedStation.empty());
    // On an editable combo, index 0 puts the first entry in the edit text; with no entries, the
    // next lines empty the text.
    m_hostBox->setCurrentIndex(m_hostBox->count() ? 0 : -1);
    m_stationBox->setCurrentIndex(m_stationBox->count() ? 0 : -1);
    if (!m_hostBox->count()) m_hostBox->setEditText(QString());
    if (!m_stationBox->count()) m_stationBox->setEditText(QString());

    m_emulationBox->clear();
    m_emulationBox->addItem(QString::fromLatin1(kAnyEmulationText));
    for (const auto& entry : g_emulationNames)
        m_emulationBox->addItem(QString::fromLatin1(entry.name));
    m_emulationBox->setCurrentIndex(0);
    m_hostBox->setFocus();
    return TRUE;
}

void CDialogHostname::OnSelchangeHost() {
    std::string station;
    // With no station recorded for the host, the station box is left as it is.
    if (!StationForHost(theApp.m_recentHosts, string_of(m_hostBox->currentText()), &station)) return;
    // The match is exact and case-sensitive; a station not in the list leaves the selection
    // unchanged.
    int index = m_stationBox->findText(text_of(station), Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0) m_stationBox->setCurrentIndex(index);
}
