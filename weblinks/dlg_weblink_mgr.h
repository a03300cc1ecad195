// The Web Link Manager (dialog 1544): edits a copy of the user links. Groups and links are added, renamed,
// edited, deleted and moved by drag and drop; Save & Exit hands the copy back, Cancel asks before it drops
// changes. CLimitCharEdit is its line edit that refuses some characters, typed or pasted.
#pragma once

#include "tree_node.h"
#include "wintypes.h"

#include <QDialog>
#include <QLineEdit>

#include <string>

class CTreeMenuDlg;
class QPushButton;
class QTreeWidgetItem;

class CLimitCharEdit : public QLineEdit {
    Q_OBJECT
  public:
    explicit CLimitCharEdit(QWidget* parent = nullptr);

    void AddRefusedChar(char c);
    BOOL IsRefused(char c) const;
    // How many refused characters were turned away (each with a beep).
    int m_refusals = 0;

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void OnTextEdited(const QString& text);
    void Refuse();
    std::string m_refused;
};

class CDlgWebLinkMgr : public QDialog {
    Q_OBJECT
  public:
    static constexpr UINT IDD = 1544;
    static constexpr int IDC_URL = 1000;
    static constexpr int IDC_DESCRIPTION = 1001;
    static constexpr int IDC_NAME = 1002;
    static constexpr int IDC_TREE = 1003;
    static constexpr int IDC_DELETE = 1004;
    static constexpr int IDC_ADD_LINK = 1005;
    static constexpr int IDC_HELP_BUTTON = 1006;
    static constexpr int IDC_ADD_GROUP = 1011;
    static constexpr int IDC_CANCEL_BUTTON = 1014;
    static constexpr int IDC_SAVE_AND_EXIT = 1020;
    static constexpr const char* kNewLinkUrl = "http://www.example.com/";

    explicit CDlgWebLinkMgr(QWidget* parent = nullptr);
    ~CDlgWebLinkMgr() override;

    int DoModal();
    bool OnInitDialog();
    void OnTreeSelChanged(QTreeWidgetItem* oldItem, QTreeWidgetItem* newItem);
    void LoadFields(const CWebLinkNode* node);
    void CommitFields(QTreeWidgetItem* item);
    void OnNameEdited();
    void OnAddGroup();
    void OnAddLink();
    void DeleteSelected();
    void MoveItem(QTreeWidgetItem* dragged, QTreeWidgetItem* target);
    void OnSaveAndExit();
    void OnCancelButton();

    // A control by its resource id, for tests and the focus.
    QWidget* Control(int id) const;
    CTreeMenuDlg* Tree() const { return m_tree; }

    CLimitCharEdit* m_editName;
    CLimitCharEdit* m_editURL;
    CLimitCharEdit* m_editDescription;
    CTreeMenuDlg* m_tree;
    CWebLinkNode m_workRoot;
    BOOL m_modified = FALSE;
    QTreeWidgetItem* m_currentItem = nullptr;

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    QPushButton* m_addLink;
    QPushButton* m_addGroup;
    QPushButton* m_delete;
    QPushButton* m_help;
    QPushButton* m_cancel;
    QPushButton* m_saveExit;
    bool m_initialised = false;
};
