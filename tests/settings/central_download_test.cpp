// Fetching centralized settings from a local HTTP server and from files: the result code, what reaches the
// profile, how long it may take, and the waiting window the user sees.
#include "central_download.h"
#include "engine.h"
#include "http_test_server.h"
#include "profile.h"
#include "temp_profile.h"
#include "wnd_waiting.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QImage>
#include <QPointer>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* const kSettingsText = "[Settings]\r\nDebug=3\r\nScreenRows=30\r\n";
constexpr int kTestTimeoutMs = 1500;

class CentralDownload : public ::testing::Test {
  protected:
    void SetUp() override {
        // A proxy of the machine running the tests must not stand between the test and its server.
        for (const char* name :
             {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
            unsetenv(name);
        SetAppProfileName(m_profile.Path());
        m_limits.timeoutMs = kTestTimeoutMs;
    }
    void TearDown() override {
        SetAppProfileName("");
        delete m_waiting;
        m_waiting = nullptr;
    }

    // Runs one download and checks that it ended within the time bound, with seconds to spare for a
    // loaded machine.
    enum_central_result Fetch(const std::string& url, int* count) {
        QElapsedTimer clock;
        clock.start();
        enum_central_result result = DownloadCentralizedSettings(url, count, "Tov", m_limits);
        m_elapsedMs = clock.elapsed();
        EXPECT_LT(m_elapsedMs, kTestTimeoutMs + 3000) << url;
        return result;
    }

    TempProfile m_profile;
    CentralDownloadLimits m_limits;
    qint64 m_elapsedMs = 0;
    CWndWaiting* m_waiting = nullptr;
};

TEST_F(CentralDownload, AnswersOfAServer) {
    const std::string big(4096, 'y');
    const struct {
        const char* what;
        HttpTestServer::Mode mode;
        int status;
        std::string body;
        long long maxBytes;
        enum_central_result result;
        int count;
    } cases[] = {
        {"success", HttpTestServer::Answer, 200, kSettingsText, 1 << 20, CSR_OK, 2},
        {"success in chunks", HttpTestServer::Chunks, 200, kSettingsText, 1 << 20, CSR_OK, 2},
        {"not found", HttpTestServer::Answer, 404, kSettingsText, 1 << 20, CSR_URL_NOT_OPENED, 0},
        {"server error", HttpTestServer::Answer, 500, kSettingsText, 1 << 20, CSR_URL_NOT_OPENED, 0},
        {"silent server", HttpTestServer::Silent, 200, "", 1 << 20, CSR_URL_NOT_OPENED, 0},
        {"endless body", HttpTestServer::Endless, 200, "", 1 << 20, CSR_EXCEPTION, 0},
        {"endless chunks", HttpTestServer::Chunked, 200, "", 1 << 20, CSR_EXCEPTION, 0},
        {"endless headers", HttpTestServer::EndlessHeaders, 200, "", 1 << 20, CSR_URL_NOT_OPENED, 0},
        {"answer dripping in", HttpTestServer::Drip, 200, kSettingsText, 1 << 20, CSR_URL_NOT_OPENED, 0},
        {"announced too long", HttpTestServer::Answer, 200, "[Settings]\nDebug=3\n" + big, 1024,
         CSR_EXCEPTION, 0},
        {"body cut short", HttpTestServer::Cut, 200, "[Settings]\nDebug=3\n", 1 << 20, CSR_EXCEPTION, 0},
        {"no header", HttpTestServer::Answer, 200, "Debug=3\nScreenRows=30\n", 1 << 20, CSR_NO_SECTION, 0},
        {"binary text", HttpTestServer::Answer, 200, std::string("\x1f\x8b\x08\0\0\0=\0\xff", 9), 1 << 20,
         CSR_NO_SECTION, 0},
    };
    for (const auto& c : cases) {
        TempProfile profile;
        SetAppProfileName(profile.Path());
        HttpTestServer server(c.mode, c.status, c.body);
        m_limits.maxBytes = c.maxBytes;
        int count = -1;
        EXPECT_EQ(Fetch(server.Url(), &count), c.result) << c.what;
        EXPECT_EQ(count, c.count) << c.what;
        if (c.result == CSR_OK) {
            EXPECT_EQ(profile.Read(), "[Settings]\nDebug=3\nScreenRows=30\n") << "no CR reaches the profile";
            EXPECT_NE(server.Request().find("\r\nUser-Agent: Tov\r\n"), std::string::npos)
                << server.Request();
            EXPECT_EQ(server.Request().rfind("GET /tov.ini HTTP/1.1\r\n", 0), 0u) << server.Request();
        } else {
            EXPECT_FALSE(profile.Exists()) << c.what << ": nothing is written";
        }
        if (c.mode == HttpTestServer::Silent || c.mode == HttpTestServer::Drip) {
            EXPECT_GE(m_elapsedMs, kTestTimeoutMs - 100) << c.what << ": waited its time";
        }
    }
}

TEST_F(CentralDownload, RedirectsAndCredentials) {
    HttpTestServer target(HttpTestServer::Answer, 200, kSettingsText);
    HttpTestServer redirect(HttpTestServer::Redirect, 302, target.Url());
    HttpTestServer circle(HttpTestServer::Redirect, 302, "/tov.ini");
    HttpTestServer login(HttpTestServer::Login, 200, std::string("dG92OnMzY3JldA==\n") + kSettingsText);
    const std::string loginAt = "127.0.0.1:" + std::to_string(login.Port()) + "/tov.ini";
    const struct {
        const char* what;
        std::string url;
        enum_central_result result;
    } cases[] = {
        {"sent on", redirect.Url(), CSR_OK},
        {"sent round in a circle", circle.Url(), CSR_URL_NOT_OPENED},
        {"asked for a password the URL has", "http://tov:s3cret@" + loginAt, CSR_OK},
        {"asked for a password the URL does not have", "http://" + loginAt, CSR_URL_NOT_OPENED},
        {"asked for a password, the URL's is wrong", "http://tov:guess@" + loginAt, CSR_URL_NOT_OPENED},
    };
    for (const auto& c : cases) {
        TempProfile profile;
        SetAppProfileName(profile.Path());
        int count = -1;
        EXPECT_EQ(Fetch(c.url, &count), c.result) << c.what;
        EXPECT_EQ(profile.Exists(), c.result == CSR_OK) << c.what;
    }
    EXPECT_EQ(target.Requests(), 1);
    EXPECT_EQ(circle.Requests(), 6) << "the first request and five redirects";
    // A password only when asked, and a wrong one once: two requests, one, and two.
    EXPECT_EQ(login.Requests(), 5);
}

TEST_F(CentralDownload, ThroughTheProxyOfTheEnvironment) {
    HttpTestServer proxy(HttpTestServer::Answer, 200, kSettingsText);
    setenv("http_proxy", ("http://127.0.0.1:" + std::to_string(proxy.Port())).c_str(), 1);
    int count = -1;
    // The proxy is asked for the whole URL; the host itself need not resolve here.
    EXPECT_EQ(Fetch("http://central.invalid:8080/tov.ini?site=2", &count), CSR_OK);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(proxy.Request().rfind("GET http://central.invalid:8080/tov.ini?site=2 HTTP/1.1\r\n", 0), 0u)
        << proxy.Request();
    EXPECT_NE(proxy.Request().find("\r\nHost: central.invalid:8080\r\n"), std::string::npos);

    // A host that no_proxy names is asked directly.
    HttpTestServer direct(HttpTestServer::Answer, 200, kSettingsText);
    setenv("no_proxy", "example.org, 127.0.0.1", 1);
    EXPECT_EQ(Fetch(direct.Url(), &count), CSR_OK);
    EXPECT_EQ(direct.Requests(), 1);
    EXPECT_EQ(proxy.Requests(), 1);
    unsetenv("no_proxy");
    unsetenv("http_proxy");
}

TEST_F(CentralDownload, UrlsThatCannotBeOpened) {
    HttpTestServer server(HttpTestServer::Answer, 200, kSettingsText);
    // A port nothing listens on: the server's, once it is gone.
    int closedPort;
    {
        HttpTestServer gone(HttpTestServer::Answer);
        closedPort = gone.Port();
    }
    const std::string cases[] = {
        "http://127.0.0.1:" + std::to_string(closedPort) + "/tov.ini",
        "https://127.0.0.1:" + std::to_string(server.Port()) + "/tov.ini", // a server without TLS
        "ftp://127.0.0.1/tov.ini",
        "data:text/plain,[Settings]%0ADebug=3",
        "http:///tov.ini",
        "not a url at all",
        "file:///dev/zero",
        "file://" + m_profile.Dir() + "/missing.ini",
        "file://" + m_profile.Dir(),
    };
    for (const std::string& url : cases) {
        int count = -1;
        EXPECT_EQ(Fetch(url, &count), CSR_URL_NOT_OPENED) << url;
        EXPECT_EQ(count, 0) << url;
    }
    EXPECT_FALSE(m_profile.Exists());
}

TEST_F(CentralDownload, FilesAsWellAsServers) {
    const std::string path = m_profile.Dir() + "/central.ini";
    std::ofstream(path, std::ios::binary) << "[Display]\r\nSplashScreen=0\r\n[Settings]\r\nDebug=2\r\n";
    int count = 0;
    EXPECT_EQ(Fetch("file://" + path, &count), CSR_OK);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(m_profile.Read(), "[Display]\nSplashScreen=0\n\n[Settings]\nDebug=2\n");

    // A named pipe would block its reader until a writer comes: it is refused at once.
    const std::string fifo = m_profile.Dir() + "/pipe.ini";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(Fetch("file://" + fifo, &count), CSR_URL_NOT_OPENED);
    // Refused before the fetch's own time would have run out, with room for a loaded machine.
    EXPECT_LT(m_elapsedMs, kTestTimeoutMs);
}

// The bounds of a download hold for files too: a file beyond the size is refused without being read.
TEST_F(CentralDownload, FilesBeyondTheBound) {
    const struct {
        const char* what;
        off_t size;
        long long maxBytes;
    } cases[] = {
        {"a little beyond", 4096, 1024},
        {"a gigabyte, sparse", off_t(1) << 30, 256 * 1024},
    };
    for (const auto& c : cases) {
        const std::string path = m_profile.Dir() + "/big.ini";
        { std::ofstream(path, std::ios::binary) << "[Settings]\r\nDebug=2\r\n"; }
        ASSERT_EQ(::truncate(path.c_str(), c.size), 0);
        m_limits.maxBytes = c.maxBytes;
        int count = -1;
        EXPECT_EQ(Fetch("file://" + path, &count), CSR_EXCEPTION) << c.what;
        EXPECT_EQ(count, 0) << c.what;
        EXPECT_FALSE(m_profile.Exists()) << c.what;
        std::remove(path.c_str());
    }
}

// An https server on the test's own thread with a certificate made for 127.0.0.1 by openssl.
class TlsServer {
  public:
    explicit TlsServer(const QString& dir) {
        const QString key = dir + QStringLiteral("/key.pem"), cert = dir + QStringLiteral("/cert.pem");
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"),
                      {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert, "-days",
                       "1", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"});
        if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0) return;
        QFile keyFile(key), certFile(cert);
        if (!keyFile.open(QIODevice::ReadOnly) || !certFile.open(QIODevice::ReadOnly)) return;
        m_cert = QSslCertificate(&certFile, QSsl::Pem);
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        config.setLocalCertificate(m_cert);
        config.setPrivateKey(QSslKey(&keyFile, QSsl::Rsa, QSsl::Pem));
        m_server.setSslConfiguration(config);
        QObject::connect(&m_server, &QTcpServer::pendingConnectionAvailable, &m_server, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    m_request += socket->readAll();
                    if (!m_request.contains("\r\n\r\n")) return;
                    const QByteArray body = kSettingsText;
                    socket->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size()) +
                                  "\r\nConnection: close\r\n\r\n" + body);
                    socket->disconnectFromHost();
                });
            }
        });
        m_server.listen(QHostAddress::LocalHost);
    }
    bool Ready() const { return !m_cert.isNull() && m_server.isListening(); }
    std::string Url() const {
        return "https://127.0.0.1:" + std::to_string(m_server.serverPort()) + "/tov.ini";
    }
    const QSslCertificate& Certificate() const { return m_cert; }

  private:
    QSslServer m_server;
    QSslCertificate m_cert;
    QByteArray m_request;
};

TEST_F(CentralDownload, HttpsWithACertificateTheSystemTrusts) {
    ASSERT_TRUE(QSslSocket::supportsSsl());
    QTemporaryDir dir;
    TlsServer server(dir.path());
    ASSERT_TRUE(server.Ready()) << "openssl made no certificate";
    int count = -1;
    // Not trusted yet: refused, nothing written.
    EXPECT_EQ(Fetch(server.Url(), &count), CSR_URL_NOT_OPENED);
    EXPECT_FALSE(m_profile.Exists());

    const QSslConfiguration saved = QSslConfiguration::defaultConfiguration();
    QSslConfiguration trusting = saved;
    trusting.addCaCertificate(server.Certificate());
    QSslConfiguration::setDefaultConfiguration(trusting);
    EXPECT_EQ(Fetch(server.Url(), &count), CSR_OK);
    QSslConfiguration::setDefaultConfiguration(saved);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(m_profile.Read(), "[Settings]\nDebug=3\nScreenRows=30\n");
}

TEST(WaitingWindow, OneLineMessageSize) {
    CWndWaiting window;
    const QFontMetrics metrics(window.font());
    const QString text = QStringLiteral("Tov is getting centralized settings...");
    const int lineHeight = metrics.height() + metrics.leading();
    const int margin = metrics.averageCharWidth() / 2;
    EXPECT_EQ(CWndWaiting::SizeForText(text, metrics),
              QSize(metrics.horizontalAdvance(text) + 4 * margin, (3 * lineHeight) / 2 + 2));
    // Two lines: a line height more, as wide as the wider line.
    EXPECT_EQ(CWndWaiting::SizeForText(QStringLiteral("ab\r\nlonger line"), metrics),
              QSize(metrics.horizontalAdvance(QStringLiteral("longer line")) + 4 * margin,
                    (3 * lineHeight) / 2 + 2 + lineHeight));
}

QRgb corner_color(QWidget* window) {
    return window->grab().toImage().pixel(1, 1);
}

TEST_F(CentralDownload, StartUpStepShowsTheWindowInItsColours) {
    const int savedLevel = g_debugLevel;
    // A URL of four characters or fewer fetches nothing and shows nothing.
    for (const char* url : {"", "a:/b", "http"})
        EXPECT_EQ(GetCentralizedSettingsAtStartUp(url, "Tov", &m_waiting, m_limits), -1) << url;
    EXPECT_EQ(m_waiting, nullptr);

    {
        // Failure: red, with its message, left for the main frame's timer.
        HttpTestServer server(HttpTestServer::Answer, 404, kSettingsText);
        EXPECT_EQ(GetCentralizedSettingsAtStartUp(server.Url(), "Tov", &m_waiting, m_limits),
                  CSR_URL_NOT_OPENED);
        ASSERT_NE(m_waiting, nullptr);
        EXPECT_TRUE(m_waiting->isVisible());
        EXPECT_EQ(m_waiting->m_text, "Tov was unable to obtain centralized settings; using old settings.");
        EXPECT_EQ(corner_color(m_waiting), qRgb(255, 0, 0));
        EXPECT_EQ(m_waiting->size(),
                  CWndWaiting::SizeForText(m_waiting->m_text, QFontMetrics(m_waiting->font())));
        EXPECT_EQ(m_waiting->y(), 0);
        EXPECT_TRUE(m_waiting->windowFlags() & Qt::WindowStaysOnTopHint);
    }
    {
        // Success with trace level 0: the cyan window keeps its first message until the timer.
        g_debugLevel = 0;
        HttpTestServer server(HttpTestServer::Answer, 200, kSettingsText);
        EXPECT_EQ(GetCentralizedSettingsAtStartUp(server.Url(), "Tov", &m_waiting, m_limits), CSR_OK);
        ASSERT_NE(m_waiting, nullptr);
        EXPECT_EQ(m_waiting->m_text, "Tov is getting centralized settings...");
        EXPECT_EQ(corner_color(m_waiting), qRgb(0, 255, 255));
    }
    {
        // Success with a trace level above 0, as at every start: the window goes at once, and the log
        // names the URL without the password it carries.
        g_debugLevel = 3; // each log line flushed
        std::snprintf(g_logPath, sizeof g_logPath, "%s/Tov.Log", m_profile.Dir().c_str());
        g_logReopen = 1;
        HttpTestServer server(HttpTestServer::Answer, 200, kSettingsText);
        const std::string url = "http://admin:s3cret@127.0.0.1:" + std::to_string(server.Port()) + "/tov.ini";
        EXPECT_EQ(GetCentralizedSettingsAtStartUp(url, "Tov", &m_waiting, m_limits), CSR_OK);
        EXPECT_EQ(m_waiting, nullptr);
        std::ifstream log(g_logPath);
        const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
        EXPECT_NE(text.find("Obtained 2 centralized settings from http://admin@127.0.0.1:"),
                  std::string::npos)
            << text;
        EXPECT_EQ(text.find("s3cret"), std::string::npos) << text;
        g_logPath[0] = 0;
        g_logReopen = 1;
    }
    g_debugLevel = savedLevel;
}

} // namespace
