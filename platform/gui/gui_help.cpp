#include "gui_help.h"

#include "gui_placement.h"

#include <QApplication>
#include <QFileInfo>
#include <QPointer>
#include <QTextBrowser>

namespace {
constexpr int kHelpWidth = 760;
constexpr int kHelpHeight = 640;
HelpOpenHook g_helpHook;
QString g_helpFile;
QPointer<QTextBrowser> g_helpWindow;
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

QTextBrowser* HelpWindow() {
    return g_helpWindow.data();
}

bool ShowHelpWindow(const QUrl& url) {
    // Asked from a modal dialog, help belongs to that dialog: any other window would be blocked by it.
    QWidget* owner = QApplication::activeModalWidget();
    if (g_helpWindow && g_helpWindow->parentWidget() != owner) delete g_helpWindow.data();
    if (!g_helpWindow) {
        g_helpWindow = new QTextBrowser(owner);
        g_helpWindow->setWindowFlags(Qt::Window);
        g_helpWindow->setObjectName(QStringLiteral("HelpWindow"));
        g_helpWindow->setAttribute(Qt::WA_DeleteOnClose);
        // Closing the main window ends the program even while help stays open.
        g_helpWindow->setAttribute(Qt::WA_QuitOnClose, false);
        // Links within the page and to pages beside it open here; web links go to the desktop's browser.
        g_helpWindow->setOpenExternalLinks(true);
        // Centred on the main window's screen, and no larger than it.
        QWidget* mainWindow = ProgramMainWindow();
        const QRect area = ScreenAreaOf(mainWindow ? mainWindow : owner);
        const QMargins margins = DecorationMargins(g_helpWindow, mainWindow ? mainWindow : owner);
        QRect frame(QPoint(), QSize(kHelpWidth, kHelpHeight).grownBy(margins));
        frame.moveCenter(area.center());
        g_helpWindow->setGeometry(ClientRectInArea(frame, margins, area));
        QObject::connect(g_helpWindow, &QTextBrowser::sourceChanged, g_helpWindow, [] {
            const QString title = g_helpWindow->documentTitle();
            g_helpWindow->setWindowTitle(title.isEmpty() ? QStringLiteral("Help") : title);
        });
    }
    QUrl page = url;
    page.setFragment(QString());
    if (g_helpWindow->source().adjusted(QUrl::RemoveFragment) != page) g_helpWindow->setSource(page);
    if (!url.fragment().isEmpty()) g_helpWindow->scrollToAnchor(url.fragment());
    g_helpWindow->show();
    g_helpWindow->raise();
    g_helpWindow->activateWindow();
    return true;
}

bool WinHelp(const QString& anchor) {
    QUrl url = HelpUrl(anchor);
    if (!url.isValid() || !QFileInfo::exists(g_helpFile)) return false;
    if (g_helpHook) return g_helpHook(url);
    // The program's own help window: it needs no browser on the machine and keeps the page's links working.
    return ShowHelpWindow(url);
}
