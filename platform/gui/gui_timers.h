// Window timers by id: a timer repeats until it is killed, and every tick calls the owner's timer handler
// with the id, as WM_TIMER does. Ticks are delivered inside modal dialogs too.
#pragma once

#include "wintypes.h"

#include <QObject>

#include <functional>
#include <map>

class WindowTimers : public QObject {
  public:
    using Handler = std::function<void(UINT id)>;

    explicit WindowTimers(Handler handler, QObject* parent = nullptr);

    // Starts or restarts the timer; returns the id, or 0 when it could not be started.
    UINT SetTimer(UINT id, UINT intervalMs);
    BOOL KillTimer(UINT id);
    bool IsActive(UINT id) const;

  protected:
    void timerEvent(QTimerEvent* event) override;

  private:
    Handler m_handler;
    std::map<UINT, int> m_qtIds;
};
