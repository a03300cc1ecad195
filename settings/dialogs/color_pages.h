// The Colors page (the 36 colour rows in an owner-drawn list, Set Foreground, Set Background, Reset to
// Defaults, Save as Scheme), the Save as Color Scheme dialog, and the Color Schemes page with its preview.
#pragma once

#include "option_values.h"
#include "stacked_dialog.h"

#include <QDialog>
#include <QListWidget>

#include <functional>

class CFont;
class CDlgConfigAll;
class QComboBox;
class QLineEdit;

// The list fonts the main frame makes ("Courier", height 10, fixed pitch, normal and italic).
extern CFont* g_listFont;
extern CFont* g_listFontItalic;
extern int g_listLineHeight;

// The list fonts as Qt fonts; without a main frame (tests) they are made here once.
const CFont& ListFont(bool italic);
int ListLineHeight();

class CColorListBox : public QListWidget {
    Q_OBJECT
  public:
    explicit CColorListBox(QWidget* parent = nullptr);

    // The rows' colours: taken from the application's tables when the list is made.
    ColorRows m_rows;

    void LoadFromTables(const CVardaAppSettings& app);
    std::vector<int> SelectedRows() const;
};

class DlgAttrs : public TVisualStackedPage {
    Q_OBJECT
  public:
    static constexpr int IDD = 139;
    static constexpr int IDC_COLOR_LIST = 1020;
    static constexpr int IDC_SET_FOREGROUND = 1021;
    static constexpr int IDC_SET_BACKGROUND = 1022;
    static constexpr int IDC_RESET_DEFAULTS = 1155;
    static constexpr int IDC_SAVE_AS_SCHEME = 1168;

    DlgAttrs(CVardaAppSettings* app, QWidget* parent = nullptr);

    CColorListBox* m_wndColorList = nullptr;

    void OnSetForeground();
    void OnSetBackground();
    void OnResetDefaults();
    void OnSaveAsScheme();

  protected:
    void BuildControls() override;

  private:
    void SetSelectedColor(bool foreground);
    CVardaAppSettings* m_app;
};

class CDlgColorSchemeName : public QDialog {
    Q_OBJECT
  public:
    static constexpr int IDD = 297;
    static constexpr int IDC_NAME = 1169;
    explicit CDlgColorSchemeName(QWidget* parent = nullptr);

    std::string m_name;
    QLineEdit* NameEdit() const { return m_edit; }
    int DoModal();
    static void SetRunner(std::function<int(CDlgColorSchemeName*)> runner);
    // Takes the typed name.
    void accept() override;

  private:
    QLineEdit* m_edit;
};

class CWndSchemePreview : public QWidget {
    Q_OBJECT
  public:
    explicit CWndSchemePreview(QWidget* parent = nullptr);
    struct_color_scheme m_scheme{};
    bool m_hasScheme = false;
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
};

class CDlgConfigColorSchemes : public TVisualStackedPage {
    Q_OBJECT
  public:
    static constexpr int IDD = 295;
    static constexpr int IDC_PREVIEW = 1032;
    static constexpr int IDC_SCHEME_LIST = 1171;
    static constexpr int IDC_USE_SCHEME = 1172;

    CDlgConfigColorSchemes(CVardaAppSettings* app, QWidget* parent = nullptr);

    std::string m_schemeName;
    CWndSchemePreview* m_wndPreview = nullptr;
    CDlgConfigAll* m_pConfigDlg = nullptr;

    void FillSchemeList();
    int GetSelectedScheme();
    void OnSelchangeScheme();
    void OnUseScheme();

  protected:
    void BuildControls() override;
    void showEvent(QShowEvent* event) override;

  private:
    CVardaAppSettings* m_app;
    QComboBox* m_combo = nullptr;
};
