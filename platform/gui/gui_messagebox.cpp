/*
 * Shows Windows-style message boxes with Qt or, when a hook is set, hands the call to the hook and
 * returns its answer. The hook, default caption and after-close focus callback are globals
 * replaced by the setters. MessageBox maps icon and button codes to Qt, runs the box modally,
 * restores keyboard focus and maps the pressed button back to a Windows ID.
 */
#include "gui_messagebox.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>

namespace {
MessageBoxHook g_hook;
QString g_title;
std::function<void()> g_focusAfterBox;

// Only the icon bits count: MB_OK | MB_ICONEXCLAMATION, 0x30, gives Warning, and an unmatched
// value, 0 included, gives no icon.
QMessageBox::Icon icon_of(UINT type) {
    switch (type & MB_ICONMASK) {
    case MB_ICONSTOP: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONEXCLAMATION: return QMessageBox::Warning;
    case MB_ICONINFORMATION: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}
} // namespace

MessageBoxHook SetMessageBoxHook(MessageBoxHook hook) {
    MessageBoxHook previous = std::move(g_hook);
    g_hook = std::move(hook);
    return previous;
}

void SetFocusAfterMessageBox(std::function<void()> giveFocus) {
    g_focusAfterBox = std::move(giveFocus);
}

void SetMessageBoxTitle(const QString& title) {
    g_title = title;
}

QString MessageBoxTitle() {
    return g_title;
}

int MessageBox(QWidget* owner, const QString& text, const QString& caption, UINT type) {
    // A null caption takes the default title; an empty but non-null one stays empty.
    MessageBoxCall call{owner, text, caption.isNull() ? g_title : caption, type};
    if (g_hook) return g_hook(call);

    QMessageBox box(icon_of(type), call.caption, text, QMessageBox::NoButton, owner);
    // Any button code not listed gets a lone Ok button.
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case MB_YESNOCANCEL:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    case MB_YESNO: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    default: box.setStandardButtons(QMessageBox::Ok); break;
    }
    // A box over a dialog gives the keyboard back to that dialog; any other goes back to the program's
    // main work (the active session), so typing goes on there.
    QPointer<QWidget> focus = QApplication::focusWidget();
    // exec runs its own event loop, so the focused widget may be deleted meanwhile; the QPointer
    // then reads null.
    const int answer = box.exec();
    const bool inDialog = focus && qobject_cast<QDialog*>(focus->window());
    if (g_focusAfterBox && !inDialog) {
        g_focusAfterBox();
    } else if (focus && focus->isVisible()) {
        focus->activateWindow();
        focus->setFocus(Qt::OtherFocusReason);
    }
    // Every result other than Ok, Yes or No maps to IDCANCEL.
    switch (answer) {
    case QMessageBox::Ok: return IDOK;
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    default: return IDCANCEL;
    }
}

int AfxMessageBox(const QString& text, UINT type) {
    return MessageBox(QApplication::activeWindow(), text, QString(), type);
}
