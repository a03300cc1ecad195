#include "gui_instance.h"

#include "diagnostics.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QWidget>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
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

// The lock file beside the socket, open, or -1. Only a plain file of this user is used.
int open_lock_file(const QString& socketName) {
    const QByteArray path = QFile::encodeName(socketName) + ".lock";
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != getuid()) {
        ::close(fd);
        return -1;
    }
    return fd;
}

enum class LockResult { Taken, Held, NoLocks };

// Contention (another copy holds the lock) is told from a folder whose file system keeps no locks (NFS
// without its lock service, some containers): there, flock fails the same way at every start.
LockResult try_lock(int fd, int* error) {
    int result;
    do
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    while (result != 0 && errno == EINTR);
    if (result == 0) return LockResult::Taken;
    *error = errno;
    return *error == EWOULDBLOCK ? LockResult::Held : LockResult::NoLocks;
}
} // namespace

QString WindowClassServerName(const QString& className) {
    QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir(QString::fromLocal8Bit(runtime)).exists())
        return QDir(QString::fromLocal8Bit(runtime)).filePath(className);
    const QString dir = private_temp_dir();
    return dir.isEmpty() ? QString() : QDir(dir).filePath(className);
}

bool ActivateWindowOfClass(const QString& className, int timeoutMs, bool* answered) {
    if (answered) *answered = false;
    // Whoever answers on a socket that another user made could keep this copy from starting.
    const QString name = WindowClassServerName(className);
    if (name.isEmpty() || !socket_of_this_user(name)) return false;
    QLocalSocket socket;
    socket.connectToServer(name);
    // The system queues a connection for a listening copy even while that copy's thread is busy.
    if (!socket.waitForConnected(timeoutMs)) return false;
    socket.write(kActivate);
    if (!socket.waitForBytesWritten(timeoutMs) && socket.bytesToWrite() > 0) return false;
    if (answered) {
        while (socket.bytesAvailable() < kDone.size())
            if (!socket.waitForReadyRead(timeoutMs)) break;
        *answered = socket.readAll().startsWith(kDone);
    }
    return true;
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

WindowClassServer::Claim WindowClassServer::ClaimClass(const QString& className, int timeoutMs) {
    Unregister();
    const QString name = WindowClassServerName(className);
    if (name.isEmpty()) return Unavailable;
    const int lock = open_lock_file(name);
    if (lock < 0) return Unavailable;
    const QDeadlineTimer deadline(timeoutMs);
    int error = 0;
    for (LockResult result; (result = try_lock(lock, &error)) != LockResult::Taken;) {
        const int remainingMs = static_cast<int>(std::max<qint64>(deadline.remainingTime(), 1));
        if (result == LockResult::NoLocks) {
            // Nothing can keep a second copy out here; a copy that listens on the socket still takes the
            // start, and a socket that refuses the connection was left by a copy that ended.
            ::close(lock);
            if (ActivateWindowOfClass(className, remainingMs)) return AnotherCopy;
            const QByteArray text = "the single-instance lock \"" + QFile::encodeName(name) +
                                    ".lock\" cannot be taken (" + QByteArray(std::strerror(error)) +
                                    "); a second copy of the program cannot be kept out";
            std::fprintf(stderr, "qvauth: %s.\n", text.constData());
            ReportDiagnostic("%s", text.constData());
            return Listen(name) ? ClaimedWithoutLock : Unavailable;
        }
        // A running copy holds the class. It listens as soon as it holds the lock; a copy that ends lets
        // the lock go, and then this one takes it.
        if (ActivateWindowOfClass(className, remainingMs)) {
            ::close(lock);
            return AnotherCopy;
        }
        if (deadline.hasExpired()) {
            ::close(lock);
            return Unanswered;
        }
        QThread::msleep(20);
    }
    m_lock = lock;
    // Whatever lies at the name was left by a copy that has ended: a running copy would hold the lock.
    return Listen(name) ? Claimed : Unavailable;
}

bool WindowClassServer::Listen(const QString& name) {
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(name);
    if (!m_server->listen(name)) {
        Unregister();
        return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, &WindowClassServer::OnNewConnection);
    return true;
}

void WindowClassServer::SetWindow(QWidget* window) {
    m_window = window;
}

bool WindowClassServer::Register(const QString& className, QWidget* window) {
    const Claim claim = ClaimClass(className);
    if (claim != Claimed && claim != ClaimedWithoutLock) return false;
    SetWindow(window);
    return true;
}

void WindowClassServer::Unregister() {
    if (m_server) {
        m_server->close();
        delete m_server;
        m_server = nullptr;
    }
    if (m_lock >= 0) {
        ::close(m_lock);
        m_lock = -1;
    }
}

bool WindowClassServer::IsRegistered() const {
    return m_server && m_server->isListening();
}

void WindowClassServer::OnNewConnection() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { Serve(socket); });
        // The asking copy may have written and gone before this copy got to the connection.
        Serve(socket);
    }
}

void WindowClassServer::Serve(QLocalSocket* socket) {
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
}
