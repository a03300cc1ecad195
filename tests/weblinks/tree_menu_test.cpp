// Dragging in the Web Link Manager's tree: the drop table through the mouse, the 50 ms guard, Esc, the
// autoscroll and expand timers.
#include "weblinks_fixture.h"

#include "dlg_weblink_mgr.h"
#include "gui_messagebox.h"

#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Builds group A with links L1 and L2 and group B holding the empty group C, then initialises and
// shows the dialog so item rectangles have real geometry before any mouse event.
struct DragTest : ::testing::Test {
    void SetUp() override {
        auto* a = new CWebLinkNode("A", "");
        dialog.m_workRoot.AddChild(a);
        a->AddChild(new CWebLinkNode("L1", "http://one"));
        a->AddChild(new CWebLinkNode("L2", "http://two"));
        auto* b = new CWebLinkNode("B", "");
        dialog.m_workRoot.AddChild(b);
        b->AddChild(new CWebLinkNode("C", ""));
        // The nodes are added before OnInitDialog, and the tests then find its tree items by name.
        dialog.OnInitDialog();
        // Room below the items for drops on empty space.
        dialog.setFixedSize(600, 700);
        tree()->resize(400, 500);
        dialog.show();
        // Lets the show and the resizes take effect, so visualItemRect returns laid-out positions.
        QApplication::processEvents();
    }
    CTreeMenuDlg* tree() { return dialog.Tree(); }
    QWidget* viewport() { return tree()->viewport(); }
    QTreeWidgetItem* item(const char* name) { return FindItem(tree(), QString::fromLatin1(name)); }
    // Centre of the item's rectangle in viewport coordinates, which is where SendMouse delivers
    // its events.
    QPoint at(const char* name) { return tree()->visualItemRect(item(name)).center(); }
    QPoint emptySpace() {
        // 20 pixels above the viewport's bottom edge. The check fails here if items ever fill that
        // space, so a case meant as a drop on empty space cannot quietly become a drop on an item.
        QPoint p(40, viewport()->height() - 20);
        EXPECT_EQ(tree()->itemAt(p), nullptr);
        return p;
    }
    // Presses on the item, waits out the guard and moves to the point, holding the button.
    void DragTo(const char* name, QPoint to) {
        QPoint start = at(name);
        SendMouse(viewport(), QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
        // Waits out the guard with a 20 ms margin, so the following move is allowed to start a
        // drag.
        QTest::qWait(TREE_DRAG_GUARD_MS + 20);
        // A 30-pixel step sideways starts the drag from the pressed item; the second move then
        // arrives on the target while dragging.
        SendMouse(viewport(), QEvent::MouseMove, start + QPoint(30, 0), Qt::NoButton, Qt::LeftButton);
        SendMouse(viewport(), QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    }
    void Release(QPoint to) {
        SendMouse(viewport(), QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    }
    // A null start renders the whole widget, including the "Web Links" top item, as
    // name{children}.
    QString Items() { return ItemsText(nullptr, tree()); }
    CDlgWebLinkMgr dialog;
};

// The cases share one tree and run in order. The five forbidden drops leave it unchanged; then L1
// goes into C, C (with L1) to the top level after B, and A to empty space. After that last drop, A
// sits beside the Web Links item in the widget but is the root's last child in the nodes.
TEST_F(DragTest, DropTableThroughTheMouse) {
    struct Case {
        const char* name;
        const char* dragged;
        const char* onto; // item name, or null for empty space
        Qt::CursorShape cursor;
        const char* items;
        const char* nodes;
        bool modified;
    } cases[] = {
        {"link onto a link", "L1", "L2", Qt::ForbiddenCursor, "Web Links{A{L1 L2} B{C}}",
         "A{L1(http://one) L2(http://two)} B{C{}}", false},
        {"group onto its own child", "B", "C", Qt::ForbiddenCursor, "Web Links{A{L1 L2} B{C}}",
         "A{L1(http://one) L2(http://two)} B{C{}}", false},
        {"group onto itself", "A", "A", Qt::ForbiddenCursor, "Web Links{A{L1 L2} B{C}}",
         "A{L1(http://one) L2(http://two)} B{C{}}", false},
        {"link onto the top item", "L1", "Web Links", Qt::ForbiddenCursor, "Web Links{A{L1 L2} B{C}}",
         "A{L1(http://one) L2(http://two)} B{C{}}", false},
        {"link onto empty space", "L2", nullptr, Qt::ForbiddenCursor, "Web Links{A{L1 L2} B{C}}",
         "A{L1(http://one) L2(http://two)} B{C{}}", false},
        {"link onto a group", "L1", "C", Qt::ArrowCursor, "Web Links{A{L2} B{C{L1}}}",
         "A{L2(http://two)} B{C{L1(http://one)}}", true},
        {"group onto the top item", "C", "Web Links", Qt::ArrowCursor, "Web Links{A{L2} B C{L1}}",
         "A{L2(http://two)} B{} C{L1(http://one)}", true},
        {"group onto empty space", "A", nullptr, Qt::ArrowCursor, "Web Links{B C{L1}} A{L2}",
         "B{} C{L1(http://one)} A{L2(http://two)}", true},
    };
    for (const Case& c : cases) {
        // Reset on each case so m_modified reflects only this drop.
        dialog.m_modified = FALSE;
        QPoint to = c.onto ? at(c.onto) : emptySpace();
        DragTo(c.dragged, to);
        EXPECT_TRUE(tree()->m_dragging) << c.name;
        EXPECT_EQ(tree()->CurrentCursor(), c.cursor) << c.name;
        // A forbidden target shows no highlight, and an allowed item target highlights that item.
        // A drop on empty space has no item, so its highlight is not checked.
        if (c.cursor == Qt::ForbiddenCursor) {
            EXPECT_EQ(tree()->DropHighlight(), nullptr) << c.name;
        } else if (c.onto) {
            EXPECT_EQ(tree()->DropHighlight(), item(c.onto)) << c.name;
        }
        Release(to);
        EXPECT_FALSE(tree()->m_dragging) << c.name;
        EXPECT_EQ(tree()->CurrentCursor(), Qt::ArrowCursor) << c.name;
        EXPECT_EQ(Items(), QString::fromLatin1(c.items)) << c.name;
        EXPECT_EQ(NodesText(dialog.m_workRoot), c.nodes) << c.name;
        EXPECT_EQ(dialog.m_modified != FALSE, c.modified) << c.name;
    }
}

TEST_F(DragTest, EscEndsTheDragAndMovesNothing) {
    DragTo("L1", at("B"));
    ASSERT_TRUE(tree()->m_dragging);
    // Hovering the group B while dragging runs both the autoscroll and the expand timer.
    EXPECT_TRUE(tree()->IsTimerRunning(IDT_TREE_AUTOSCROLL));
    EXPECT_TRUE(tree()->IsTimerRunning(IDT_TREE_EXPAND));
    // Delete is pressed mid-drag to show that the dragged link survives it.
    QTest::keyClick(tree(), Qt::Key_Delete); // not taken during a drag
    EXPECT_TRUE(item("L1"));
    QTest::keyClick(tree(), Qt::Key_Escape);
    EXPECT_FALSE(tree()->m_dragging);
    EXPECT_FALSE(tree()->IsTimerRunning(IDT_TREE_AUTOSCROLL));
    EXPECT_FALSE(tree()->IsTimerRunning(IDT_TREE_EXPAND));
    EXPECT_EQ(tree()->CurrentCursor(), Qt::ArrowCursor);
    // The release after Esc drops nothing: the tree is unchanged and m_modified stays false.
    Release(at("B"));
    EXPECT_EQ(Items(), QStringLiteral("Web Links{A{L1 L2} B{C}}"));
    EXPECT_FALSE(dialog.m_modified);
}

TEST_F(DragTest, QuickMovesAndTheTopItemStartNoDrag) {
    // Setting the press time to now and calling OnBegindrag directly puts the begin inside the
    // guard without any real mouse timing.
    tree()->m_downTick = TreeTickCount();
    tree()->OnBegindrag(item("L1"), at("L1"));
    EXPECT_FALSE(tree()->m_dragging) << "within 50 ms of the press";
    EXPECT_FALSE(tree()->IsTimerRunning(IDT_TREE_AUTOSCROLL));

    // Pressing on the top item and moving is ignored, so the release on B changes nothing.
    DragTo("Web Links", at("B"));
    EXPECT_FALSE(tree()->m_dragging) << "the item without a node cannot be dragged";
    Release(at("B"));
    EXPECT_EQ(Items(), QStringLiteral("Web Links{A{L1 L2} B{C}}"));
}

TEST_F(DragTest, ExpandTimerTogglesTheTargetAndFollowsTargetChanges) {
    DragTo("L1", at("B"));
    ASSERT_TRUE(tree()->m_dragging);
    UINT expand = tree()->m_expandTimer;
    EXPECT_EQ(expand, IDT_TREE_EXPAND);
    QTreeWidgetItem* b = item("B");
    ASSERT_TRUE(b->isExpanded());
    // Each tick of the expand timer with the target B toggles B's expanded state: first collapsed,
    // then expanded again.
    tree()->OnTimer(expand);
    EXPECT_FALSE(b->isExpanded());
    tree()->OnTimer(expand);
    EXPECT_TRUE(b->isExpanded()) << "the timer keeps toggling while the drag stays";

    // Onto a link: no target, the timer starts again; on to a group it keeps running.
    SendMouse(viewport(), QEvent::MouseMove, at("L2"), Qt::NoButton, Qt::LeftButton);
    // A link is no drop target, so the target is cleared and the timer restarts; ticking it then
    // leaves B as it was.
    EXPECT_EQ(tree()->m_dropTarget, nullptr);
    EXPECT_TRUE(tree()->IsTimerRunning(IDT_TREE_EXPAND));
    tree()->OnTimer(tree()->m_expandTimer);
    EXPECT_TRUE(b->isExpanded()) << "no target, nothing toggles";
    SendMouse(viewport(), QEvent::MouseMove, at("A"), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(tree()->m_dropTarget, item("A"));
    EXPECT_TRUE(tree()->IsTimerRunning(IDT_TREE_EXPAND));
    // Esc ends the drag before the fixture is destroyed.
    QTest::keyClick(tree(), Qt::Key_Escape);
}

TEST(Autoscroll, NearTheBottomTheTreeScrollsOneLineEverySixTicks) {
    CDlgWebLinkMgr dialog;
    auto* group = new CWebLinkNode("G", "");
    dialog.m_workRoot.AddChild(group);
    // 60 links under G give the vertical scrollbar enough range, which the next assertion checks.
    for (int i = 0; i < 60; ++i)
        group->AddChild(new CWebLinkNode("L" + std::to_string(i), "http://h/"));
    dialog.OnInitDialog();
    dialog.show();
    QApplication::processEvents();
    CTreeMenuDlg* tree = dialog.Tree();
    QWidget* viewport = tree->viewport();
    QScrollBar* bar = tree->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 5);
    QPoint start = tree->visualItemRect(FindItem(tree, QStringLiteral("L0"))).center();
    SendMouse(viewport, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    QTest::qWait(TREE_DRAG_GUARD_MS + 20);
    SendMouse(viewport, QEvent::MouseMove, start + QPoint(30, 0), Qt::NoButton, Qt::LeftButton);
    ASSERT_TRUE(tree->m_dragging);

    // Over the group, then 5 pixels inside the bottom edge: one line every sixth tick.
    SendMouse(viewport, QEvent::MouseMove, tree->visualItemRect(FindItem(tree, QStringLiteral("G"))).center(),
              Qt::NoButton, Qt::LeftButton);
    // Passing over G first and then 5 pixels inside the bottom edge starts both the scroll and the
    // expand timer.
    SendMouse(viewport, QEvent::MouseMove, QPoint(20, viewport->height() - 5), Qt::NoButton, Qt::LeftButton);
    EXPECT_TRUE(tree->IsTimerRunning(IDT_TREE_EXPAND));
    int before = bar->value();
    // Resetting the counter makes the six-tick cycle start from this loop's first tick.
    tree->m_scrollCount = 0;
    std::vector<int> values;
    for (int tick = 0; tick < 12; ++tick) {
        tree->OnTimer(tree->m_scrollTimer);
        values.push_back(bar->value() - before);
    }
    const int step = bar->singleStep();
    // The values are cumulative: ticks 1 to 5 do nothing, tick 6 scrolls one step, and tick 12
    // scrolls a second step.
    EXPECT_EQ(values, (std::vector<int>{0, 0, 0, 0, 0, step, step, step, step, step, step, 2 * step}));
    EXPECT_FALSE(tree->IsTimerRunning(IDT_TREE_EXPAND)) << "a scroll step stops the expand timer";

    // Far above the top: every tick, upwards. The drag's own timer may tick while the mouse moves there, so
    // the list starts well away from its top.
    bar->setValue(bar->maximum() / 2);
    // 95 pixels above the top edge scrolls on every tick, so two ticks move it up two steps.
    SendMouse(viewport, QEvent::MouseMove, QPoint(20, -95), Qt::NoButton, Qt::LeftButton);
    before = bar->value();
    tree->OnTimer(tree->m_scrollTimer);
    tree->OnTimer(tree->m_scrollTimer);
    EXPECT_EQ(bar->value(), before - 2 * step);
    QTest::keyClick(tree, Qt::Key_Escape);
}

} // namespace
