#include "gui_instance.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QWidget>

#include <unistd.h>

namespace {
const QByteArray kActivate = "activate\n";
const QByteArray kDone = "done\n";
} // namespace

QString WindowClassServerName(const QString& className) {
    QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir(QString::fromLocal8Bit(runtime)).exists())
        return QDir(QString::fromLocal8Bit(runtime)).filePath(className);
    return QDir(QDir::tempPath()).filePath(className + QLatin1Char('-') + QString::number(getuid()));
}

bool ActivateWindowOfClass(const QString& className, int timeoutMs) {
    QLocalSocket socket;
    socket.connectToServer(WindowClassServerName(className));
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
    m_window = window;
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    QString name = WindowClassServerName(className);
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
