// Message boxes with Windows button and icon codes behind one call, so tests can capture the text and
// caption and give the answer.
#pragma once

#include "wintypes.h"

#include <QString>

#include <functional>

class QWidget;

constexpr UINT MB_OK = 0x00;
constexpr UINT MB_OKCANCEL = 0x01;
constexpr UINT MB_YESNOCANCEL = 0x03;
constexpr UINT MB_YESNO = 0x04;
constexpr UINT MB_ICONSTOP = 0x10;
constexpr UINT MB_ICONERROR = 0x10;
constexpr UINT MB_ICONHAND = 0x10;
constexpr UINT MB_ICONQUESTION = 0x20;
constexpr UINT MB_ICONEXCLAMATION = 0x30;
constexpr UINT MB_ICONWARNING = 0x30;
constexpr UINT MB_ICONINFORMATION = 0x40;
constexpr UINT MB_TYPEMASK = 0x0F;
constexpr UINT MB_ICONMASK = 0xF0;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

struct MessageBoxCall {
    QWidget* owner;
    QString text;
    QString caption;
    UINT type;
};

using MessageBoxHook = std::function<int(const MessageBoxCall&)>;

// With a hook installed every message box goes to it instead of the screen; its result is the answer.
// Returns the previous hook.
MessageBoxHook SetMessageBoxHook(MessageBoxHook hook);

// Where the keyboard goes when a box closes that was not shown over a dialog (a box over a dialog gives it
// back to the dialog). Without one it goes back where it was.
void SetFocusAfterMessageBox(std::function<void()> giveFocus);

// The caption of boxes shown without one: the application title.
void SetMessageBoxTitle(const QString& title);
QString MessageBoxTitle();

int MessageBox(QWidget* owner, const QString& text, const QString& caption, UINT type = MB_OK);
// A box owned by the active window with the application title as caption.
int AfxMessageBox(const QString& text, UINT type = MB_OK);
