// The handlers of three authoring dialogs that nothing opens: choosing a verification screen, naming the
// fields of a form, and marking the columns of a table on the session screen.
#pragma once

#include "wintypes.h"

#include <QDialog>

#include <string>
#include <vector>

class CWndTable;
class QComboBox;
class QFrame;
class QTreeWidget;

constexpr UINT IDD_TABLE_WIZARD = 141;
constexpr UINT IDD_FORM_WIZARD = 162;
constexpr UINT IDD_CHOOSE_SCREEN = 188;
constexpr UINT IDC_TABLE_WINDOW = 1032;
constexpr UINT IDC_TABLE_PLACEHOLDER = 1036;
constexpr UINT IDC_FIELD_NAMES = 1091;
constexpr UINT IDC_SCREEN_NAMES = 1128;
constexpr UINT IDC_USE_EXISTING = 1129;

// "Choose verification screen": an existing screen name from the combo box.
class CDlgChooseScreen : public QDialog {
    Q_OBJECT
  public:
    explicit CDlgChooseScreen(const std::vector<std::string>& screenNames, QWidget* parent = nullptr);
    // "Use Existing": the dialog ends with 1129 and the chosen name, or stays when nothing is chosen.
    void OnUseExisting();
    QComboBox* ScreenNames() const { return m_names; }

    std::string m_screenName;

  private:
    QComboBox* m_names;
};

// "Form Wizard": the form's field names, top to bottom, edited in place in the list.
class CDlgFormWizard : public QDialog {
    Q_OBJECT
  public:
    CDlgFormWizard(const std::vector<std::string>& fieldNames, QWidget* parent = nullptr);
    // The dialog's names take the list's texts as the dialog goes away.
    void OnDestroy();
    void done(int result) override;
    QTreeWidget* FieldList() const { return m_list; }

    int m_fieldCount;
    std::vector<std::string> m_fieldNames;

  private:
    QTreeWidget* m_list;
};

// "Table Wizard": the screen window over its placeholder and the column-name box.
class CDlgTableWizard : public QDialog {
    Q_OBJECT
  public:
    explicit CDlgTableWizard(QWidget* parent = nullptr);
    int OnCreate();
    void OnShowWindow(bool show);
    CWndTable* Table() const { return m_pTable; }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    CWndTable* m_pTable = nullptr;
};
