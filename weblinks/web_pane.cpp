/*
 * Hosts the web-links tree in a dock. CPaneControlBar collapses and restores a dock widget by
 * zeroing one extent of its remembered size and later putting the saved size back. CTreeMenuFrame
 * places etched borders, an optional caption with a hide button, and a tree inside itself, and
 * CWebPane puts such a frame with a CTreeMenuWebLink into the dock. CWebPane keeps its own copy of
 * the links, renumbered after each append, and fills the tree from it without a root item. The
 * frame's options must be set before its Create, which builds the children only once.
 */
#include "web_pane.h"

#include "tree_menu.h"

#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QMainWindow>
#include <QResizeEvent>
#include <QToolButton>

namespace {
// The caption strip's height, which also sets where the tree starts when a caption is shown.
constexpr int kMenuHeight = 19;
constexpr int kCaptionId = 5100;
constexpr int kHideButtonId = 5105;
} // namespace

CPaneControlBar::CPaneControlBar(QWidget* parent) : QDockWidget(parent) {}

// A null main window fails; the object name, for example ControlBar7 for bar 7, is what
// QMainWindow's saveState and restoreState use to tell docks apart. All three remembered sizes
// start as the requested size.
BOOL CPaneControlBar::Create(QMainWindow* parent, int width, int height, UINT barId) {
    if (!parent) return FALSE;
    m_dockFrame = parent;
    setObjectName(QStringLiteral("ControlBar%1").arg(barId));
    setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable);
    m_horzSize = m_vertSize = m_floatSize = QSize(width, height);
    return TRUE;
}

// A floating or undocked bar has no top or bottom area and so counts as vertical.
BOOL CPaneControlBar::IsHorzDocked() const {
    if (!m_dockFrame) return FALSE;
    Qt::DockWidgetArea area = m_dockFrame->dockWidgetArea(const_cast<CPaneControlBar*>(this));
    return area == Qt::TopDockWidgetArea || area == Qt::BottomDockWidgetArea;
}

// A pane is shown when its extent across the docking direction is nonzero: the height for top and
// bottom, else the width.
BOOL CPaneControlBar::IsPaneShown() const {
    return IsHorzDocked() ? m_horzSize.height() > 0 : m_vertSize.width() > 0;
}

// Nonzero sizes are saved first, so a collapse to zero never overwrites the size to come back at.
// Example: docked left at width 200, hiding saves 200 and sets width 0; showing again restores
// 200.
bool CPaneControlBar::ShowPane(BOOL show) {
    if (m_vertSize.width() > 0) m_savedVertSize = m_vertSize;
    if (m_horzSize.height() > 0) m_savedHorzSize = m_horzSize;
    bool result;
    if (!show) {
        if (IsHorzDocked())
            m_horzSize.setHeight(0);
        else
            m_vertSize.setWidth(0);
        result = false;
    } else if (!m_disabled) {
        m_horzSize = m_savedHorzSize;
        m_vertSize = m_savedVertSize;
        result = true;
    } else {
        // A disabled pane keeps its sizes; the result only echoes the request.
        result = show != FALSE;
    }
    RecalcLayout();
    return result;
}

void CPaneControlBar::RecalcLayout() {
    // A collapsed pane keeps its place in the dock: it is only hidden.
    bool shown = IsPaneShown();
    // setVisible runs only on a change, and resizeDocks only for a shown, docked pane.
    if (isVisibleTo(parentWidget()) != shown) setVisible(shown);
    if (shown && m_dockFrame && m_dockFrame->dockWidgetArea(this) != Qt::NoDockWidgetArea) {
        if (IsHorzDocked())
            m_dockFrame->resizeDocks({this}, {m_horzSize.height()}, Qt::Vertical);
        else
            m_dockFrame->resizeDocks({this}, {m_vertSize.width()}, Qt::Horizontal);
    }
}

// Always answers FALSE after collapsing.
BOOL CPaneControlBar::OnHideButton() {
    ShowPane(FALSE);
    return FALSE;
}

void CPaneControlBar::closeEvent(QCloseEvent* event) {
    // The dock's close button is the gripper's hide button: it collapses the pane like the toggle command.
    OnHideButton();
    // Ignoring the close keeps Qt from closing the dock itself; ShowPane has already hidden it
    // through RecalcLayout.
    event->ignore();
}

void CPaneControlBar::resizeEvent(QResizeEvent* event) {
    QDockWidget::resizeEvent(event);
    // A user's resize of the shown pane is the size it comes back at.
    if (!isVisible() || !IsPaneShown() || isFloating()) return;
    if (IsHorzDocked())
        m_horzSize = event->size();
    else
        m_vertSize = event->size();
}

// A null tree gets a plain CTreeMenu of the frame's own.
CTreeMenuFrame::CTreeMenuFrame(CTreeMenu* tree, QWidget* parent)
    : QWidget(parent), m_pTree(tree ? tree : new CTreeMenu) {
    setObjectName(QStringLiteral("TreeMenuControl"));
}

int CTreeMenuFrame::MenuHeight() {
    return kMenuHeight;
}

BOOL CTreeMenuFrame::Create(QWidget* parent, UINT controlId) {
    if (parent) setParent(parent);
    setProperty("controlId", controlId);
    CreateChildren();
    return TRUE;
}

void CTreeMenuFrame::CreateChildren() {
    // Children are built once; a later Create only reparents the frame and sets its property.
    if (m_created) return;
    m_created = true;
    auto etched = [this](QFrame::Shape shape) {
        auto* line = new QFrame(this);
        line->setFrameShape(shape);
        line->setFrameShadow(QFrame::Sunken);
        // Zero geometry keeps a line invisible until LayoutChildren places it; a line it never
        // places stays that way.
        line->setGeometry(0, 0, 0, 0);
        return line;
    };
    if (m_sideLines || !m_noSideLines) {
        m_borders[1] = etched(QFrame::VLine);
        m_borders[2] = etched(QFrame::VLine);
    }
    if (!m_sideLines || m_noSideLines) m_borders[0] = etched(QFrame::Box);
    if (m_showCaption) {
        m_borders[3] = etched(QFrame::HLine);
        m_caption = new QLabel(QStringLiteral("Web Links"), this);
        m_caption->setProperty("controlId", kCaptionId);
        m_caption->setAlignment(Qt::AlignCenter);
        m_caption->setStyleSheet(QStringLiteral("color: #0000FF"));
        m_caption->setToolTip(QStringLiteral("Drag caption to dock anywhere"));
        m_hideButton = new QToolButton(this);
        m_hideButton->setProperty("controlId", kHideButtonId);
        m_hideButton->setText(QStringLiteral("x"));
        m_hideButton->setAutoRaise(true);
        m_hideButton->setToolTip(QStringLiteral("Hide"));
        connect(m_hideButton, &QToolButton::clicked, this, &CTreeMenuFrame::HidePane);
    }
    m_pTree->setParent(this);
    m_pTree->setProperty("controlId", IDC_TREE_MENU);
    m_pTree->show();
    // Focus given to the frame passes to the tree.
    setFocusProxy(m_pTree);
    LayoutChildren(FALSE);
}

void CTreeMenuFrame::HidePane() {
    emit hidePane();
}

void CTreeMenuFrame::LayoutChildren(BOOL useParent) {
    QWidget* source = useParent && parentWidget() ? parentWidget() : this;
    // Rectangles as left, top, right, bottom with the right and bottom edges outside, as the system has them.
    int left = m_margins.left, top = m_margins.top;
    int right = source->width() + m_margins.right, bottom = source->height() + m_margins.bottom;
    const int menu = MenuHeight();
    // Turns the exclusive right and bottom into width and height; pieces never created are null
    // and skipped.
    auto place = [](QWidget* w, int l, int t, int r, int b) {
        if (w) w->setGeometry(l, t, r - l, b - t);
    };
    if (m_sideLines && !m_noSideLines) {
        place(m_borders[1], left, top, left + 2, bottom);
        place(m_borders[2], right - 2, top, right, bottom);
    } else if (!m_sideLines && m_noSideLines) {
        place(m_borders[0], left, top, right, bottom);
    }
    if (m_showCaption) {
        place(m_borders[3], left + 1, top + menu + 4, right, top + menu + 6);
        place(m_caption, left + 2, top + 2, right - 24, top + menu + 4);
        place(m_hideButton, right - 24, top + 4, right - 4, top + menu + 2);
    }
    int treeTop = m_showCaption ? top + menu + 4 : top;
    m_pTree->setGeometry(left + 2, treeTop + 2, right - left - 4, bottom - treeTop - 6);
}

void CTreeMenuFrame::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    LayoutChildren(FALSE);
}

void CTreeMenuFrame::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    m_pTree->setFocus();
}

CWebPane::CWebPane(QWidget* parent)
    : CPaneControlBar(parent), m_pFrame(new CTreeMenuFrame(new CTreeMenuWebLink)) {
    setWindowTitle(QStringLiteral("Web Links"));
}

CWebPane::~CWebPane() {
    // Once Create has parented the frame, Qt's parent ownership deletes it; before that the pane
    // does.
    if (!m_pFrame->parent()) delete m_pFrame;
}

BOOL CWebPane::Create(QMainWindow* parent, int width, int height, UINT barId) {
    if (!CPaneControlBar::Create(parent, width, height, barId)) return FALSE;
    // The dock's title bar is the gripper, so the frame needs no room of its own for it.
    m_pFrame->m_showCaption = FALSE;
    m_pFrame->m_margins = FrameMargins{};
    m_pFrame->Create(this, IDC_PANE_FRAME);
    setWidget(m_pFrame);
    connect(m_pFrame, &CTreeMenuFrame::hidePane, this, [this] { ShowPane(FALSE); });
    return TRUE;
}

void CWebPane::AddLinks(const CWebLinkNode& root) {
    // Clones go after the links already held and draw fresh ids from the run-wide counter.
    m_root.AppendClonesOf(root);
    // Every rebuild makes new copies: their commands are numbered afresh so they stay in the routed range.
    m_root.RenumberSubtree();
}

void CWebPane::RefreshTree() {
    // The pane shows no root item; each tree item carries a pointer to a node of m_root.
    m_root.FillTreeControl(Tree(), FALSE);
}

void CWebPane::LayoutFrame() {
    // When the frame is the dock's widget its current geometry is kept, since the dock places it;
    // otherwise it fills the pane.
    m_pFrame->setGeometry(widget() == m_pFrame ? m_pFrame->geometry() : rect());
    m_pFrame->LayoutChildren(FALSE);
}
