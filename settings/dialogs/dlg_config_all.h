// Configure Options (dialog 194): the page tree, the pages the profile's Disable switches leave, OK that
// applies every page in order and saves, Cancel, and Help on the shown page.
#pragma once

#include "option_values.h"
#include "stacked_dialog.h"

#include <QFont>
#include <QTreeWidget>

#include <functional>

class CDlgConfigColorSchemes;
class CDlgConfigEmulationMisc;
class CDlgConfigFont;
class CDlgConfigT27;
class DlgAttrs;
class QPushButton;

class CTreeConfig : public QTreeWidget {
    Q_OBJECT
  public:
    using QTreeWidget::QTreeWidget;
};

class CDlgConfigAll : public TVisualStackedDialog {
    Q_OBJECT
  public:
    static constexpr int IDD = 194;
    static constexpr int IDC_PAGE_AREA = 1143;
    static constexpr int IDC_TREE = 1142;
    static constexpr int IDC_HELP = 1146;

    CDlgConfigAll(COptionsHost* host, int pageAreaId = IDC_PAGE_AREA, QWidget* parent = nullptr);
    ~CDlgConfigAll() override;

    CTreeConfig* m_wndTree = nullptr;
    CDlgConfigEmulationMisc* m_pMiscPage = nullptr;
    CDlgConfigT27* m_pT27Page = nullptr;
    CDlgConfigFont* m_pFontPage = nullptr;
    DlgAttrs* m_pColorsPage = nullptr;
    CDlgConfigColorSchemes* m_pSchemesPage = nullptr;
    QFont m_titleFont;
    TVisualStackedPageInfo* m_pCurrentPage = nullptr;

    void OnSelchangedPageTree(QTreeWidgetItem* current, QTreeWidgetItem* previous);
    void OnOK();
    void OnHelp();
    // Shows a page as if the user had chosen it in the tree.
    void SelectPage(TVisualStackedPageInfo* info);
    QTreeWidgetItem* ItemOf(const TVisualStackedPageInfo* info) const;

    QPushButton* OkButton() const { return m_ok; }
    QPushButton* CancelButton() const { return m_cancel; }
    QPushButton* HelpButton() const { return m_help; }

    // Tests answer the dialog instead of a user: the runner gets the initialised dialog and returns its
    // result.
    static void SetRunner(std::function<int(CDlgConfigAll*)> runner);
    int DoModal();

  protected:
    bool OnInitDialog() override;
    TVisualStackedPage* CreatePage(const QString& caption, int dialogId) override;
    void BringPageToFront(TVisualStackedPage* page) override;
    void accept() override;

  private:
    COptionsHost* m_host;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_help = nullptr;
    bool m_switching = false;
};

// Configure: runs the dialog over the application's settings.
void RunConfigureOptions(COptionsHost& host, QWidget* parent = nullptr);
// The help anchor of a page's context ("context-195").
QString HelpAnchorForContext(int context);
