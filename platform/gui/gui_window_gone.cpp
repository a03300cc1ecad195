#include "gui_window_gone.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <xcb/xcb.h>

namespace {
// The X server's report that the window was destroyed.
bool is_destroy_report(const void* xcbEvent, unsigned long windowId) {
    const auto* event = static_cast<const xcb_generic_event_t*>(xcbEvent);
    if (!event || (event->response_type & 0x7f) != XCB_DESTROY_NOTIFY) return false;
    return static_cast<const xcb_destroy_notify_event_t*>(xcbEvent)->window == windowId;
}

class NativeDestroyWatch : public QObject, public QAbstractNativeEventFilter {
  public:
    NativeDestroyWatch(QWidget* window, std::function<void()> gone)
        : QObject(window), m_window(window), m_gone(std::move(gone)) {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~NativeDestroyWatch() override {
        if (QCoreApplication* app = QCoreApplication::instance()) app->removeNativeEventFilter(this);
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        if (m_reported || !m_window || eventType != "xcb_generic_event_t") return false;
        // Qt destroys a window it recreates or deletes under a new id or none: the report of that old id
        // matches nothing here.
        const WId id = m_window->internalWinId();
        if (id == 0 || !is_destroy_report(message, static_cast<unsigned long>(id))) return false;
        m_reported = true;
        // Not from within the X event's delivery: what is called may close windows and save.
        QTimer::singleShot(0, this, [this] {
            if (m_gone) m_gone();
        });
        return false;
    }

  private:
    QPointer<QWidget> m_window;
    std::function<void()> m_gone;
    bool m_reported = false;
};
} // namespace

void WatchNativeWindowGone(QWidget* window, std::function<void()> gone) {
    if (window && QCoreApplication::instance()) new NativeDestroyWatch(window, std::move(gone));
}
