// The docked web-links pane. CPaneControlBar: a dock widget that collapses to nothing and comes back at
// its remembered size, and refuses to show itself while disabled. CTreeMenuFrame: a small frame that hosts
// a link tree, optionally under a caption with a hide button. CWebPane: the pane of the web links, owning
// the pane root (global links followed by user links) and its tree.
#pragma once

#include "tree_node.h"
#include "wintypes.h"

#include <QDockWidget>
#include <QSize>

class CTreeMenu;
class QFrame;
class QLabel;
class QMainWindow;
class QToolButton;

constexpr UINT IDC_PANE_FRAME = 41000;
constexpr UINT IDC_TREE_MENU = 1119;
constexpr UINT AFX_IDW_PANE_BAR = 0xE820;

class CPaneControlBar : public QDockWidget {
    Q_OBJECT
  public:
    explicit CPaneControlBar(QWidget* parent = nullptr);

    // Docks into parent's left area at width by height; false when there is no main window to dock in.
    virtual BOOL Create(QMainWindow* parent, int width, int height, UINT barId);
    BOOL IsHorzDocked() const;
    BOOL IsPaneShown() const;
    // Collapses (FALSE) or restores the remembered size (TRUE, unless disabled); returns whether shown.
    bool ShowPane(BOOL show);
    // The gripper's hide button.
    BOOL OnHideButton();

    BOOL m_disabled = FALSE;
    QSize m_savedHorzSize;
    QSize m_savedVertSize;
    // The sizes the bar takes docked at the top or bottom, at the left or right, and floating.
    QSize m_horzSize;
    QSize m_vertSize;
    QSize m_floatSize;

  protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void RecalcLayout();
    QMainWindow* m_dockFrame = nullptr;
};

// Margins are added to the client rectangle's edges (a positive top moves the contents down).
struct FrameMargins {
    int bottom = 0, left = 0, right = 0, top = 0;
};

class CTreeMenuFrame : public QWidget {
    Q_OBJECT
  public:
    // Hosts tree, or a CTreeMenu of its own; the frame owns it.
    explicit CTreeMenuFrame(CTreeMenu* tree = nullptr, QWidget* parent = nullptr);

    BOOL Create(QWidget* parent, UINT controlId);
    void CreateChildren();
    void LayoutChildren(BOOL useParent);
    void HidePane();
    CTreeMenu* Tree() const { return m_pTree; }
    QLabel* Caption() const { return m_caption; }
    QToolButton* HideButton() const { return m_hideButton; }
    // Height of a menu line, the unit of the caption's height.
    static int MenuHeight();

    CTreeMenu* m_pTree;
    BOOL m_noSideLines = FALSE;
    BOOL m_sideLines = FALSE;
    BOOL m_showCaption = TRUE;
    FrameMargins m_margins;

  signals:
    void hidePane();

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

  private:
    QLabel* m_caption = nullptr;
    QToolButton* m_hideButton = nullptr;
    QFrame* m_borders[4] = {}; // etched frame, left and right side lines, line under the caption
    bool m_created = false;
};

class CWebPane : public CPaneControlBar {
    Q_OBJECT
  public:
    explicit CWebPane(QWidget* parent = nullptr);
    ~CWebPane() override;

    BOOL Create(QMainWindow* parent, int width, int height, UINT barId) override;
    void AddLinks(const CWebLinkNode& root);
    // Shows the pane root's groups and links at the top level.
    void RefreshTree();
    void LayoutFrame();
    CTreeMenu* Tree() const { return m_pFrame->Tree(); }

    CTreeMenuFrame* m_pFrame;
    CWebLinkNode m_root;
};
