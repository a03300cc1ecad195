// Command ids with command and update handlers, as the Windows framework routes them. Menu entries,
// accelerators and toolbar buttons are QActions carrying a command id; choosing one runs the handler of
// the first target in the route (active view first, application last) that has one. Update handlers
// decide whether an entry is enabled, checked and how it reads; they run when a menu opens and, for
// toolbar buttons and status panes, on a short idle timer. An id that no target handles is disabled.
#pragma once

#include "wintypes.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <vector>

class QAction;
class QMenu;
class QTimer;

// What an update handler asks for one command; the caller applies it to an action or a pane.
class CCmdUI {
  public:
    explicit CCmdUI(UINT id) : m_nID(id) {}
    UINT m_nID;

    void Enable(BOOL on = TRUE) { m_enabled = on != 0; }
    void SetCheck(int check = 1) { m_check = check; }
    void SetText(const QString& text) { m_text = text; }

    std::optional<bool> m_enabled;
    std::optional<int> m_check;
    std::optional<QString> m_text;
};

// One object's command table.
class CCmdTarget {
  public:
    using Handler = std::function<void()>;
    using RangeHandler = std::function<void(UINT)>;
    using UpdateHandler = std::function<void(CCmdUI*)>;

    virtual ~CCmdTarget() = default;

    void OnCommand(UINT id, Handler handler);
    void OnCommandRange(UINT first, UINT last, RangeHandler handler);
    void OnUpdateCommandUI(UINT id, UpdateHandler handler);
    void OnUpdateCommandUIRange(UINT first, UINT last, UpdateHandler handler);

    bool HasCommandHandler(UINT id) const;
    bool HasUpdateHandler(UINT id) const;
    // Runs the command handler; false when this target has none for the id.
    bool ExecuteCommand(UINT id) const;
    // Runs the update handler; false when this target has none for the id.
    bool UpdateCommand(CCmdUI* ui) const;

  private:
    struct Range {
        UINT first;
        UINT last;
    };
    std::map<UINT, Handler> m_commands;
    std::vector<std::pair<Range, RangeHandler>> m_commandRanges;
    std::map<UINT, UpdateHandler> m_updates;
    std::vector<std::pair<Range, UpdateHandler>> m_updateRanges;
};

// The actions of one main window and the route their commands take.
class CommandRouter : public QObject {
    Q_OBJECT
  public:
    using RouteProvider = std::function<std::vector<const CCmdTarget*>()>;

    explicit CommandRouter(QObject* parent = nullptr);

    void SetRouteProvider(RouteProvider provider) { m_route = std::move(provider); }

    // A new action for a command id (a menu entry, an accelerator or a toolbar button). Choosing it runs
    // the route after the command's update handler agreed that it is enabled.
    QAction* CreateAction(UINT id, const QString& text, QObject* parent);
    QList<QAction*> ActionsFor(UINT id) const;

    // The command's current state by the route's update handlers.
    CCmdUI QueryState(UINT id) const;
    bool IsEnabled(UINT id) const;
    // Runs a command through the route; false when no target handles it.
    bool Dispatch(UINT id);
    // Dispatches a command from the event loop, as a posted WM_COMMAND.
    void PostCommand(UINT id);

    void UpdateAction(QAction* action) const;
    void UpdateActions(const QList<QAction*>& actions) const;
    // Updates a menu's entries whenever it opens.
    void AttachMenu(QMenu* menu);
    // Runs the update pass over the given actions and calls extra (for status panes) every interval.
    void StartIdleUpdates(int intervalMs, std::function<QList<QAction*>()> actions,
                          std::function<void()> extra);
    void RunIdleUpdate();

  private:
    RouteProvider m_route;
    std::multimap<UINT, QPointer<QAction>> m_actions;
    QTimer* m_idleTimer = nullptr;
    std::function<QList<QAction*>()> m_idleActions;
    std::function<void()> m_idleExtra;
};

// Reads the command id an action carries (0 for none).
UINT CommandIdOf(const QAction* action);
