#include "central_download.h"

#include "engine.h"
#include "wnd_waiting.h"

#include <QApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QUrl>

namespace {

constexpr int kShortestUrl = 5; // four characters or fewer fetch nothing
constexpr int kCreateWidth = 400;

// The proxy the desktop is set up with for each request (on Linux the *_proxy variables).
class SystemProxyFactory : public QNetworkProxyFactory {
  public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& query) override {
        return systemProxyForQuery(query);
    }
};

bool fetchable(const QUrl& url) {
    if (!url.isValid()) return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) return !url.host().isEmpty();
    // Only a regular file: a FIFO would block start-up in its open, and a device never ends.
    if (scheme == QLatin1String("file")) return QFileInfo(url.toLocalFile()).isFile();
    return false;
}

// The text of the URL as a reply delivers it, or the result that says why not.
enum_central_result fetch(const QUrl& url, const std::string& agent, const CentralDownloadLimits& limits,
                          QByteArray* body) {
    QNetworkAccessManager manager;
    manager.setProxyFactory(new SystemProxyFactory);
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, QString::fromStdString(agent));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    request.setTransferTimeout(limits.timeoutMs);

    QNetworkReply* reply = manager.get(request);
    bool tooLong = false;
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, reply, [&] { reply->abort(); });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [&] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > limits.maxBytes) {
            tooLong = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [&] {
        *body += reply->readAll();
        if (body->size() > limits.maxBytes) {
            tooLong = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished()) {
        deadline.start(limits.timeoutMs);
        // The user cannot act on a window that does not exist yet; paints and the network still run.
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    if (!tooLong && reply->error() == QNetworkReply::NoError) *body += reply->readAll();

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError error = reply->error();
    delete reply;

    if (tooLong) return CSR_EXCEPTION;
    if (status.isValid()) {
        // The server answered: only a success carries the text, and only a text received whole counts.
        const int code = status.toInt();
        if (code < 200 || code > 299) return CSR_URL_NOT_OPENED;
        return error == QNetworkReply::NoError ? CSR_OK : CSR_EXCEPTION;
    }
    // No answer in time, no connection, a failed handshake, or a file that could not be read.
    return error == QNetworkReply::NoError ? CSR_OK : CSR_URL_NOT_OPENED;
}

// A URL as it may be shown or logged: without the password it may carry.
std::string shown_url(const std::string& url) {
    const QUrl parsed(QString::fromLocal8Bit(url.c_str()));
    if (!parsed.isValid()) return url;
    return parsed.toDisplayString(QUrl::RemovePassword).toStdString();
}

} // namespace

enum_central_result DownloadCentralizedSettings(const std::string& url, int* count, const std::string& agent,
                                                const CentralDownloadLimits& limits) {
    if (count) *count = 0;
    try {
        const QUrl parsed(QString::fromLocal8Bit(url.c_str()), QUrl::StrictMode);
        if (!fetchable(parsed)) return CSR_URL_NOT_OPENED;
        QByteArray body;
        enum_central_result result = fetch(parsed, agent, limits, &body);
        if (result != CSR_OK) return result;
        return ApplyCentralizedSettings(body.toStdString(), count);
    } catch (...) {
        return CSR_EXCEPTION;
    }
}

int GetCentralizedSettingsAtStartUp(const std::string& url, const std::string& productName,
                                    CWndWaiting** waiting, const CentralDownloadLimits& limits) {
    if (url.size() < kShortestUrl || !waiting) return -1;
    delete *waiting;
    auto* window = new CWndWaiting;
    *waiting = window;
    const QString product = QString::fromStdString(productName);
    const QString gettingText = product + QStringLiteral(" is getting centralized settings...");
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int screenWidth = screen ? screen->geometry().width() : 0;
    const int captionHeight = window->style()->pixelMetric(QStyle::PM_TitleBarHeight);
    window->Create(gettingText, (screenWidth / 7) * 2, 0, kCreateWidth, 2 * captionHeight);
    window->SetColors(0x000000, WAITING_BACK_COLOR);
    window->SetText(gettingText);
    window->Redraw();

    QApplication::setOverrideCursor(Qt::WaitCursor);
    int count = 0;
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
    QApplication::restoreOverrideCursor();
    return result;
}
