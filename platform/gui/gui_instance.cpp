#include "gui_instance.h"

#include "diagnostics.h"

#include <QCoreApplication>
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
// What the copy that holds the lock writes into the lock file once its close has begun.
const QByteArray kEnding = "ending\n";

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

// A runtime folder that cannot take the lock (read-only, or another user's, kept by su or sudo -E) is
// passed over as an unset one is: every copy of this user decides the same way.
bool runtime_dir_usable(const QByteArray& dir) {
    struct stat st;
    return ::stat(dir.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid() &&
           ::access(dir.constData(), W_OK | X_OK) == 0;
}

bool socket_of_this_user(const QString& path) {
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISSOCK(st.st_mode) &&
           st.st_uid == getuid();
}

// The lock file beside the socket, open, or -1 with the reason. Only a plain file of this user is used.
int open_lock_file(const QString& socketName, int* error) {
    const QByteArray path = QFile::encodeName(socketName) + ".lock";
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        *error = errno;
        return -1;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != getuid()) {
        ::close(fd);
        *error = EPERM;
        return -1;
    }
    return fd;
}

bool copy_ending(int lock) {
    char mark[16];
    const ssize_t size = ::pread(lock, mark, sizeof mark, 0);
    return size >= kEnding.size() && QByteArray(mark, static_cast<int>(size)).startsWith(kEnding);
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

int remaining_ms(const QDeadlineTimer& deadline) {
    return static_cast<int>(std::max<qint64>(deadline.remainingTime(), 1));
}

void say_not_kept_out(const QByteArray& why) {
    const QByteArray text = why + "; a second copy of the program cannot be kept out";
    std::fprintf(stderr, "qvauth: %s.\n", text.constData());
    ReportDiagnostic("%s", text.constData());
}
} // namespace

QString WindowClassServerName(const QString& className) {
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && runtime_dir_usable(runtime))
        return QDir(QFile::decodeName(runtime)).filePath(className);
    const QString dir = private_temp_dir();
    return dir.isEmpty() ? QString() : QDir(dir).filePath(className);
}

CopyAsked ActivateWindowOfClass(const QString& className, int timeoutMs) {
    // Whoever answers on a socket that another user made could keep this copy from starting.
    const QString name = WindowClassServerName(className);
    if (name.isEmpty() || !socket_of_this_user(name)) return CopyAsked::NoCopy;
    const QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(timeoutMs)) return CopyAsked::NoCopy;
    socket.write(kActivate);
    while (socket.bytesAvailable() < kDone.size()) {
        if (socket.waitForReadyRead(remaining_ms(deadline))) continue;
        // Still connected: the copy has not got to the request in the time (stopped, or never accepting).
        if (socket.state() == QLocalSocket::ConnectedState) return CopyAsked::NoAnswer;
        break;
    }
    return socket.readAll().startsWith(kDone) ? CopyAsked::Answered : CopyAsked::NoCopy;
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

WindowClassServer::WindowClassServer(QObject* parent) : QObject(parent) {
    // What remains after the loop is the end: a request now would be taken and never acted on.
    if (QCoreApplication* application = QCoreApplication::instance())
        connect(application, &QCoreApplication::aboutToQuit, this, &WindowClassServer::StopTakingRequests);
}

WindowClassServer::~WindowClassServer() {
    Unregister();
}

WindowClassServer::Claim WindowClassServer::ClaimClass(const QString& className, int timeoutMs,
                                                       int endingWaitMs) {
    Unregister();
    const QString name = WindowClassServerName(className);
    if (name.isEmpty()) {
        say_not_kept_out("no folder of this user can hold the single-instance lock");
        return Unavailable;
    }
    int error = 0;
    const int lock = open_lock_file(name, &error);
    if (lock < 0) return ClaimWithoutLock(className, name, "made", error, timeoutMs);
    QDeadlineTimer deadline(timeoutMs);
    QDeadlineTimer endingDeadline(QDeadlineTimer::Forever);
    for (LockResult result; (result = try_lock(lock, &error)) != LockResult::Taken;) {
        if (result == LockResult::NoLocks) {
            ::close(lock);
            return ClaimWithoutLock(className, name, "taken", error, timeoutMs);
        }
        if (LockWaitEnds()) {
            ::close(lock);
            return WaitCutShort;
        }
        if (copy_ending(lock)) {
            // The copy that holds the class is closing: its end lets the lock go, and then this copy runs.
            if (endingDeadline.isForever()) endingDeadline.setRemainingTime(endingWaitMs);
            if (endingDeadline.hasExpired()) {
                ::close(lock);
                return StillEnding;
            }
            // A close that is called off takes requests again, and is given the whole time to answer.
            deadline.setRemainingTime(timeoutMs);
        } else {
            // A running copy listens as soon as it holds the lock, and answers once its loop gets there.
            const CopyAsked asked = ActivateWindowOfClass(className, remaining_ms(deadline));
            if (asked != CopyAsked::NoCopy || deadline.hasExpired()) {
                ::close(lock);
                return asked == CopyAsked::Answered ? AnotherCopy : Unanswered;
            }
        }
        QThread::msleep(20);
    }
    m_lock = lock;
    // The mark of a copy that was killed in its close; whatever lies at the name was left by a copy that
    // has ended: a running copy would hold the lock.
    [[maybe_unused]] const int cleared = ::ftruncate(lock, 0);
    return Listen(name) ? Claimed : Unavailable;
}

WindowClassServer::Claim WindowClassServer::ClaimWithoutLock(const QString& className, const QString& name,
                                                             const char* failed, int error, int timeoutMs) {
    // Nothing can keep a second copy out here; a copy that listens on the socket still takes the start, and
    // a socket that refuses the connection was left by a copy that ended.
    switch (ActivateWindowOfClass(className, timeoutMs)) {
    case CopyAsked::Answered: return AnotherCopy;
    case CopyAsked::NoAnswer: return Unanswered;
    case CopyAsked::NoCopy: break;
    }
    say_not_kept_out("the single-instance lock \"" + QFile::encodeName(name) + ".lock\" cannot be " + failed +
                     " (" + QByteArray(std::strerror(error)) + ")");
    return Listen(name) ? ClaimedWithoutLock : Unavailable;
}

bool WindowClassServer::Listen(const QString& name) {
    m_name = name;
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

void WindowClassServer::StopTakingRequests() {
    if (!m_server) return;
    // Marked before the socket goes: a start that finds no socket finds the mark, and waits for the end.
    if (m_lock >= 0) {
        [[maybe_unused]] const ssize_t written = ::pwrite(m_lock, kEnding.constData(), kEnding.size(), 0);
    }
    // Requests taken but not yet served go with the server: their starts see the connection close.
    m_server->close();
    delete m_server;
    m_server = nullptr;
}

void WindowClassServer::TakeRequests() {
    if (m_server || m_name.isEmpty()) return;
    if (m_lock >= 0) {
        [[maybe_unused]] const int cleared = ::ftruncate(m_lock, 0);
    }
    Listen(m_name);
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
    m_name.clear();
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
