#include "gui_window_gone.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <xcb/xcb.h>

namespace {
// The window of the X server's report that a window was destroyed; 0 for any other event.
unsigned long destroyed_window(const QByteArray& eventType, const void* message) {
    if (eventType != "xcb_generic_event_t") return 0;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if (!event || (event->response_type & 0x7f) != XCB_DESTROY_NOTIFY) return 0;
    return static_cast<const xcb_destroy_notify_event_t*>(message)->window;
}

// Qt destroys a window it recreates or deletes under a new id or none: the report of that old id matches
// no widget's window.
bool is_window_of(const QWidget* widget, unsigned long destroyed) {
    const WId id = widget->internalWinId();
    return id != 0 && static_cast<unsigned long>(id) == destroyed;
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
        if (m_reported || !m_window || !is_window_of(m_window, destroyed_window(eventType, message)))
            return false;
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

class DialogDestroyWatch : public QObject, public QAbstractNativeEventFilter {
  public:
    explicit DialogDestroyWatch(QCoreApplication* app) : QObject(app) { app->installNativeEventFilter(this); }
    ~DialogDestroyWatch() override {
        static_cast<QCoreApplication*>(parent())->removeNativeEventFilter(this);
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        const unsigned long destroyed = destroyed_window(eventType, message);
        if (destroyed == 0) return false;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QDialog*>(window);
            if (!dialog || !dialog->isVisible() || !is_window_of(dialog, destroyed)) continue;
            // Not from within the X event's delivery: the end of the dialog's loop runs the caller on.
            QPointer<QDialog> gone(dialog);
            QTimer::singleShot(0, dialog, [gone] {
                if (gone && gone->isVisible()) gone->reject();
            });
        }
        return false;
    }
};
} // namespace

void WatchNativeWindowGone(QWidget* window, std::function<void()> gone) {
    if (window && QCoreApplication::instance()) new NativeDestroyWatch(window, std::move(gone));
}

void CancelDialogsWhoseWindowIsGone() {
    static QPointer<QObject> watch;
    if (!watch && qobject_cast<QApplication*>(QCoreApplication::instance()))
        watch = new DialogDestroyWatch(QCoreApplication::instance());
}
