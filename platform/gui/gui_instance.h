// One copy per user of a window class, and bringing that copy's window forward. The copy that claims a
// class holds a lock file next to a local socket named after the class and the user, and listens on the
// socket; another copy that looks for the class connects and asks it to come forward.
#pragma once

#include "file_lock.h"

#include <QObject>
#include <QPointer>
#include <QString>

class QLocalServer;
class QWidget;

// "<class>" in $XDG_RUNTIME_DIR when that is a folder of this user that it may write, else in the folder
// "qvauth-<uid>" of the temporary folder, kept private to the user (0700). Empty when that folder belongs to
// someone else: no single instance then.
QString WindowClassServerName(const QString& className);

// What became of a request to the copy that listens for a class.
enum class CopyAsked {
    NoCopy,   // nobody listens, or the copy let the request go unserved (its close has begun)
    Answered, // the copy brought its window forward and said so
    NoAnswer, // the connection was taken, but no answer came in the time: nothing was handed over
};

// Asks the copy that listens for the class to restore its window when minimised and raise it, and waits up
// to the time for it to say it has done so. A connection the system queued is not yet an answer: a copy that
// is stopped, or a process that listens and never accepts, takes it too. A socket that another user owns is
// not asked.
CopyAsked ActivateWindowOfClass(const QString& className, int timeoutMs = 3000);

// How long a start waits for a copy whose close has begun: the close's saves wait at most
// kFileLockWaitLimitSeconds together, and the rest of its end takes a moment.
constexpr int kEndingCopyWaitMs = (kFileLockWaitLimitSeconds + 15) * 1000;

class WindowClassServer : public QObject {
    Q_OBJECT
  public:
    explicit WindowClassServer(QObject* parent = nullptr);
    ~WindowClassServer() override;

    enum Claim {
        Claimed,            // this copy holds the class and listens for it
        ClaimedWithoutLock, // listens for it, but the folder keeps no locks: a second copy is not kept out
        AnotherCopy,        // a running copy holds it and has answered the request to come forward
        Unanswered,         // a copy holds the lock but did not answer in the time: nothing was handed over
        StillEnding,        // a copy whose close had begun holds it past the time given for its end
        WaitCutShort,       // the wait for an ending copy was cut short: this program is to end
        Unavailable,        // no private place for the lock or the socket: no single instance
    };
    // Makes this copy the one that answers for the class, or hands the request to the copy that holds it.
    // The lock decides: the system drops it when a copy ends, however it ends, so a socket left by a copy
    // that was killed is replaced. A copy that holds the lock must answer within timeoutMs; one whose
    // close has begun is waited for up to endingWaitMs, and then this copy claims the class. The wait
    // ends early when waits for locks are to end (SetLockWaitEnd).
    Claim ClaimClass(const QString& className, int timeoutMs = 3000, int endingWaitMs = kEndingCopyWaitMs);
    // The window that a request brings forward; until it is set, requests are answered without one.
    void SetWindow(QWidget* window);
    // ClaimClass with the window, for a copy that must not hand anything over: true when claimed.
    bool Register(const QString& className, QWidget* window);
    void Unregister();
    bool IsRegistered() const;
    // The close of the program has begun: requests are no longer taken (a start waits for the end instead
    // of handing its request to a copy that will not act on it), but the class stays held. Also done when
    // the event loop is about to quit.
    void StopTakingRequests();
    // The close was called off: requests are taken again.
    void TakeRequests();

  signals:
    void activated();

  private:
    Claim ClaimWithoutLock(const QString& className, const QString& name, const char* failed, int error,
                           int timeoutMs);
    bool Listen(const QString& name);
    void OnNewConnection();
    void Serve(class QLocalSocket* socket);
    QLocalServer* m_server = nullptr;
    QString m_name;
    int m_lock = -1;
    QPointer<QWidget> m_window;
};

// Restores a minimised window and brings it to the front.
void BringWindowForward(QWidget* window);
