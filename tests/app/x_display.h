// An X server of a test's own under Xvfb, and xdotool run against it: for what only a real X event shows
// (the window manager's actions, the session manager's requests).
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <unistd.h>

// An X server of the test's own, on a display number it picks itself.
class XServer {
  public:
    XServer() {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty()) return;
        int fds[2];
        if (::pipe(fds) != 0) return;
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.setChildProcessModifier([fds] { ::close(fds[0]); });
        m_process.start(xvfb, {QStringLiteral("-displayfd"), QString::number(fds[1]),
                               QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-screen"),
                               QStringLiteral("0"), QStringLiteral("1024x768x24")});
        ::close(fds[1]);
        QByteArray number;
        char c;
        while (::read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        ::close(fds[0]);
        if (!number.isEmpty()) m_display = QStringLiteral(":") + QString::fromLatin1(number);
    }
    ~XServer() {
        m_process.terminate();
        m_process.waitForFinished(5000);
    }
    QString display() const { return m_display; }

  private:
    QProcess m_process;
    QString m_display;
};

// Why a test on its own X server cannot run here; null when it can.
inline const char* missing_x_tools(const XServer& server) {
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        return "xdotool is not installed";
    if (server.display().isEmpty()) return "Xvfb is not installed";
    return nullptr;
}

inline QByteArray run_tool(const QString& display, const QStringList& arguments) {
    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    tool.setProcessEnvironment(environment);
    tool.start(QStringLiteral("xdotool"), arguments);
    if (!tool.waitForFinished(10000)) return {};
    return tool.readAllStandardOutput();
}

// The first shown window of process pid whose name matches the pattern; empty when there is none.
inline QByteArray shown_window(const QString& display, qint64 pid, const QString& namePattern) {
    return run_tool(display,
                    {QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"),
                     QStringLiteral("--pid"), QString::number(pid), QStringLiteral("--name"), namePattern})
        .trimmed()
        .split('\n')
        .first();
}
