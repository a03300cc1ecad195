// The link tree controls on QTreeWidget. CTreeMenu: common base (background, drag cursors, expand all,
// sibling names, the node of an item). CTreeMenuDlg: the Web Link Manager's tree, which moves groups and
// links by dragging, scrolls near its edges (timer 42) and toggles the group under the cursor (timer 43).
// CTreeMenuWebLink: the pane's tree, which opens a link on a double-click or Enter.
#pragma once

#include "tree_node.h"
#include "wintypes.h"

#include <QIcon>
#include <QPoint>
#include <QTreeWidget>

#include <functional>

class CDlgWebLinkMgr;
class QLabel;
class WindowTimers;

constexpr UINT IDT_TREE_AUTOSCROLL = 42;
constexpr UINT IDT_TREE_EXPAND = 43;
constexpr UINT TREE_AUTOSCROLL_MS = 75;
constexpr UINT TREE_EXPAND_MS = 2000;
constexpr unsigned TREE_DRAG_GUARD_MS = 50;

// Names, descriptions and URLs are kept as the profile's bytes, one character each (as the macros are), so
// that showing and committing an unchanged field never rewrites what the file held.
QString LinkText(const std::string& bytes);
std::string LinkBytes(const QString& text);

// Milliseconds of a steady clock, as the tick count of the system.
unsigned TreeTickCount();

class CTreeMenu : public QTreeWidget, public CLinkTreeControl {
    Q_OBJECT
  public:
    explicit CTreeMenu(QWidget* parent = nullptr);
    ~CTreeMenu() override;

    // The item that stands for the root after a drop on empty space; never shown.
    static QTreeWidgetItem* RootHandle();
    static CWebLinkNode* NodeOf(const QTreeWidgetItem* item);

    void DeleteAllItems() override;
    Item InsertItem(const std::string& text, int image, int selectedImage, CWebLinkNode* node,
                    bool hasChildren, Item parent) override;

    void ExpandAll();
    virtual BOOL CanDropHere();
    virtual void UpdateDragCursor();
    // A child of parent (RootHandle or null: the top level) other than except named exactly name.
    BOOL ChildNameExists(QTreeWidgetItem* parent, QTreeWidgetItem* except, const QString& name) const;
    // The group and link images of bitmap 130.
    void SetImageList();

    // The cursor the tree shows now, and its last known position in screen coordinates.
    Qt::CursorShape CurrentCursor() const { return m_cursor; }
    QPoint CursorPos() const { return m_cursorPos; }

    BOOL m_dragging = FALSE;
    QLabel* m_pDragImage = nullptr;
    Qt::CursorShape m_savedCursor = Qt::ArrowCursor;
    bool m_haveSavedCursor = false;
    Qt::CursorShape m_arrowCursor = Qt::ArrowCursor;
    Qt::CursorShape m_noDropCursor = Qt::ForbiddenCursor;

  protected:
    void SetTreeCursor(Qt::CursorShape shape);
    void TrackCursor(const QPoint& globalPos) { m_cursorPos = globalPos; }
    QRect ClientRectOnScreen() const;

  private:
    Qt::CursorShape m_cursor = Qt::ArrowCursor;
    QPoint m_cursorPos;
    QIcon m_images[2]; // 0 group, 1 link
};

class CTreeMenuDlg : public CTreeMenu {
    Q_OBJECT
  public:
    explicit CTreeMenuDlg(QWidget* parent = nullptr);
    ~CTreeMenuDlg() override;

    void SetOwner(CDlgWebLinkMgr* owner) { m_pOwner = owner; }
    BOOL CanDropHere() override;
    BOOL IsDescendantOf(QTreeWidgetItem* item, QTreeWidgetItem* ancestor) const;

    // The steps of a drag, as the mouse and the timers drive them (points in the viewport's coordinates).
    void OnBegindrag(QTreeWidgetItem* item, const QPoint& point);
    void OnDragMove(const QPoint& point);
    void OnLButtonUp();
    void EndDrag();
    void OnTimer(UINT id);
    void OnScrollTimer();
    void OnExpandTimer();
    bool IsTimerRunning(UINT id) const;
    QTreeWidgetItem* DropHighlight() const { return m_dropHighlight; }

    CDlgWebLinkMgr* m_pOwner = nullptr;
    QTreeWidgetItem* m_dragItem = nullptr;
    QTreeWidgetItem* m_dropTarget = nullptr;
    BOOL m_dragIsLink = FALSE;
    BOOL m_canDrop = FALSE;
    unsigned m_downTick = 0;
    UINT m_expandTimer = 0;
    UINT m_scrollTimer = 0;
    unsigned m_scrollCount = 0;

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void SetDropHighlight(QTreeWidgetItem* item);
    void MoveDragImage(const QPoint& globalPos);

    WindowTimers* m_timers = nullptr;
    QTreeWidgetItem* m_dropHighlight = nullptr;
    QPoint m_pressPoint;
    bool m_pressed = false;
    QPoint m_hotspot{8, 8};
};

class CTreeMenuWebLink : public CTreeMenu {
    Q_OBJECT
  public:
    explicit CTreeMenuWebLink(QWidget* parent = nullptr);

    void OpenItemLink(QTreeWidgetItem* item);
    // Tab leaves the tree for the topmost session window; the main frame answers whether it moved the focus.
    std::function<bool()> m_tabOut;

  protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;
};
