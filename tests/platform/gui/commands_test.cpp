/*
 * Tests a command router that walks a route of targets from a provider, runs the first handler it
 * finds for an id, and asks update handlers for the enabled, check and text state. It also keeps
 * the actions it creates in step with that state when an attached menu is about to show. SetUp
 * installs a provider that builds the route again on every call, so clearing viewActive mid-test
 * changes every later dispatch.
 */
#include "gui_commands.h"

#include <QAction>
#include <QMenu>

#include <gtest/gtest.h>

namespace {

struct Route : ::testing::Test {
    CCmdTarget view, frame, app;
    CommandRouter router;
    std::vector<std::string> calls;
    bool viewActive = true;

    void SetUp() override {
        router.SetRouteProvider([this] {
            std::vector<const CCmdTarget*> route;
            if (viewActive) route.push_back(&view);
            route.push_back(&frame);
            route.push_back(&app);
            return route;
        });
    }
};

TEST_F(Route, FirstTargetWithAHandlerRunsTheCommand) {
    view.OnCommand(100, [this] { calls.push_back("view"); });
    app.OnCommand(100, [this] { calls.push_back("app"); });
    app.OnCommand(101, [this] { calls.push_back("app101"); });
    EXPECT_TRUE(router.Dispatch(100));
    EXPECT_TRUE(router.Dispatch(101));
    viewActive = false;
    // With the view out of the route, id 100 passes the frame, which has no handler, and reaches
    // the app, which appends "app".
    EXPECT_TRUE(router.Dispatch(100));
    // No target carries 102, so Dispatch returns false and calls stays unchanged.
    EXPECT_FALSE(router.Dispatch(102));
    EXPECT_EQ(calls, (std::vector<std::string>{"view", "app101", "app"}));
}

TEST_F(Route, EnabledStateFollowsUpdateHandlersThenHandlers) {
    frame.OnCommand(1, [] {});
    app.OnUpdateCommandUI(2, [](CCmdUI* ui) { ui->Enable(FALSE); });
    app.OnCommand(2, [] {});
    // A later target's update handler decides even when an earlier one carries the command.
    view.OnCommand(3, [] {});
    app.OnUpdateCommandUI(3, [](CCmdUI* ui) {
        ui->Enable(TRUE);
        ui->SetCheck(1);
        ui->SetText(QStringLiteral("Three"));
    });
    // The frame carries 1 without an update handler, so carrying the command alone makes it
    // enabled.
    EXPECT_TRUE(router.IsEnabled(1));
    EXPECT_FALSE(router.IsEnabled(2));
    EXPECT_FALSE(router.IsEnabled(4)) << "a command nobody carries is disabled";
    // QueryState returns the whole CCmdUI, so the check and text set by the app's update handler
    // can be read back next to the enabled flag.
    CCmdUI three = router.QueryState(3);
    EXPECT_TRUE(three.m_enabled.value());
    EXPECT_EQ(three.m_check.value(), 1);
    EXPECT_EQ(three.m_text.value(), QStringLiteral("Three"));
}

TEST_F(Route, RangesCoverTheirIds) {
    UINT seen = 0;
    app.OnCommandRange(10, 20, [&](UINT id) { seen = id; });
    // m_nID holds the id being asked, so even ids are enabled: 12 is enabled and 13 is not.
    app.OnUpdateCommandUIRange(10, 20, [](CCmdUI* ui) { ui->Enable(ui->m_nID % 2 == 0); });
    EXPECT_TRUE(router.Dispatch(17));
    EXPECT_EQ(seen, 17u);
    EXPECT_TRUE(router.IsEnabled(12));
    EXPECT_FALSE(router.IsEnabled(13));
    // 21 lies outside 10..20, so no target carries it.
    EXPECT_FALSE(router.Dispatch(21));
}

TEST_F(Route, ActionsAreUpdatedAndADisabledActionDoesNothing) {
    int runs = 0;
    bool allowed = false;
    app.OnCommand(7, [&] { ++runs; });
    app.OnUpdateCommandUI(7, [&](CCmdUI* ui) {
        ui->Enable(allowed);
        ui->SetCheck(allowed ? 1 : 0);
    });
    QMenu menu;
    QAction* action = router.CreateAction(7, QStringLiteral("Seven"), &menu);
    menu.addAction(action);
    router.AttachMenu(&menu);
    // Emitting aboutToShow on the attached menu copies the update handler's answer for 7 into the
    // action; changing allowed has no effect until the next emit.
    emit menu.aboutToShow();
    EXPECT_FALSE(action->isEnabled());
    action->trigger(); // an accelerator pressed while the command is disabled
    EXPECT_EQ(runs, 0);
    allowed = true;
    emit menu.aboutToShow();
    EXPECT_TRUE(action->isEnabled());
    EXPECT_TRUE(action->isChecked());
    action->trigger();
    EXPECT_EQ(runs, 1);
    // ActionsFor counts the one action created for 7.
    EXPECT_EQ(router.ActionsFor(7).size(), 1);
    EXPECT_EQ(CommandIdOf(action), 7u);
}

} // namespace
