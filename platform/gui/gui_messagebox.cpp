#include "gui_messagebox.h"

#include <QApplication>
#include <QMessageBox>

namespace {
MessageBoxHook g_hook;
QString g_title;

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

void SetMessageBoxTitle(const QString& title) {
    g_title = title;
}

QString MessageBoxTitle() {
    return g_title;
}

int MessageBox(QWidget* owner, const QString& text, const QString& caption, UINT type) {
    MessageBoxCall call{owner, text, caption.isNull() ? g_title : caption, type};
    if (g_hook) return g_hook(call);

    QMessageBox box(icon_of(type), call.caption, text, QMessageBox::NoButton, owner);
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case MB_YESNOCANCEL:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    case MB_YESNO: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    default: box.setStandardButtons(QMessageBox::Ok); break;
    }
    switch (box.exec()) {
    case QMessageBox::Ok: return IDOK;
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    default: return IDCANCEL;
    }
}

int AfxMessageBox(const QString& text, UINT type) {
    return MessageBox(QApplication::activeWindow(), text, QString(), type);
}
