// The Macro Manager (dialog 170): the twelve macros, the description of the selected one, and the buttons
// Clear, Record, Play, Save & Close and Cancel. The selected macro is the main frame's current macro.
#pragma once

#include "wintypes.h"

#include <QDialog>
#include <QString>

class CMacro;
class QLineEdit;
class QListWidget;
class QPushButton;

class CDlgMacros : public QDialog {
    Q_OBJECT
  public:
    static constexpr UINT IDD = 170;
    static constexpr int IDC_MACRO_LIST = 1110;
    static constexpr int IDC_MACRO_DESCRIPTION = 1112;
    static constexpr int IDC_CLEAR = 3;
    static constexpr int IDC_RECORD = 4;
    static constexpr int IDC_PLAY = 5;
    static constexpr int IDC_SAVE_AND_CLOSE = 6;

    // currentMacro: the main frame's current macro (0 or below: start on macro 1); recording: the
    // application's recording switch, which Record sets.
    CDlgMacros(CMacro* store, int* currentMacro, BYTE* recording, QWidget* parent = nullptr);

    int DoModal();
    void UpdateControls();
    void OnPlay();
    void OnClear();
    void OnRecord();
    void OnSaveAndClose();
    void OnCancelButton();

    static void ShowRecordingWindow();
    static void CloseRecordingWindow();

    // A control by its resource id, for tests and for the focus.
    QWidget* Control(int id) const;

    // Data exchange.
    QString m_name;
    QString m_description;

  protected:
    bool OnInitDialog();
    // Takes the controls' data in (checking the description's length) or puts it out; false when the
    // check failed, which has been reported.
    bool UpdateData(bool saveAndValidate);
    void OnOK();

  private:
    void OnSelectionChanged();
    void OnDescriptionChanged(const QString& text);

    CMacro* m_store;
    int* m_currentMacro;
    BYTE* m_recording;
    QListWidget* m_list = nullptr;
    QLineEdit* m_edit = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_clear = nullptr;
    QPushButton* m_record = nullptr;
    QPushButton* m_play = nullptr;
    QPushButton* m_saveClose = nullptr;
};
