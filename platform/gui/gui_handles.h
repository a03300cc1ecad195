// Window handles for headless code: a handle is a number that stands for a live widget. Posting to a
// handle whose widget is gone does nothing, so the engine may keep a handle longer than the window lives.
#pragma once

#include "wintypes.h"

#include <QEvent>

class QWidget;

// A posted window message as a Qt event.
class WindowMessageEvent : public QEvent {
  public:
    static QEvent::Type EventType();
    WindowMessageEvent(UINT message, WPARAM wParam, LPARAM lParam)
        : QEvent(EventType()), m_message(message), m_wParam(wParam), m_lParam(lParam) {}
    UINT m_message;
    WPARAM m_wParam;
    LPARAM m_lParam;
};

// A new handle for a widget; the handle dies with the widget. Handles are never reused.
HWND RegisterWindowHandle(QWidget* widget);
void UnregisterWindowHandle(HWND handle);
// The live widget behind a handle, or null.
QWidget* WidgetFromHandle(HWND handle);
// Installs the post hook that turns the engine's posts into WindowMessageEvents for live widgets.
void InstallWindowPostHook();
