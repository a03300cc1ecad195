// Help stand-in: help contexts open the help page that ships with the program, at the context's anchor,
// in a help window of the program's own.
#pragma once

#include <QString>
#include <QUrl>

#include <functional>

class QTextBrowser;

using HelpOpenHook = std::function<bool(const QUrl& url)>;

// Tests install a hook that receives the URL instead of a browser. Returns the previous hook.
HelpOpenHook SetHelpOpenHook(HelpOpenHook hook);
// The help page; empty until the application names it.
void SetHelpFile(const QString& path);
QString HelpFile();
// The URL of an anchor in the help page ("" for the contents).
QUrl HelpUrl(const QString& anchor);
// Opens the help page at an anchor; false when there is no help page or nothing could open it.
bool WinHelp(const QString& anchor = QString());
// The help window: shows a page at its anchor, made once and raised again on later calls.
bool ShowHelpWindow(const QUrl& url);
// The help window while it is open, or null.
QTextBrowser* HelpWindow();
