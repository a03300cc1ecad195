// Help stand-in: help contexts open the help page that ships with the program, at the context's anchor,
// in the desktop's browser.
#pragma once

#include <QString>
#include <QUrl>

#include <functional>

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
