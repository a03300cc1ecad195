/*
 * Places a new top-level window so that its decorated frame lies within a screen area:
 * ProgramMainWindow and ScreenAreaOf choose the area, DecorationMargins measures the frame border,
 * and PlaceNewWindow sets the client geometry that ClientRectInArea derives from both.
 */
#include "gui_placement.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>

QWidget* ProgramMainWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow*>(widget) && widget->isVisible()) return widget;
    return nullptr;
}

QRect ScreenAreaOf(const QWidget* window) {
    QScreen* screen = window ? window->screen() : nullptr;
    if (!screen) screen = QGuiApplication::primaryScreen();
    // With no screen at all, a fixed 1024x768 area at the origin is used.
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

QMargins DecorationMargins(QWidget* window, const QWidget* reference) {
    if (window) {
        // Some platforms know the frame of a window as soon as it exists.
        window->winId();
        if (QWindow* handle = window->windowHandle()) {
            QMargins own = handle->frameMargins();
            if (!own.isNull()) return own;
        }
    }
    if (reference && reference->isVisible()) {
        QRect client = reference->geometry();
        QRect frame = reference->frameGeometry();
        return QMargins(client.left() - frame.left(), client.top() - frame.top(),
                        frame.right() - client.right(), frame.bottom() - client.bottom());
    }
    return QMargins();
}

QRect ClientRectInArea(const QRect& frame, const QMargins& margins, const QRect& area) {
    QRect fitted(frame.topLeft(), frame.size().boundedTo(area.size()));
    // The size was bounded to the area first, so the clamp range is never empty; for an area 1920
    // wide at 0 and a frame 800 wide at 1500, left moves to 1120.
    fitted.moveLeft(std::clamp(fitted.left(), area.left(), area.left() + area.width() - fitted.width()));
    fitted.moveTop(std::clamp(fitted.top(), area.top(), area.top() + area.height() - fitted.height()));
    QRect client = fitted.marginsRemoved(margins);
    // Margins larger than the fitted frame would leave no client, so each side is kept at least 1.
    if (client.width() < 1) client.setWidth(1);
    if (client.height() < 1) client.setHeight(1);
    return client;
}

void PlaceNewWindow(QWidget* window, const QRect& frame, const QRect& area, const QWidget* reference) {
    window->setGeometry(ClientRectInArea(frame, DecorationMargins(window, reference), area));
}
