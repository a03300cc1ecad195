/*
 * Runs the start-up fetch of centralized settings. DownloadCentralizedSettings checks the URL,
 * fetches its text within the limits through FetchCentralText and hands only a complete text to
 * ApplyCentralizedSettings. GetCentralizedSettingsAtStartUp wraps that call in a waiting window
 * and a wait cursor. The window is held through the caller's pointer, which this code replaces,
 * and it may be left showing for the caller to remove.
 */
#include "central_download.h"

#include "engine.h"
#include "wnd_waiting.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QUrl>

namespace {

// Compared with the byte size of the std::string: "a:/b" has size 4, so it returns -1 before any
// window is made.
constexpr int kShortestUrl = 5; // four characters or fewer fetch nothing
// The pixel width passed to CWndWaiting::Create.
constexpr int kCreateWidth = 400;

// Only http or https with a host, or file with a local path, pass this check. Any other scheme,
// such as ftp, is refused before any socket or file is touched.
bool fetchable(const QUrl& url) {
    if (!url.isValid()) return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) return !url.host().isEmpty();
    if (scheme == QLatin1String("file")) return !url.toLocalFile().isEmpty();
    return false;
}

// A URL as it may be shown or logged: without the password it may carry.
std::string shown_url(const std::string& url) {
    const QUrl parsed(QString::fromLocal8Bit(url.c_str()));
    // A URL that does not parse is returned as it was given.
    if (!parsed.isValid()) return url;
    return parsed.toDisplayString(QUrl::RemovePassword).toStdString();
}

} // namespace

// The count is zeroed before anything else, so every early return leaves 0. Any exception from the
// fetch or the apply step becomes CSR_EXCEPTION, so it never propagates into start-up.
enum_central_result DownloadCentralizedSettings(const std::string& url, int* count, const std::string& agent,
                                                const CentralDownloadLimits& limits) {
    if (count) *count = 0;
    try {
        // StrictMode makes a URL with disallowed characters invalid, so fetchable refuses it.
        const QUrl parsed(QString::fromLocal8Bit(url.c_str()), QUrl::StrictMode);
        if (!fetchable(parsed)) return CSR_URL_NOT_OPENED;
        QByteArray body;
        const enum_central_result result = FetchCentralText(parsed, agent, limits, &body);
        if (result != CSR_OK) return result;
        return ApplyCentralizedSettings(body.toStdString(), count);
    } catch (...) {
        return CSR_EXCEPTION;
    }
}

int GetCentralizedSettingsAtStartUp(const std::string& url, const std::string& productName,
                                    CWndWaiting** waiting, const CentralDownloadLimits& limits) {
    if (url.size() < kShortestUrl || !waiting) return -1;
    // Any window the caller already held is deleted and replaced.
    delete *waiting;
    auto* window = new CWndWaiting;
    *waiting = window;
    const QString product = QString::fromStdString(productName);
    const QString gettingText = product + QStringLiteral(" is getting centralized settings...");
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int screenWidth = screen ? screen->geometry().width() : 0;
    const int captionHeight = window->style()->pixelMetric(QStyle::PM_TitleBarHeight);
    // x is two sevenths of the primary screen's width, and the height is two title bars. For
    // example, a 1920-pixel screen gives 1920 / 7 = 274, times 2 = 548.
    window->Create(gettingText, (screenWidth / 7) * 2, 0, kCreateWidth, 2 * captionHeight);
    window->SetColors(0x000000, WAITING_BACK_COLOR);
    window->SetText(gettingText);
    window->Redraw();

    QApplication::setOverrideCursor(Qt::WaitCursor);
    int count = 0;
    // The product name also serves as the agent sent to the server.
    const int result = DownloadCentralizedSettings(url, &count, productName, limits);
    if (result != CSR_OK) {
        const QString failedText =
            product + QStringLiteral(" was unable to obtain centralized settings; using old settings.");
        if (g_debugLevel != 0) LogPrintf("%s", failedText.toStdString().c_str());
        window->SetColors(0x000000, FAILED_BACK_COLOR);
        window->SetText(failedText);
        window->Redraw();
    } else if (g_debugLevel != 0) {
        delete window;
        *waiting = nullptr;
        LogPrintf("Obtained %d centralized settings from %s", count, shown_url(url).c_str());
    }
    // Every path that set the wait cursor reaches this, so the override stack stays balanced.
    QApplication::restoreOverrideCursor();
    return result;
}
