/*
 * Keeps caller ids mapped to Qt timer ids in m_qtIds, so Qt timer events can be sent back to the
 * handler under the caller's id.
 */
#include "gui_timers.h"

#include <QTimerEvent>

WindowTimers::WindowTimers(Handler handler, QObject* parent)
    : QObject(parent), m_handler(std::move(handler)) {}

UINT WindowTimers::SetTimer(UINT id, UINT intervalMs) {
    // Id 0 is the failure result, so it cannot name a timer.
    if (id == 0) return 0;
    KillTimer(id);
    int qtId =
        startTimer(static_cast<int>(intervalMs), intervalMs < 100 ? Qt::PreciseTimer : Qt::CoarseTimer);
    if (qtId == 0) return 0;
    m_qtIds[id] = qtId;
    return id;
}

BOOL WindowTimers::KillTimer(UINT id) {
    auto it = m_qtIds.find(id);
    if (it == m_qtIds.end()) return FALSE;
    killTimer(it->second);
    m_qtIds.erase(it);
    return TRUE;
}

bool WindowTimers::IsActive(UINT id) const {
    return m_qtIds.count(id) != 0;
}

void WindowTimers::timerEvent(QTimerEvent* event) {
    UINT id = 0;
    for (const auto& [ourId, qtId] : m_qtIds)
        if (qtId == event->timerId()) id = ourId;
    // The handler may kill or restart the timer, so the table is not walked while it runs.
    if (id != 0 && m_handler) m_handler(id);
}
