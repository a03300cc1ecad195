#include "gui_instance.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QWidget>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const QByteArray kActivate = "activate\n";
const QByteArray kDone = "done\n";

// The temporary folder is shared by every local user: the socket goes into a folder of our own there, and
// a folder that someone else owns (made to catch or block our socket) is not used at all.
QString private_temp_dir() {
    const QByteArray dir = QFile::encodeName(QDir::tempPath()) + "/qvauth-" + QByteArray::number(getuid());
    if (::mkdir(dir.constData(), 0700) != 0 && errno != EEXIST) return {};
    struct stat st;
    if (::lstat(dir.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid()) return {};
    if ((st.st_mode & 077) != 0 && ::chmod(dir.constData(), 0700) != 0) return {};
    return QFile::decodeName(dir);
}

bool socket_of_this_user(const QString& path) {
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISSOCK(st.st_mode) &&
           st.st_uid == getuid();
}
} // namespace

QString WindowClassServerName(const QString& className) {
    QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir(QString::fromLocal8Bit(runtime)).exists())
        return QDir(QString::fromLocal8Bit(runtime)).filePath(className);
    const QString dir = private_temp_dir();
    return dir.isEmpty() ? QString() : QDir(dir).filePath(className);
}

bool ActivateWindowOfClass(const QString& className, int timeoutMs) {
    // Whoever answers on a socket that another user made could keep this copy from starting.
    const QString name = WindowClassServerName(className);
    if (name.isEmpty() || !socket_of_this_user(name)) return false;
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(timeoutMs)) return false;
    socket.write(kActivate);
    if (!socket.waitForBytesWritten(timeoutMs)) return false;
    while (socket.bytesAvailable() < kDone.size())
        if (!socket.waitForReadyRead(timeoutMs)) break;
    return socket.readAll().startsWith(kDone);
}

void BringWindowForward(QWidget* window) {
    if (!window) return;
    if (window->windowState() & Qt::WindowMinimized) {
        window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    }
    window->show();
    window->raise();
    window->activateWindow();
}

WindowClassServer::WindowClassServer(QObject* parent) : QObject(parent) {}

WindowClassServer::~WindowClassServer() {
    Unregister();
}

bool WindowClassServer::Register(const QString& className, QWidget* window) {
    Unregister();
    QString name = WindowClassServerName(className);
    if (name.isEmpty()) return false;
    m_window = window;
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(name)) {
        // A socket file outlives a copy that was killed; nobody answered on it a moment ago.
        QLocalServer::removeServer(name);
        if (!m_server->listen(name)) {
            delete m_server;
            m_server = nullptr;
            return false;
        }
    }
    connect(m_server, &QLocalServer::newConnection, this, &WindowClassServer::OnNewConnection);
    return true;
}

void WindowClassServer::Unregister() {
    if (!m_server) return;
    m_server->close();
    delete m_server;
    m_server = nullptr;
}

bool WindowClassServer::IsRegistered() const {
    return m_server && m_server->isListening();
}

void WindowClassServer::OnNewConnection() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // Only the one fixed request is understood; anything else is dropped unread.
            if (socket->bytesAvailable() > 64) {
                socket->abort();
                return;
            }
            if (!socket->canReadLine()) return;
            if (socket->readLine() == kActivate) {
                BringWindowForward(m_window);
                emit activated();
                socket->write(kDone);
                socket->flush();
            }
            socket->disconnectFromServer();
        });
    }
}
