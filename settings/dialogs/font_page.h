// The Font page of Configure Options: the installed fixed-pitch faces, their sizes, Bold and a sample.
#pragma once

#include "option_values.h"
#include "stacked_dialog.h"

#include <string>
#include <vector>

class QCheckBox;
class QLineEdit;
class QListWidget;

// Only declarations: the definitions live in one source file, and every file that includes this
// header shares the same objects.
extern std::vector<std::string> g_fontFaceNames;
extern std::vector<int> g_fontSizes;
extern int g_logPixelsY;

// Forward declaration, so CWndFontSample can hold a page pointer before CDlgConfigFont is defined.
class CDlgConfigFont;

class CWndFontSample : public QWidget {
    Q_OBJECT
  public:
    explicit CWndFontSample(CDlgConfigFont* page, QWidget* parent);
    CDlgConfigFont* m_pPage;
    // The preferred size is fixed at 260 by 70; the layout may still stretch or shrink the sample.
    QSize sizeHint() const override { return QSize(260, 70); }

  protected:
    void paintEvent(QPaintEvent* event) override;
};

class CDlgConfigFont : public TVisualStackedPage {
    Q_OBJECT
  public:
    // IDD identifies the page and each IDC value a control, in the same id scheme as the other
    // option pages.
    static constexpr int IDD = 1543;
    static constexpr int IDC_FACE = 1006;
    static constexpr int IDC_SIZE = 1007;      // the size list
    static constexpr int IDC_SIZE_EDIT = 1001; // the size list's edit field
    static constexpr int IDC_BOLD = 1008;
    static constexpr int IDC_SAMPLE = 1032;

    // The parent may stay null: AddPage puts the page into the page area's stacked layout, which
    // reparents it.
    CDlgConfigFont(const LOGFONT& current, QWidget* parent = nullptr);

    std::string m_faceName;
    std::string m_sizeText;
    int m_bold = 0;
    LOGFONT m_logFont{};
    CWndFontSample* m_wndSample = nullptr;

    // Create calls this once, after BuildControls; the base version fills the controls from the
    // members.
    bool OnInitDialog() override;
    void FillFaceList();
    void FillSizeList(const std::string& faceName);
    void UpdateSampleFont(bool takeTypedSize);
    void OnSelchangeFace();
    void OnSampleChange();
    void OnEditchangeSize();

  protected:
    void BuildControls() override;
    void DoDataExchange(CDataExchange* dx) override;
    void showEvent(QShowEvent* event) override;

  private:
    QListWidget* m_faces = nullptr;
    QListWidget* m_sizes = nullptr;
    QLineEdit* m_sizeEdit = nullptr;
    QCheckBox* m_boldBox = nullptr;
};

// The installed fixed-pitch faces, each once.
std::vector<std::string> InstalledFixedPitchFaces();
