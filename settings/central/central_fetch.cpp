/*
 * Fetches the text of the centralized settings from an http or https server, or from a local file,
 * within the time and size limits. For http, fetch_http runs one HttpGet per hop under one shared
 * deadline, following redirects and retrying once with the URL's credentials after a 401. Each
 * HttpGet writes its request on its own socket, spins a local event loop, and parses the answer
 * piece by piece through a state machine into the caller's body. The proxy is read from
 * environment variables. For file URLs, fetch_file reads on a detached thread and waits,
 * processing events, until the thread reports or the deadline passes.
 */
#include "central_fetch.h"

#include "regular_file.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QNetworkProxy>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// This bounds the hop counter in fetch_http, which counts credential retries as well as redirects.
constexpr int kMaxRedirects = 5;
// Each read takes at most this many bytes. The socket buffers no more than this, so the rest of an
// answer waits in the connection until parsing catches up.
constexpr qint64 kPieceBytes = 64 * 1024; // what the socket keeps unread
// A chunk-size line or chunk end longer than this ends the answer through TakeLine.
constexpr int kMaxChunkLine = 1024;
// Used when the proxy URL names no port.
constexpr quint16 kDefaultProxyPort = 1080;

// ---- The proxy of the environment, as command-line tools read it ----

QByteArray first_set(std::initializer_list<const char*> names) {
    // Returns the first name, in the order given, whose trimmed value is not empty, so the
    // lower-case spellings win over the capitals. Returns empty when none is set.
    for (const char* name : names) {
        const QByteArray value = qgetenv(name).trimmed();
        if (!value.isEmpty()) return value;
    }
    return {};
}

// no_proxy is a comma list matched without regard to case. "*" bypasses every host, and a leading
// dot is dropped. An entry matches the host itself or any subdomain: with ".example.com",
// "example.com" and "a.example.com" bypass the proxy, but "badexample.com" does not.
bool host_bypasses_proxy(const QString& host) {
    const QString lowered = host.toLower();
    for (const QByteArray& item : first_set({"no_proxy", "NO_PROXY"}).split(',')) {
        QString entry = QString::fromLatin1(item.trimmed()).toLower();
        if (entry == QLatin1String("*")) return true;
        if (entry.startsWith(QLatin1Char('.'))) entry.remove(0, 1);
        if (entry.isEmpty()) continue;
        if (lowered == entry || lowered.endsWith(QLatin1Char('.') + entry)) return true;
    }
    return false;
}

QNetworkProxy proxy_for(const QUrl& url) {
    const QNetworkProxy direct(QNetworkProxy::NoProxy);
    if (host_bypasses_proxy(url.host())) return direct;
    // HTTP_PROXY in capitals is left alone for http: a CGI environment sets it from a request header.
    QByteArray value = url.scheme() == QLatin1String("https")
                           ? first_set({"https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
                           : first_set({"http_proxy", "all_proxy", "ALL_PROXY"});
    if (value.isEmpty()) return direct;
    if (!value.contains("://")) value.prepend("http://");
    const QUrl proxyUrl = QUrl::fromEncoded(value);
    if (!proxyUrl.isValid() || proxyUrl.host().isEmpty()) return direct;
    const QString scheme = proxyUrl.scheme().toLower();
    // Only http and SOCKS5 proxies are used. Any other proxy scheme falls back to a direct
    // connection.
    QNetworkProxy::ProxyType type;
    if (scheme == QLatin1String("http"))
        type = QNetworkProxy::HttpProxy;
    else if (scheme == QLatin1String("socks5") || scheme == QLatin1String("socks5h"))
        type = QNetworkProxy::Socks5Proxy;
    else
        return direct;
    // The credentials come from the proxy URL's user info, fully decoded.
    return QNetworkProxy(type, proxyUrl.host(), static_cast<quint16>(proxyUrl.port(kDefaultProxyPort)),
                         proxyUrl.userName(QUrl::FullyDecoded), proxyUrl.password(QUrl::FullyDecoded));
}

// Builds "user:password" as UTF-8, then Base64. For example, user "a" and password "b" give "Basic
// YTpi".
QByteArray basic_credentials(const QString& user, const QString& password) {
    return "Basic " + (user + QLatin1Char(':') + password).toUtf8().toBase64();
}

// ---- One http or https request, answered within the time left ----

struct Answer {
    // This stays CSR_URL_NOT_OPENED unless Finish records another result.
    enum_central_result result = CSR_URL_NOT_OPENED;
    QUrl redirect;             // set: the server sent us there
    bool wantsCredits = false; // a 401: the URL's user name and password may be offered
};

// Handles one request on one connection. Run creates the socket, so fetch_http builds a new
// HttpGet for each hop. The body buffer belongs to the caller; this object appends into it.
class HttpGet : public QObject {
  public:
    HttpGet(const QUrl& url, const std::string& agent, const CentralDownloadLimits& limits, bool offerCredits,
            QByteArray* body)
        : m_url(url), m_agent(agent), m_limits(limits), m_offerCredits(offerCredits), m_body(body) {}

    Answer Run(qint64 remainingMs);

  private:
    enum class State { StatusLine, Headers, Body, ChunkSize, ChunkData, ChunkEnd, Trailers, Done };

    QByteArray Request(bool absoluteTarget, const QNetworkProxy& proxy) const;
    void Send();
    void Read();
    void Parse();
    bool TakeLine(QByteArray* line, qsizetype bound);
    void Header(const QByteArray& line);
    void EndOfHead();
    void TakeBody(qint64 wanted);
    // The result of an answer that ends before its text is whole.
    enum_central_result Broken() const { return m_success ? CSR_EXCEPTION : CSR_URL_NOT_OPENED; }
    void Finish(enum_central_result result);

    QUrl m_url;
    std::string m_agent;
    CentralDownloadLimits m_limits;
    bool m_offerCredits;
    QByteArray* m_body;
    QTcpSocket* m_socket = nullptr;
    QByteArray m_request;
    QEventLoop m_loop;
    QTimer m_deadline;
    Answer m_answer;

    State m_state = State::StatusLine;
    QByteArray m_in; // received and not yet parsed
    // Bytes of status, header, interim and trailer lines so far, all counted against
    // maxHeaderBytes.
    qsizetype m_headBytes = 0;
    int m_status = 0;
    bool m_success = false; // a 2xx head arrived whole
    // -1 while no Content-Length is known, or once chunked framing overrides it.
    qint64 m_length = -1;
    bool m_chunked = false;
    bool m_badFraming = false;
    qint64 m_chunkLeft = 0;
    QByteArray m_location;
};

Answer HttpGet::Run(qint64 remainingMs) {
    const bool https = m_url.scheme() == QLatin1String("https");
    const QNetworkProxy proxy = proxy_for(m_url);
    // Plain http goes to an http proxy as a request for the whole URL; https tunnels through it.
    const bool forwarded = !https && proxy.type() == QNetworkProxy::HttpProxy;
    QSslSocket* tls = https ? new QSslSocket(this) : nullptr;
    m_socket = tls ? tls : new QTcpSocket(this);
    m_socket->setProxy(forwarded ? QNetworkProxy(QNetworkProxy::NoProxy) : proxy);
    m_socket->setReadBufferSize(kPieceBytes);
    m_request = Request(forwarded, proxy);

    connect(m_socket, &QTcpSocket::readyRead, this, [this] { Read(); });
    // Leftover input is parsed first. Only a body with no length and no chunking counts as
    // complete when the connection closes.
    connect(m_socket, &QTcpSocket::disconnected, this, [this] {
        Read();
        if (m_state == State::Body && m_length < 0)
            Finish(CSR_OK); // a text without a length ends with the connection
        else
            Finish(Broken());
    });
    connect(m_socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        // The disconnected handler decides the result for an orderly close.
        if (error == QAbstractSocket::RemoteHostClosedError) return; // disconnected follows
        Finish(Broken());
    });
    m_deadline.setSingleShot(true);
    m_deadline.setTimerType(Qt::PreciseTimer);
    connect(&m_deadline, &QTimer::timeout, this, [this] { Finish(Broken()); });
    // An expired deadline gives 0 here, so the timer fires as soon as the loop runs.
    m_deadline.start(static_cast<int>(std::max<qint64>(0, remainingMs)));

    if (tls) {
        connect(tls, &QSslSocket::encrypted, this, [this] { Send(); });
        // The request is sent only after the TLS handshake completes.
        tls->connectToHostEncrypted(m_url.host(), static_cast<quint16>(m_url.port(443)));
    } else {
        connect(m_socket, &QTcpSocket::connected, this, [this] { Send(); });
        if (forwarded)
            m_socket->connectToHost(proxy.hostName(), proxy.port());
        else
            m_socket->connectToHost(m_url.host(), static_cast<quint16>(m_url.port(80)));
    }
    // Finish may already have run during the connect calls; then the loop is not entered, because
    // its quit came too early to end it. User input is held back while the loop waits.
    if (m_state != State::Done) m_loop.exec(QEventLoop::ExcludeUserInputEvents);
    // Signals are cut and the socket aborted so that no callback reaches this object after Run
    // returns.
    m_socket->disconnect(this);
    m_socket->abort();
    return m_answer;
}

QByteArray HttpGet::Request(bool absoluteTarget, const QNetworkProxy& proxy) const {
    QByteArray target;
    if (absoluteTarget) {
        target = m_url.toEncoded(QUrl::RemoveUserInfo | QUrl::RemoveFragment);
    } else {
        target = m_url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment);
        if (!target.startsWith('/')) target.prepend('/');
    }
    QByteArray host = m_url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveUserInfo | QUrl::RemovePath |
                                      QUrl::RemoveQuery | QUrl::RemoveFragment);
    if (host.startsWith("//")) host.remove(0, 2);
    QByteArray request = "GET " + target + " HTTP/1.1\r\nHost: " + host +
                         "\r\nUser-Agent: " + QByteArray::fromStdString(m_agent) +
                         "\r\nAccept: */*\r\nConnection: close\r\n";
    // The URL's credentials are sent only on the retry that follows a 401.
    if (m_offerCredits)
        request += "Authorization: " +
                   basic_credentials(m_url.userName(QUrl::FullyDecoded), m_url.password(QUrl::FullyDecoded)) +
                   "\r\n";
    // Only the forwarded request carries proxy credentials; tunnels and SOCKS get them from the
    // socket's proxy.
    if (absoluteTarget && !proxy.user().isEmpty())
        request += "Proxy-Authorization: " + basic_credentials(proxy.user(), proxy.password()) + "\r\n";
    return request + "\r\n";
}

void HttpGet::Send() {
    m_socket->write(m_request);
}

void HttpGet::Read() {
    // Once the answer is Done, any further input is left unread.
    while (m_state != State::Done && m_socket->bytesAvailable() > 0) {
        m_in += m_socket->read(kPieceBytes);
        Parse();
    }
}

// Takes the next line, without its CR LF, off the input. False while it has not come whole; a line that
// grows beyond the bound ends the answer.
bool HttpGet::TakeLine(QByteArray* line, qsizetype bound) {
    // A newline found at or past the bound still counts as too long. With bound 1024, 1024 bytes
    // without a newline end the answer.
    const qsizetype end = m_in.indexOf('\n');
    if (end < 0 || end >= bound) {
        if (m_in.size() >= bound) Finish(Broken());
        return false;
    }
    *line = m_in.left(end);
    if (line->endsWith('\r')) line->chop(1);
    m_in.remove(0, end + 1);
    return true;
}

void HttpGet::Parse() {
    QByteArray line;
    while (m_state != State::Done) {
        switch (m_state) {
        case State::StatusLine:
        case State::Headers:
        case State::Trailers: {
            const qsizetype before = m_in.size();
            // The bound is the header budget that remains, so the whole head is limited, not each
            // line. A spent budget fails at once.
            if (!TakeLine(&line, m_limits.maxHeaderBytes - m_headBytes)) return;
            m_headBytes += before - m_in.size();
            if (m_state == State::StatusLine) {
                bool ok = false;
                // Needs "HTTP/1.", a space at index 8, and three digits at 9 to 11. "HTTP/1.1 200
                // OK" gives 200, while "HTTP/1.1 2x0" fails.
                m_status = line.size() >= 12 && line.startsWith("HTTP/1.") && line[8] == ' '
                               ? line.mid(9, 3).toInt(&ok)
                               : 0;
                if (!ok) return Finish(CSR_URL_NOT_OPENED);
                m_state = State::Headers;
            } else if (m_state == State::Headers) {
                if (line.isEmpty())
                    EndOfHead();
                else
                    Header(line);
            } else if (line.isEmpty()) {
                return Finish(CSR_OK);
            }
            break;
        }
        case State::Body:
            if (m_in.isEmpty()) return;
            // With a known length, only the bytes still due are taken; any extra input is left
            // unused.
            TakeBody(m_length < 0 ? m_in.size() : m_length - m_body->size());
            // TakeBody may already have finished the answer for size, hence the state check.
            if (m_state == State::Body && m_length >= 0 && m_body->size() == m_length) return Finish(CSR_OK);
            break;
        case State::ChunkSize: {
            if (!TakeLine(&line, kMaxChunkLine)) return;
            // Anything after ';' is ignored, and the size is hex: "1a;x=y" gives 26.
            const qsizetype extension = line.indexOf(';');
            bool ok = false;
            const qint64 size =
                line.left(extension < 0 ? line.size() : extension).trimmed().toLongLong(&ok, 16);
            if (!ok || size < 0) return Finish(CSR_EXCEPTION);
            // Checked before any data is taken. With maxBytes 100 and 90 bytes held, a chunk of
            // "10" (16 bytes) fails.
            if (size > m_limits.maxBytes - m_body->size()) return Finish(CSR_EXCEPTION);
            m_chunkLeft = size;
            m_state = size == 0 ? State::Trailers : State::ChunkData;
            break;
        }
        case State::ChunkData:
            if (m_in.isEmpty()) return;
            {
                const qint64 before = m_body->size();
                TakeBody(m_chunkLeft);
                // Decreases by what was actually taken, which may be only part of the chunk.
                m_chunkLeft -= m_body->size() - before;
            }
            if (m_chunkLeft == 0) m_state = State::ChunkEnd;
            break;
        case State::ChunkEnd:
            if (!TakeLine(&line, kMaxChunkLine)) return;
            // Chunk data must be followed by an empty line; anything else breaks the framing.
            if (!line.isEmpty()) return Finish(CSR_EXCEPTION);
            m_state = State::ChunkSize;
            break;
        case State::Done: return;
        }
    }
}

void HttpGet::Header(const QByteArray& line) {
    const qsizetype colon = line.indexOf(':');
    // Lines without a colon, or with an empty name, are skipped.
    if (colon <= 0) return;
    const QByteArray name = line.left(colon).trimmed().toLower();
    const QByteArray value = line.mid(colon + 1).trimmed();
    if (name == "content-length") {
        bool ok = false;
        const qint64 length = value.toLongLong(&ok);
        // Repeated Content-Length values that disagree mark the framing bad; the last value is
        // kept.
        if (!ok || length < 0 || (m_length >= 0 && m_length != length)) m_badFraming = true;
        m_length = length;
    } else if (name == "transfer-encoding") {
        // Only the last listed coding counts. "chunked" selects chunked reading, "identity"
        // changes nothing, and anything else marks the framing bad.
        const QByteArray last = value.split(',').last().trimmed().toLower();
        if (last == "chunked")
            m_chunked = true;
        else if (last != "identity")
            m_badFraming = true; // a coding we do not undo
    } else if (name == "location") {
        m_location = value;
    }
}

void HttpGet::EndOfHead() {
    // Per-answer header state is reset for the next head. m_headBytes is not reset, so interim
    // heads count against the budget.
    if (m_status >= 100 && m_status < 200) { // an interim answer; the real one follows
        m_state = State::StatusLine;
        m_length = -1;
        m_chunked = m_badFraming = false;
        m_location.clear();
        return;
    }
    static const int kRedirects[] = {301, 302, 303, 307, 308};
    if (std::find(std::begin(kRedirects), std::end(kRedirects), m_status) != std::end(kRedirects) &&
        !m_location.isEmpty()) {
        m_answer.redirect = m_url.resolved(QUrl::fromEncoded(m_location));
        return Finish(CSR_URL_NOT_OPENED);
    }
    // Asked only when no credentials were offered yet and the URL carries a user name. This answer
    // still fails just below.
    if (m_status == 401 && !m_offerCredits && !m_url.userName().isEmpty()) m_answer.wantsCredits = true;
    if (m_status < 200 || m_status > 299) return Finish(CSR_URL_NOT_OPENED);
    // From here on, a cut-off answer yields CSR_EXCEPTION through Broken instead of not-opened.
    m_success = true;
    if (m_badFraming) return Finish(CSR_EXCEPTION);
    // Chunked framing overrides any Content-Length.
    if (m_chunked) {
        m_state = State::ChunkSize;
        m_length = -1;
    } else if (m_length > m_limits.maxBytes) {
        Finish(CSR_EXCEPTION);
    } else if (m_length == 0 || m_status == 204) {
        Finish(CSR_OK);
    } else {
        m_state = State::Body;
    }
}

// Moves up to wanted bytes of the input into the text; a text that outgrows its bound ends the answer.
void HttpGet::TakeBody(qint64 wanted) {
    // wanted may exceed what has arrived; the rest is taken on later reads.
    const qint64 taken = std::min<qint64>(wanted, m_in.size());
    m_body->append(m_in.constData(), taken);
    m_in.remove(0, taken);
    if (m_body->size() > m_limits.maxBytes) Finish(CSR_EXCEPTION);
}

void HttpGet::Finish(enum_central_result result) {
    // Only the first call counts; for example, a disconnect after a timeout changes nothing.
    if (m_state == State::Done) return;
    m_state = State::Done;
    m_answer.result = result;
    m_deadline.stop();
    m_loop.quit();
}

enum_central_result fetch_http(const QUrl& url, const std::string& agent, const CentralDownloadLimits& limits,
                               QByteArray* body) {
    // One deadline covers every hop, and each HttpGet gets only the time that is left.
    const QDeadlineTimer deadline(limits.timeoutMs);
    QUrl current = url;
    bool offerCredits = false;
    for (int hops = 0;; ++hops) {
        // Cleared per hop, so a redirect's or a 401's body never mixes into the text.
        body->clear();
        HttpGet request(current, agent, limits, offerCredits, body);
        const Answer answer = request.Run(deadline.remainingTime());
        // The same URL is tried again with credentials. With offerCredits set, a second 401 does
        // not ask again, so each URL gets at most one retry.
        if (answer.wantsCredits && hops < kMaxRedirects) {
            offerCredits = true;
            continue;
        }
        if (answer.redirect.isEmpty()) return answer.result;
        const QString scheme = answer.redirect.scheme().toLower();
        // Never from https to plain http, and only so far.
        if (hops >= kMaxRedirects || !answer.redirect.isValid() || answer.redirect.host().isEmpty() ||
            (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
            (current.scheme() == QLatin1String("https") && scheme != QLatin1String("https")))
            return CSR_URL_NOT_OPENED;
        current = answer.redirect;
        // Credentials are not carried to the new URL; a 401 there may earn its own retry.
        offerCredits = false;
        body->clear();
    }
}

// ---- A regular file, read on a helper thread ----

// Shared by the reader and the one who waits for it, which may give up first.
struct FileRead {
    // The mutex guards every field. The shared_ptr keeps the record alive for the thread after the
    // waiter has returned.
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    enum_central_result result = CSR_URL_NOT_OPENED;
    QByteArray text;
};

// A negative maxBytes is clamped to 0. TooLarge maps to CSR_EXCEPTION, and any other failure to
// not opened.
enum_central_result read_regular_file(const QByteArray& path, long long maxBytes, QByteArray* text) {
    std::string content;
    switch (ReadRegularFile(path.constData(), static_cast<size_t>(std::max(0LL, maxBytes)), &content)) {
    case FileReadResult::Ok:
        *text = QByteArray(content.data(), static_cast<qsizetype>(content.size()));
        return CSR_OK;
    case FileReadResult::TooLarge: return CSR_EXCEPTION;
    default: return CSR_URL_NOT_OPENED;
    }
}

enum_central_result fetch_file(const QUrl& url, const CentralDownloadLimits& limits, QByteArray* body) {
    const QByteArray path = QFile::encodeName(url.toLocalFile());
    // For example, a file URL with no path is refused here.
    if (path.isEmpty()) return CSR_URL_NOT_OPENED;
    auto state = std::make_shared<FileRead>();
    const long long maxBytes = limits.maxBytes;
    // A file system that does not answer (a network mount gone away) holds the helper, not start-up.
    std::thread([state, path, maxBytes] {
        QByteArray text;
        const enum_central_result result = read_regular_file(path, maxBytes, &text);
        std::lock_guard<std::mutex> lock(state->mutex);
        state->result = result;
        state->text = std::move(text);
        state->done = true;
        state->finished.notify_all();
    }).detach();

    const QDeadlineTimer deadline(limits.timeoutMs);
    std::unique_lock<std::mutex> lock(state->mutex);
    // Events are processed between waits of at most 20 ms, so windows keep painting. With 5 ms
    // left, the wait is 5 ms.
    while (!state->done && !deadline.hasExpired()) {
        lock.unlock();
        if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        lock.lock();
        const auto wait = std::chrono::milliseconds(std::clamp<qint64>(deadline.remainingTime(), 0, 20));
        state->finished.wait_for(lock, wait, [&] { return state->done; });
    }
    // On timeout the helper keeps running, and its result is dropped when it ends.
    if (!state->done) return CSR_URL_NOT_OPENED;
    *body = std::move(state->text);
    return state->result;
}

} // namespace

// The scheme is compared without case. The body is cleared first, and any scheme other than file,
// http or https is refused.
enum_central_result FetchCentralText(const QUrl& url, const std::string& agent,
                                     const CentralDownloadLimits& limits, QByteArray* body) {
    body->clear();
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("file")) return fetch_file(url, limits, body);
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return fetch_http(url, agent, limits, body);
    return CSR_URL_NOT_OPENED;
}
