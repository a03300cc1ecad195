#include "gui_help.h"

#include <QDesktopServices>
#include <QFileInfo>

namespace {
HelpOpenHook g_helpHook;
QString g_helpFile;
} // namespace

HelpOpenHook SetHelpOpenHook(HelpOpenHook hook) {
    HelpOpenHook previous = std::move(g_helpHook);
    g_helpHook = std::move(hook);
    return previous;
}

void SetHelpFile(const QString& path) {
    g_helpFile = path;
}

QString HelpFile() {
    return g_helpFile;
}

QUrl HelpUrl(const QString& anchor) {
    if (g_helpFile.isEmpty()) return QUrl();
    QUrl url = QUrl::fromLocalFile(QFileInfo(g_helpFile).absoluteFilePath());
    if (!anchor.isEmpty()) url.setFragment(anchor);
    return url;
}

bool WinHelp(const QString& anchor) {
    QUrl url = HelpUrl(anchor);
    if (!url.isValid() || !QFileInfo::exists(g_helpFile)) return false;
    if (g_helpHook) return g_helpHook(url);
    return QDesktopServices::openUrl(url);
}
