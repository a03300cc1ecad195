/*
 * Each QAction carries its command id as a dynamic property. CommandRouter makes the actions and
 * keeps them per id in a multimap of guarded pointers. Each target's table holds exact ids and
 * inclusive ranges, and exact ids are tried first. Enabled state comes from the first target in
 * the route that has an update handler; without one, an entry is enabled when any target has a
 * command handler. Triggering an action checks that state again, dispatches to the first target
 * that handles the id, then refreshes the action. Menus refresh as they open; other actions
 * refresh on the idle timer.
 */
#include "gui_commands.h"

#include <QAction>
#include <QMenu>
#include <QTimer>
#include <QToolBar>

#include <iterator>

namespace {
const char* const kCommandIdProperty = "commandId";
}

UINT CommandIdOf(const QAction* action) {
    // A null action or an action without the property gives 0, which UpdateAction skips.
    return action ? action->property(kCommandIdProperty).toUInt() : 0;
}

void CCmdTarget::OnCommand(UINT id, Handler handler) {
    // Registering an id again replaces its handler.
    m_commands[id] = std::move(handler);
}

void CCmdTarget::OnCommandRange(UINT first, UINT last, RangeHandler handler) {
    // Ranges are not merged: the first registered range that contains the id wins, and an exact id
    // beats every range.
    m_commandRanges.push_back({Range{first, last}, std::move(handler)});
}

void CCmdTarget::OnUpdateCommandUI(UINT id, UpdateHandler handler) {
    m_updates[id] = std::move(handler);
}

void CCmdTarget::OnUpdateCommandUIRange(UINT first, UINT last, UpdateHandler handler) {
    m_updateRanges.push_back({Range{first, last}, std::move(handler)});
}

bool CCmdTarget::HasCommandHandler(UINT id) const {
    if (m_commands.count(id)) return true;
    for (const auto& [range, handler] : m_commandRanges)
        if (id >= range.first && id <= range.last) return true;
    return false;
}

bool CCmdTarget::HasUpdateHandler(UINT id) const {
    if (m_updates.count(id)) return true;
    for (const auto& [range, handler] : m_updateRanges)
        if (id >= range.first && id <= range.last) return true;
    return false;
}

bool CCmdTarget::ExecuteCommand(UINT id) const {
    auto it = m_commands.find(id);
    if (it != m_commands.end()) {
        // An empty handler still claims the id, so the route stops at this target.
        if (it->second) it->second();
        return true;
    }
    for (const auto& [range, handler] : m_commandRanges) {
        if (id >= range.first && id <= range.last) {
            if (handler) handler(id);
            return true;
        }
    }
    return false;
}

bool CCmdTarget::UpdateCommand(CCmdUI* ui) const {
    // Matching order is the same as in ExecuteCommand: the exact id, then ranges in registration
    // order.
    auto it = m_updates.find(ui->m_nID);
    if (it != m_updates.end()) {
        if (it->second) it->second(ui);
        return true;
    }
    for (const auto& [range, handler] : m_updateRanges) {
        if (ui->m_nID >= range.first && ui->m_nID <= range.last) {
            if (handler) handler(ui);
            return true;
        }
    }
    return false;
}

CommandRouter::CommandRouter(QObject* parent) : QObject(parent) {}

QAction* CommandRouter::CreateAction(UINT id, const QString& text, QObject* parent) {
    auto* action = new QAction(text, parent);
    action->setProperty(kCommandIdProperty, id);
    // Menus rebuilt on every opening make and drop actions: entries of dropped ones go with the next of
    // their id, so the table stays as large as the live actions.
    auto [first, last] = m_actions.equal_range(id);
    // A QPointer turns null once its action is deleted; only entries of this id are scanned, so
    // each call costs no more than the actions of one id.
    for (auto it = first; it != last;)
        it = it->second ? std::next(it) : m_actions.erase(it);
    m_actions.emplace(id, action);
    connect(action, &QAction::triggered, this, [this, id, action] {
        // An accelerator or a button may be pressed between update passes: ask again first.
        if (!IsEnabled(id)) {
            // The refusal is shown by refreshing the action, so a stale enabled entry turns grey.
            UpdateAction(action);
            return;
        }
        Dispatch(id);
        // The handler may change the command's state, for example toggle a check, so the action is
        // refreshed at once.
        if (action) UpdateAction(action);
    });
    return action;
}

QList<QAction*> CommandRouter::ActionsFor(UINT id) const {
    QList<QAction*> list;
    auto [first, last] = m_actions.equal_range(id);
    for (auto it = first; it != last; ++it)
        if (it->second) list.append(it->second);
    return list;
}

CCmdUI CommandRouter::QueryState(UINT id) const {
    CCmdUI ui(id);
    // Without a route every command reads as disabled.
    if (!m_route) {
        ui.m_enabled = false;
        return ui;
    }
    const std::vector<const CCmdTarget*> route = m_route();
    // The first target with an update handler decides alone. If that handler never calls Enable,
    // m_enabled stays empty and IsEnabled and UpdateAction read it as enabled.
    for (const CCmdTarget* target : route)
        if (target && target->UpdateCommand(&ui)) return ui;
    // Without an update handler an entry is enabled exactly when someone carries the command.
    bool handled = false;
    for (const CCmdTarget* target : route)
        if (target && target->HasCommandHandler(id)) handled = true;
    ui.m_enabled = handled;
    return ui;
}

bool CommandRouter::IsEnabled(UINT id) const {
    CCmdUI ui = QueryState(id);
    // An empty enabled state counts as enabled.
    return ui.m_enabled.value_or(true);
}

bool CommandRouter::Dispatch(UINT id) {
    if (!m_route) return false;
    // The route is asked for afresh on each dispatch, so it follows the current active view.
    for (const CCmdTarget* target : m_route())
        if (target && target->ExecuteCommand(id)) return true;
    return false;
}

void CommandRouter::PostCommand(UINT id) {
    // A zero timer runs after the current event is handled; the timer is tied to this router and
    // is dropped with it.
    QTimer::singleShot(0, this, [this, id] { Dispatch(id); });
}

void CommandRouter::UpdateAction(QAction* action) const {
    if (!action) return;
    UINT id = CommandIdOf(action);
    if (id == 0) return;
    CCmdUI ui = QueryState(id);
    action->setEnabled(ui.m_enabled.value_or(true));
    if (ui.m_check) {
        action->setCheckable(true);
        // Any non-zero check, 2 as well as 1, shows as checked.
        action->setChecked(*ui.m_check != 0);
    } else if (action->isCheckable()) {
        // With no SetCheck, an action that is checkable is unchecked but stays checkable.
        action->setChecked(false);
    }
    // As on Windows, a new text renames a menu entry; a toolbar button keeps its label.
    const bool toolbarButton = qobject_cast<QToolBar*>(action->parent()) != nullptr;
    if (ui.m_text && !toolbarButton && action->text() != *ui.m_text) action->setText(*ui.m_text);
}

void CommandRouter::UpdateActions(const QList<QAction*>& actions) const {
    for (QAction* action : actions)
        UpdateAction(action);
}

void CommandRouter::AttachMenu(QMenu* menu) {
    connect(menu, &QMenu::aboutToShow, this, [this, menu] { UpdateActions(menu->actions()); });
}

void CommandRouter::StartIdleUpdates(int intervalMs, std::function<QList<QAction*>()> actions,
                                     std::function<void()> extra) {
    m_idleActions = std::move(actions);
    m_idleExtra = std::move(extra);
    // The timer is made once; a later call replaces both callbacks and restarts it with the new
    // interval.
    if (!m_idleTimer) {
        m_idleTimer = new QTimer(this);
        connect(m_idleTimer, &QTimer::timeout, this, &CommandRouter::RunIdleUpdate);
    }
    m_idleTimer->start(intervalMs);
}

void CommandRouter::RunIdleUpdate() {
    // The action list is fetched on every tick, so actions made or dropped since are followed.
    if (m_idleActions) UpdateActions(m_idleActions());
    if (m_idleExtra) m_idleExtra();
}
