// The emulation option pages of Configure Options (Unisys T27, Miscellaneous and the empty root page) and
// the older Miscellaneous Emulation Options dialog.
#pragma once

#include "option_values.h"
#include "stacked_dialog.h"

#include <QDialog>

class CDlgConfigNull : public TVisualStackedPage {
    Q_OBJECT
  public:
    static constexpr int IDD = 197;
    explicit CDlgConfigNull(QWidget* parent = nullptr) : TVisualStackedPage(IDD, parent) {}

  protected:
    void BuildControls() override;
};

class CDlgConfigT27 : public TVisualStackedPage {
    Q_OBJECT
  public:
    static constexpr int IDD = 195;
    static constexpr int IDC_CANDE_EDITING = 1138;
    static constexpr int IDC_ALT_DELIMITERS = 1134;
    static constexpr int IDC_FORM_XMIT_TO_CURSOR = 1101;
    static constexpr int IDC_SCREEN_ROWS = 1156;
    static constexpr int IDC_AUTOFLIP_TO_LOCAL = 1166;

    explicit CDlgConfigT27(QWidget* parent = nullptr) : TVisualStackedPage(IDD, parent) {}

    int m_candeEditing = 0;
    int m_altDelimiters = 0;
    int m_formXmitToCursor = 0;
    int m_screenRows = 0;
    int m_autoflipToLocal = 0;

    void Load(const T27Options& options);
    T27Options Values() const;

  protected:
    void BuildControls() override;
    void DoDataExchange(CDataExchange* dx) override;
};

class CDlgConfigEmulationMisc : public TVisualStackedPage {
    Q_OBJECT
  public:
    static constexpr int IDD = 196;
    static constexpr int IDC_PRINT_BLACK_ON_WHITE = 1075;
    static constexpr int IDC_TRANSLATE_FILE = 1103;
    static constexpr int IDC_DEBUG_LEVEL = 1105;
    static constexpr int IDC_MOVE_TO_TOP = 1144;
    static constexpr int IDC_AUTOSIZE_FONT = 1147;
    static constexpr int IDC_UPPERCASE_INPUT = 1148;

    explicit CDlgConfigEmulationMisc(QWidget* parent = nullptr) : TVisualStackedPage(IDD, parent) {}

    int m_printBlackOnWhite = 0;
    std::string m_translateFile;
    int m_debugLevel = 0;
    int m_moveToTop = 0;
    int m_autosizeFont = 0;
    int m_uppercaseInput = 0;

    void Load(const MiscOptions& options);
    MiscOptions Values() const;

  protected:
    void BuildControls() override;
    void DoDataExchange(CDataExchange* dx) override;
};

// Dialog 156, "Miscellaneous Emulation Options": the switches it shows, loaded and applied by the
// application's command.
class CDlgTovOpt : public QDialog {
    Q_OBJECT
  public:
    static constexpr int IDD = 156;
    static constexpr int IDC_DONT_SEND_BACK_CANDE = 1097;
    static constexpr int IDC_OK = 1;
    static constexpr int IDC_CANCEL = 2;

    explicit CDlgTovOpt(QWidget* parent = nullptr);

    int m_printBlackOnWhite = 0;
    int m_dontSendBackCande = 0;
    int m_formXmitToCursor = 0;
    std::string m_translateFile;
    int m_debugLevel = 0;
    int m_altDelimiters = 0;
    int m_candeEditing = 0;

    void Load(const TovOptions& options);
    TovOptions Values() const;

    // Puts the members into the controls and runs the dialog; OK only once the exchange succeeded.
    int DoModal();
    bool UpdateData(bool saveAndValidate);
    QWidget* Control(int id) const;
    // Tests answer the dialog instead of a user: the runner gets the shown dialog and returns its result.
    static void SetRunner(std::function<int(CDlgTovOpt*)> runner);
    // OK: closes only once the exchange succeeded.
    void accept() override;

  private:
    std::map<int, QWidget*> m_controls;
};

// Runs the older options dialog over the settings and applies it after OK.
void RunTovOptions(COptionsHost& host, QWidget* parent = nullptr);
