// One copy per user of a window class, and bringing that copy's window forward. The copy that claims a
// class holds a lock file next to a local socket named after the class and the user, and listens on the
// socket; another copy that looks for the class connects and asks it to come forward.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QLocalServer;
class QWidget;

// "<class>" in $XDG_RUNTIME_DIR when that is set, else in the folder "qvauth-<uid>" of the temporary folder,
// kept private to the user (0700). Empty when that folder belongs to someone else: no single instance then.
QString WindowClassServerName(const QString& className);

// Asks the copy that listens for the class to restore its window when minimised and raise it. True when a
// copy took the request: a connection the socket accepted belongs to a running copy, which acts on the
// request whenever its window thread gets to it. With answered given, waits up to the time for the copy
// to say it has done so. A socket that another user owns is not asked.
bool ActivateWindowOfClass(const QString& className, int timeoutMs = 2000, bool* answered = nullptr);

class WindowClassServer : public QObject {
    Q_OBJECT
  public:
    explicit WindowClassServer(QObject* parent = nullptr);
    ~WindowClassServer() override;

    enum Claim {
        Claimed,            // this copy holds the class and listens for it
        ClaimedWithoutLock, // listens for it, but the folder keeps no locks: a second copy is not kept out
        AnotherCopy,        // a running copy holds it and has been asked to come forward
        Unanswered,         // a copy holds the lock but took no request in the time: nothing was handed over
        Unavailable,        // no private place for the socket, or it cannot be made: no single instance
    };
    // Makes this copy the one that answers for the class, or hands the request to the copy that holds it.
    // The lock decides: the system drops it when a copy ends, however it ends, so a socket left by a copy
    // that was killed is replaced, and a copy that holds the lock is running, however late it answers.
    Claim ClaimClass(const QString& className, int timeoutMs = 2000);
    // The window that a request brings forward; until it is set, requests are answered without one.
    void SetWindow(QWidget* window);
    // ClaimClass with the window, for a copy that must not hand anything over: true when claimed.
    bool Register(const QString& className, QWidget* window);
    void Unregister();
    bool IsRegistered() const;

  signals:
    void activated();

  private:
    bool Listen(const QString& name);
    void OnNewConnection();
    void Serve(class QLocalSocket* socket);
    QLocalServer* m_server = nullptr;
    int m_lock = -1;
    QPointer<QWidget> m_window;
};

// Restores a minimised window and brings it to the front.
void BringWindowForward(QWidget* window);
