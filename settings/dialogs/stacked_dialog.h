// A stacked dialog: a tree of pages beside one page area in which every page, a child widget, sits at the
// same place and only the chosen one shows. The generic part knows nothing of options; a derived dialog
// makes the pages and reads their values.
#pragma once

#include "wintypes.h"

#include <QDialog>
#include <QString>
#include <QWidget>

#include <functional>
#include <map>
#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QStackedLayout;

// One data exchange of a page or dialog: save = controls into members (checked), else members into
// controls. The first failed check is kept with its message and stops the rest.
class CDataExchange {
  public:
    explicit CDataExchange(bool saveAndValidate) : m_bSaveAndValidate(saveAndValidate) {}
    bool m_bSaveAndValidate;
    bool Failed() const { return m_failedControl != nullptr; }
    void Fail(QWidget* control, const QString& message);
    QWidget* m_failedControl = nullptr;
    QString m_message;
};

void DDX_Check(CDataExchange* dx, QCheckBox* box, int* value);
// Text as bytes of the profile (one character per byte).
void DDX_Text(CDataExchange* dx, QLineEdit* edit, std::string* value);
// A path: the desktop's file-name encoding.
void DDX_TextPath(CDataExchange* dx, QLineEdit* edit, std::string* value);
// An integer edit checked against low..high with the framework's messages.
void DDX_TextInt(CDataExchange* dx, QLineEdit* edit, int* value, int low, int high);
// Shows a failed exchange's message and puts the focus on its control with the text selected.
void ReportExchangeFailure(const CDataExchange& dx, QWidget* owner);

class TVisualStackedPage : public QWidget {
    Q_OBJECT
  public:
    static constexpr int IDC_TITLE = 1152;

    TVisualStackedPage(int dialogId, QWidget* parent = nullptr);
    ~TVisualStackedPage() override;

    int DialogId() const { return m_dialogId; }

    // After the page was shown; before it is hidden or removed; once after it was created and placed;
    // before its window goes.
    virtual void OnPageActivate() {}
    virtual void OnPageDeactivate() {}
    virtual void OnPageCreate() {}
    virtual void OnPageRemove() {}

    // Builds the controls (the page's template) and puts the members into them.
    bool Create();
    virtual bool OnInitDialog();
    // False when a check failed: the page has then been brought to the front, its message shown and the
    // control focused.
    bool UpdateData(bool saveAndValidate = true);

    // A control by its resource id, or null.
    QWidget* Control(int id) const;
    template <typename T> T* ControlAs(int id) const { return qobject_cast<T*>(Control(id)); }

    // The stacked dialog shows the page through this before a failed check is reported.
    std::function<void(TVisualStackedPage*)> m_bringToFront;

  protected:
    virtual void BuildControls() = 0;
    virtual void DoDataExchange(CDataExchange* dx) {}
    QWidget* AddControl(int id, QWidget* control);
    // The title static 1152.
    QLabel* AddTitle(const QString& text);

  private:
    int m_dialogId;
    bool m_created = false;
    std::map<int, QWidget*> m_controls;
};

struct TVisualStackedPageInfo {
    QString m_caption;
    int m_dialogId = 0; // also the page's help context
    TVisualStackedPage* m_pPage = nullptr;
    int m_param1 = 0;
    int m_created = 0;
    int m_param2 = 0;
    int m_param3 = 0;
};

class TVisualStackedDialog : public QDialog {
    Q_OBJECT
  public:
    TVisualStackedDialog(int placeholderId, int dialogId, QWidget* parent = nullptr);
    ~TVisualStackedDialog() override;

    int DialogId() const { return m_dialogId; }
    // Initialises the dialog (once) and runs it modally.
    int DoModal();
    // Builds the dialog; false stops it.
    bool Initialize();

    TVisualStackedPageInfo* AddPage(const QString& caption, int dialogId, int param1, int param2, int param3);
    void RemovePage(TVisualStackedPageInfo* info);
    void RemoveAllPages();
    void ShowPage(TVisualStackedPageInfo* info);
    void HidePage(TVisualStackedPageInfo* info);
    const std::vector<TVisualStackedPageInfo*>& Pages() const { return m_pages; }

    // The page area (the placeholder control).
    QWidget* PageArea() const { return m_pageArea; }

  protected:
    virtual bool OnInitDialog();
    virtual TVisualStackedPage* CreatePage(const QString& caption, int dialogId) = 0;
    // The placeholder control, made by the derived dialog's template before OnInitDialog.
    QWidget* MakePageArea();
    // A page whose check failed asks to be shown.
    virtual void BringPageToFront(TVisualStackedPage* page) {}

    int m_placeholderId;
    std::vector<TVisualStackedPageInfo*> m_pages;

  private:
    int m_dialogId;
    bool m_initialized = false;
    QWidget* m_pageArea = nullptr;
    QStackedLayout* m_pageStack = nullptr;
};
