// The modal "New Connection" dialog (resource 130): host, optional station, TCP port, emulation and an
// optional trace file, with the hosts and stations of earlier sessions offered in its combo boxes.
#pragma once

#include "wintypes.h"

#include <QDialog>

#include <functional>
#include <string>

class QComboBox;
class QLineEdit;

constexpr int IDD_HOSTNAME = 130;
constexpr int IDC_LOGFILE = 1001;
constexpr int IDC_PORT = 1002;
constexpr int IDC_HOST = 1046;
constexpr int IDC_STATION = 1047;
constexpr int IDC_EMULATION = 1098;

class CDialogHostname : public QDialog {
    Q_OBJECT
  public:
    explicit CDialogHostname(QWidget* parent = nullptr);

    // Runs the dialog: OnInitDialog, then the user (or the test runner), then the exchange on OK. Returns
    // IDOK or IDCANCEL.
    int DoModal();
    // Tests answer the dialog in place of a user: the runner sees it initialised and returns the button.
    using Runner = std::function<int(CDialogHostname* dialog)>;
    static Runner SetRunner(Runner runner);

    // save true: controls to members; false: members to controls.
    void DoDataExchange(bool save);
    BOOL OnInitDialog();
    void OnSelchangeHost();

    QComboBox* HostBox() const { return m_hostBox; }
    QComboBox* StationBox() const { return m_stationBox; }
    QComboBox* EmulationBox() const { return m_emulationBox; }
    QLineEdit* PortEdit() const { return m_portEdit; }
    QLineEdit* LogFileEdit() const { return m_logFileEdit; }

    std::string m_logFile;
    std::string m_host;
    std::string m_station;
    std::string m_port;
    std::string m_emulation;

  private:
    QComboBox* m_hostBox;
    QComboBox* m_stationBox;
    QComboBox* m_emulationBox;
    QLineEdit* m_portEdit;
    QLineEdit* m_logFileEdit;
};
