/*
 * Three tree views over web-link nodes. Each item stores its CWebLinkNode pointer under kNodeRole,
 * and the items' icons are cut from one bitmap strip. CTreeMenu builds and queries the tree, and
 * RootHandle is a sentinel item that stands for the root and is never shown. CTreeMenuDlg adds
 * item moves. A left press records its time and point; a move past the drag distance starts a drag
 * through OnBegindrag; each later move goes through OnDragMove, which uses EvaluateDrop and
 * ExpandTimerOnTargetChange; and the release calls EndDrag and then asks m_pOwner to move the
 * item. Timers drive autoscrolling and the expanding of the target group. CTreeMenuWebLink opens a
 * link on double-click or Enter.
 */
#include "tree_menu.h"

#include "dlg_weblink_mgr.h"
#include "gui_timers.h"
#include "link_rules.h"
#include "resource.h"
#include "resources.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>

#include <chrono>

namespace {
// The first role above Qt::UserRole; it holds the node pointer as void*.
constexpr int kNodeRole = Qt::UserRole + 1;
constexpr QRgb kMaskColor = 0xFFFF00FF;

QIcon image_from_strip(const QImage& strip, int index) {
    // Each icon is a 24x24 tile, and tile index starts at x = index * 24.
    QImage image = strip.copy(index * 24, 0, 24, 24).convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) | 0xFF000000) == kMaskColor) image.setPixel(x, y, 0);
    return QIcon(QPixmap::fromImage(image));
}
} // namespace

QString LinkText(const std::string& bytes) {
    // Latin-1 maps each byte to one character and back, so names round-trip byte for byte. A
    // QString character outside Latin-1 cannot be carried by LinkBytes.
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

std::string LinkBytes(const QString& text) {
    return text.toLatin1().toStdString();
}

unsigned TreeTickCount() {
    using namespace std::chrono;
    // Milliseconds are cut to unsigned and wrap around. Callers subtract two ticks as unsigned
    // values, and that difference stays correct across a wrap.
    return static_cast<unsigned>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

CTreeMenu::CTreeMenu(QWidget* parent) : QTreeWidget(parent) {
    header()->hide();
    setColumnCount(1);
    setRootIsDecorated(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragEnabled(false);
    setExpandsOnDoubleClick(true);
    setIconSize(QSize(24, 24));
    // The button face behind the tree, as the dialog and the pane around it.
    QPalette pal = palette();
    // Base is the fill behind the items; it is set to the Button color.
    pal.setColor(QPalette::Base, pal.color(QPalette::Button));
    setPalette(pal);
    SetImageList();
}

CTreeMenu::~CTreeMenu() {
    delete m_pDragImage;
}

QTreeWidgetItem* CTreeMenu::RootHandle() {
    // This item is never added to any tree. It only marks "the root" as a drop target, and NodeOf
    // and ChildNameExists treat it as the top level.
    static QTreeWidgetItem root;
    return &root;
}

CWebLinkNode* CTreeMenu::NodeOf(const QTreeWidgetItem* item) {
    if (!item || item == RootHandle()) return nullptr;
    // Items inserted without a node, such as the "Web Links" item, also give null here.
    return static_cast<CWebLinkNode*>(item->data(0, kNodeRole).value<void*>());
}

void CTreeMenu::DeleteAllItems() {
    clear();
}

CLinkTreeControl::Item CTreeMenu::InsertItem(const std::string& text, int image, int selectedImage,
                                             CWebLinkNode* node, bool hasChildren, Item parent) {
    auto* item = new QTreeWidgetItem;
    item->setText(0, LinkText(text));
    // Both images are always the same here; the expand indicator follows the item's own children.
    (void)selectedImage;
    (void)hasChildren;
    // An index outside 0..1, or a strip too small to load, leaves the item without an icon.
    if (image >= 0 && image < 2 && !m_images[image].isNull()) item->setIcon(0, m_images[image]);
    item->setData(0, kNodeRole, QVariant::fromValue<void*>(node));
    // A null parent puts the item at the top level.
    if (parent)
        static_cast<QTreeWidgetItem*>(parent)->addChild(item);
    else
        addTopLevelItem(item);
    return item;
}

void CTreeMenu::ExpandAll() {
    expandAll();
}

QRect CTreeMenu::ClientRectOnScreen() const {
    return QRect(viewport()->mapToGlobal(QPoint(0, 0)), viewport()->size());
}

BOOL CTreeMenu::CanDropHere() {
    // This uses the cursor position last recorded by TrackCursor, not a fresh query.
    return ClientRectOnScreen().contains(m_cursorPos);
}

void CTreeMenu::UpdateDragCursor() {
    if (!m_dragging) return;
    Qt::CursorShape wanted = CanDropHere() ? m_arrowCursor : m_noDropCursor;
    // The cursor is only set when the wanted shape differs from the current one.
    if (wanted != m_cursor) SetTreeCursor(wanted);
}

void CTreeMenu::SetTreeCursor(Qt::CursorShape shape) {
    m_cursor = shape;
    viewport()->setCursor(shape);
}

BOOL CTreeMenu::ChildNameExists(QTreeWidgetItem* parent, QTreeWidgetItem* except, const QString& name) const {
    // A null parent and RootHandle both mean the top-level items.
    int count = parent && parent != RootHandle() ? parent->childCount() : topLevelItemCount();
    for (int i = 0; i < count; ++i) {
        QTreeWidgetItem* child = parent && parent != RootHandle() ? parent->child(i) : topLevelItem(i);
        // except lets an item being renamed skip itself. The comparison is exact and
        // case-sensitive.
        if (child != except && child->text(0) == name) return TRUE;
    }
    return FALSE;
}

void CTreeMenu::SetImageList() {
    QImage strip = LoadBitmapResource(IDB_WEBLINK_IMAGES);
    // Both icons need at least two 24-pixel tiles; a narrower strip leaves both icons null.
    if (strip.width() < 48) return;
    m_images[0] = image_from_strip(strip, 0);
    m_images[1] = image_from_strip(strip, 1);
}

CTreeMenuDlg::CTreeMenuDlg(QWidget* parent) : CTreeMenu(parent) {
    // Every timer of this tree reports through OnTimer, which dispatches on the id.
    m_timers = new WindowTimers([this](UINT id) { OnTimer(id); }, this);
}

CTreeMenuDlg::~CTreeMenuDlg() {
    if (m_scrollTimer) m_timers->KillTimer(m_scrollTimer);
    if (m_expandTimer) m_timers->KillTimer(m_expandTimer);
}

bool CTreeMenuDlg::IsTimerRunning(UINT id) const {
    return m_timers->IsActive(id);
}

BOOL CTreeMenuDlg::CanDropHere() {
    return CTreeMenu::CanDropHere() && m_canDrop;
}

BOOL CTreeMenuDlg::IsDescendantOf(QTreeWidgetItem* item, QTreeWidgetItem* ancestor) const {
    if (!ancestor) return FALSE;
    for (QTreeWidgetItem* walk = item; walk; walk = walk->parent())
        if (walk == ancestor) return TRUE;
    return FALSE;
}

void CTreeMenuDlg::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        m_downTick = TreeTickCount();
        // The press point is kept in viewport coordinates, since itemAt reads positions in that
        // space.
        m_pressPoint = event->position().toPoint();
        m_pressed = true;
    }
    TrackCursor(event->globalPosition().toPoint());
    CTreeMenu::mousePressEvent(event);
}

void CTreeMenuDlg::mouseMoveEvent(QMouseEvent* event) {
    TrackCursor(event->globalPosition().toPoint());
    QPoint point = event->position().toPoint();
    if (m_dragging) {
        OnDragMove(point);
        return;
    }
    if (m_pressed && (event->buttons() & Qt::LeftButton) &&
        (point - m_pressPoint).manhattanLength() >= QApplication::startDragDistance()) {
        // The tree view's begin-drag notification: the item under the press point starts a drag.
        m_pressed = false;
        if (QTreeWidgetItem* item = itemAt(m_pressPoint)) {
            OnBegindrag(item, m_pressPoint);
            if (m_dragging) {
                OnDragMove(point);
                return;
            }
        }
    }
    CTreeMenu::mouseMoveEvent(event);
}

void CTreeMenuDlg::mouseReleaseEvent(QMouseEvent* event) {
    TrackCursor(event->globalPosition().toPoint());
    m_pressed = false;
    if (!m_dragging) {
        CTreeMenu::mouseReleaseEvent(event);
        return;
    }
    // During a drag the base class never sees the release, so the view neither selects nor
    // activates an item under the cursor.
    OnLButtonUp();
}

void CTreeMenuDlg::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && m_dragging) {
        // EndDrag may set the root as the drop target; clearing m_canDrop afterwards keeps the
        // cancelled drag from counting as a drop.
        EndDrag();
        m_canDrop = FALSE;
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Delete && !m_dragging) {
        if (m_pOwner) m_pOwner->DeleteSelected();
        event->accept();
        return;
    }
    CTreeMenu::keyPressEvent(event);
}

void CTreeMenuDlg::OnBegindrag(QTreeWidgetItem* item, const QPoint& point) {
    // A press and a quick move are a click that slipped, not a drag.
    if (TreeTickCount() - m_downTick < TREE_DRAG_GUARD_MS) return;
    // The "Web Links" item stands for the root and carries no node: it cannot be moved.
    CWebLinkNode* node = NodeOf(item);
    if (!item || !node) return;
    m_dragItem = item;
    m_dragIsLink = !node->IsGroup();

    delete m_pDragImage;
    // The drag image is a frameless tool-tip window showing a grab of the item's row. It ignores
    // input so that hit tests reach the tree.
    m_pDragImage = new QLabel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput);
    m_pDragImage->setAttribute(Qt::WA_TransparentForMouseEvents);
    QRect rect = visualItemRect(item);
    m_pDragImage->setPixmap(viewport()->grab(rect));
    setCurrentItem(item);

    // The hotspot is the cursor's offset inside the image; it stays (8, 8) when the row is not
    // visible.
    m_hotspot = QPoint(8, 8);
    if (rect.isValid()) {
        int depth = 0;
        for (QTreeWidgetItem* walk = item; walk; walk = walk->parent())
            ++depth;
        if (!rootIsDecorated()) --depth;
        // depth counts the item and its ancestors. Example: a top-level item with decorated roots,
        // indentation 20, press x 50 and no horizontal scroll gives depth 1 and a hotspot x of 30.
        m_hotspot = QPoint(point.x() - indentation() * depth + horizontalScrollBar()->value(),
                           point.y() - rect.top());
    }

    m_dragging = TRUE;
    TrackCursor(viewport()->mapToGlobal(point));
    MoveDragImage(CursorPos());
    m_pDragImage->show();
    // The viewport gets the mouse: the scroll area itself would drop it.
    viewport()->grabMouse();

    // A drop is refused until the first OnDragMove decides otherwise.
    m_canDrop = FALSE;
    m_savedCursor = CurrentCursor();
    m_haveSavedCursor = true;
    UpdateDragCursor();
    // Autoscrolling runs for the whole drag. The expand timer only starts at the first change of
    // drop target.
    m_scrollTimer = m_timers->SetTimer(IDT_TREE_AUTOSCROLL, TREE_AUTOSCROLL_MS);
    setFocus();
}

void CTreeMenuDlg::MoveDragImage(const QPoint& globalPos) {
    if (m_pDragImage) m_pDragImage->move(globalPos - m_hotspot);
}

void CTreeMenuDlg::OnDragMove(const QPoint& point) {
    if (!m_dragging) return;
    TrackCursor(viewport()->mapToGlobal(point));
    MoveDragImage(CursorPos());

    QTreeWidgetItem* hit = itemAt(point);
    CWebLinkNode* node = NodeOf(hit);
    DropHit kind = !hit              ? DropHit::None
                   : !node           ? DropHit::TopItem
                   : node->IsGroup() ? DropHit::Group
                                     : DropHit::Link;
    // inside is tested in viewport coordinates, matching point.
    bool inside = viewport()->rect().contains(point);
    DropCheck check = EvaluateDrop(m_dragIsLink, kind, IsDescendantOf(hit, m_dragItem), inside);
    m_canDrop = check.canDrop;
    QTreeWidgetItem* target = check.targetIsHit ? hit : nullptr;

    if (target != m_dropTarget) {
        m_dropTarget = target;
        // The timer is restarted or started only when the target changes, so a hover that stays on
        // one group lets it run out and toggle that group.
        ExpandTimerStep step = ExpandTimerOnTargetChange(target == nullptr, m_expandTimer != 0);
        if (step.kill) {
            m_timers->KillTimer(m_expandTimer);
            m_expandTimer = 0;
        }
        if (step.start) m_expandTimer = m_timers->SetTimer(IDT_TREE_EXPAND, TREE_EXPAND_MS);
    }

    // The target is only highlighted while a drop is allowed. A drop with no target clears the
    // highlight.
    if (m_canDrop)
        SetDropHighlight(m_dropTarget);
    else if (m_dropHighlight)
        SetDropHighlight(nullptr);
    UpdateDragCursor();
}

void CTreeMenuDlg::SetDropHighlight(QTreeWidgetItem* item) {
    if (item == m_dropHighlight) return;
    // The drag image is hidden while rows are recolored, and shown again only if a drag is still
    // running, since EndDrag calls this after deleting the image.
    if (m_pDragImage) m_pDragImage->hide();
    if (m_dropHighlight) {
        m_dropHighlight->setBackground(0, QBrush());
        m_dropHighlight->setForeground(0, QBrush());
    }
    m_dropHighlight = item;
    if (item) {
        item->setBackground(0, palette().highlight());
        item->setForeground(0, palette().highlightedText());
    }
    if (m_pDragImage && m_dragging) m_pDragImage->show();
}

void CTreeMenuDlg::EndDrag() {
    if (!m_dragging) return;
    if (m_scrollTimer) m_timers->KillTimer(m_scrollTimer);
    if (m_expandTimer) m_timers->KillTimer(m_expandTimer);
    m_scrollTimer = 0;
    m_expandTimer = 0;
    m_dragging = FALSE;
    delete m_pDragImage;
    m_pDragImage = nullptr;
    viewport()->releaseMouse();
    if (m_haveSavedCursor) SetTreeCursor(m_savedCursor);
    m_haveSavedCursor = false;
    SetDropHighlight(nullptr);
    // A drop on empty space inside the tree has no target item, so it becomes a drop on the root.
    // Outside the tree the target stays null and nothing moves.
    if (!m_dropTarget && ClientRectOnScreen().contains(CursorPos())) m_dropTarget = RootHandle();
}

void CTreeMenuDlg::OnLButtonUp() {
    if (!m_dragging) return;
    EndDrag();
    // EndDrag runs first so that its root fallback can set m_dropTarget. m_canDrop is the value
    // from the last OnDragMove.
    if (m_canDrop && m_dropTarget && m_pOwner) m_pOwner->MoveItem(m_dragItem, m_dropTarget);
}

void CTreeMenuDlg::OnTimer(UINT id) {
    // A zero id means the timer is not running, so a stopped timer never matches.
    if (m_scrollTimer && id == m_scrollTimer)
        OnScrollTimer();
    else if (m_expandTimer && id == m_expandTimer)
        OnExpandTimer();
}

void CTreeMenuDlg::OnScrollTimer() {
    ++m_scrollCount;
    QRect client = ClientRectOnScreen();
    MoveDragImage(CursorPos());
    // Each tick counts, so the scroll rate set by AutoscrollDirection follows the timer period.
    int direction = AutoscrollDirection(CursorPos().y(), client.top(), client.bottom(), m_scrollCount);
    if (direction == 0) return;
    if (m_pDragImage) m_pDragImage->hide();
    QScrollBar* bar = verticalScrollBar();
    bar->triggerAction(direction < 0 ? QAbstractSlider::SliderSingleStepSub
                                     : QAbstractSlider::SliderSingleStepAdd);
    if (m_pDragImage) m_pDragImage->show();
    // Scrolling moves items under the cursor, so a pending expand is cancelled. It starts again at
    // the next change of drop target.
    if (m_expandTimer) {
        m_timers->KillTimer(m_expandTimer);
        m_expandTimer = 0;
    }
}

void CTreeMenuDlg::OnExpandTimer() {
    QTreeWidgetItem* target = m_dropTarget;
    // The root and groups with no children are never toggled. Each firing flips a group between
    // expanded and collapsed.
    if (!target || target == RootHandle() || target->childCount() == 0) return;
    if (m_pDragImage) m_pDragImage->hide();
    target->setExpanded(!target->isExpanded());
    if (m_pDragImage && m_dragging) m_pDragImage->show();
}

CTreeMenuWebLink::CTreeMenuWebLink(QWidget* parent) : CTreeMenu(parent) {}

void CTreeMenuWebLink::OpenItemLink(QTreeWidgetItem* item) {
    CWebLinkNode* node = NodeOf(item);
    // Nodes with no URL, and the "Web Links" item, do nothing.
    if (node && !node->GetURL().empty()) node->OpenLink();
}

void CTreeMenuWebLink::mouseDoubleClickEvent(QMouseEvent* event) {
    // Anywhere on an item's row opens it; a group neither expands nor collapses.
    if (QTreeWidgetItem* item = itemAt(event->position().toPoint())) {
        OpenItemLink(item);
        event->accept();
        return;
    }
    CTreeMenu::mouseDoubleClickEvent(event);
}

void CTreeMenuWebLink::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        OpenItemLink(currentItem());
        event->accept();
        return;
    }
    CTreeMenu::keyPressEvent(event);
}

bool CTreeMenuWebLink::event(QEvent* event) {
    // This is intercepted in event() because Tab is otherwise taken for focus moves before
    // keyPressEvent sees it. The key is consumed whether or not m_tabOut is set.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Tab) {
        // Without a session window to go to the focus stays in the tree.
        if (m_tabOut) m_tabOut();
        event->accept();
        return true;
    }
    return CTreeMenu::event(event);
}
