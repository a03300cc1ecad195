// Finding the running copy's main window by its window class and bringing it forward. The copy that
// registers a class listens on a local socket named after the class and the user; another copy that looks
// for the class connects and asks it to come forward.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QLocalServer;
class QWidget;

// "<class>" in $XDG_RUNTIME_DIR when that is set, else in the folder "qvauth-<uid>" of the temporary folder,
// kept private to the user (0700). Empty when that folder belongs to someone else: no single instance then.
QString WindowClassServerName(const QString& className);

// Asks the copy that registered the class to restore its window when minimised and raise it. True when a
// copy answered within the time. A socket that another user owns is not asked.
bool ActivateWindowOfClass(const QString& className, int timeoutMs = 2000);

class WindowClassServer : public QObject {
    Q_OBJECT
  public:
    explicit WindowClassServer(QObject* parent = nullptr);
    ~WindowClassServer() override;

    // Starts answering for the class with this window. A socket left by a copy that died is replaced.
    bool Register(const QString& className, QWidget* window);
    void Unregister();
    bool IsRegistered() const;

  signals:
    void activated();

  private:
    void OnNewConnection();
    QLocalServer* m_server = nullptr;
    QPointer<QWidget> m_window;
};

// Restores a minimised window and brings it to the front.
void BringWindowForward(QWidget* window);
