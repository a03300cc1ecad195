/*
 * Maps counting numbers to QPointer widgets in a map guarded by a mutex. Each entry is removed
 * when its widget's destroyed signal fires. The post hook looks the widget up and queues a
 * WindowMessageEvent that carries the message.
 */
#include "gui_handles.h"

#include "messages.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <map>
#include <mutex>

namespace {
std::mutex g_handleMutex;
std::map<uintptr_t, QPointer<QWidget>> g_handles;
// Handles start above zero, so none is null, and they only ever increase, so a number is never
// given out twice.
uintptr_t g_nextHandle = 0x1000;

bool post_to_widget(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    QWidget* widget = WidgetFromHandle(window);
    if (!widget) return false;
    // The posted event is queued and is delivered later on the widget's thread.
    QCoreApplication::postEvent(widget, new WindowMessageEvent(message, wParam, lParam));
    return true;
}
} // namespace

QEvent::Type WindowMessageEvent::EventType() {
    // The type is registered on the first call only, so every WindowMessageEvent shares one type.
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

HWND RegisterWindowHandle(QWidget* widget) {
    if (!widget) return nullptr;
    std::lock_guard<std::mutex> lock(g_handleMutex);
    uintptr_t handle = g_nextHandle++;
    g_handles[handle] = widget;
    QObject::connect(widget, &QObject::destroyed,
                     [handle] { UnregisterWindowHandle(reinterpret_cast<HWND>(handle)); });
    return reinterpret_cast<HWND>(handle);
}

void UnregisterWindowHandle(HWND handle) {
    std::lock_guard<std::mutex> lock(g_handleMutex);
    g_handles.erase(reinterpret_cast<uintptr_t>(handle));
}

QWidget* WidgetFromHandle(HWND handle) {
    std::lock_guard<std::mutex> lock(g_handleMutex);
    auto it = g_handles.find(reinterpret_cast<uintptr_t>(handle));
    // The QPointer yields null if the widget is already gone before its entry is erased.
    return it == g_handles.end() ? nullptr : it->second.data();
}

void InstallWindowPostHook() {
    SetPostMessageHook(post_to_widget);
}
