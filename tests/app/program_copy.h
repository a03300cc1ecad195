// A copy of the real program started by a test, as a user of its own would start it: a home of folders of
// its own, the offscreen display, and the signals at the defaults a desktop gives them.
#pragma once

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <grp.h>
#include <memory>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <utility>
#include <vector>

// Generous: a loaded machine is only slower, never wrong.
constexpr int kStartMs = 60000;
constexpr int kEndMs = 60000;

inline bool wait_until(const std::function<bool()>& done, int ms) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms) return false;
        QThread::msleep(10);
    }
    return true;
}

// The bit of a signal in a mask line of a /proc/PID/status text ("SigIgn:\t0000000000001000").
inline bool in_status_mask(const QByteArray& status, const char* mask, int signal) {
    for (const QByteArray& line : status.split('\n'))
        if (line.startsWith(mask))
            return (line.mid(static_cast<int>(qstrlen(mask))).trimmed().toULongLong(nullptr, 16) >>
                    (signal - 1)) &
                   1;
    return false;
}

// One user of the program: a home of folders of its own and the copy of the program running in it.
class Copy {
  public:
    explicit Copy(const QString& root) : m_root(root) {
        for (const char* folder : {"config/qvauth", "data", "state", "runtime"})
            QDir().mkpath(path(folder));
        QFile::setPermissions(path("runtime"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    // For the starts from here on: a variable of the copy's environment (over the test's own), and a limit
    // on the size of the files it writes.
    void setEnvironment(const QString& name, const QString& value) {
        m_environment.emplace_back(name, value);
    }
    // For the starts from here on: the copy shows its windows on that X server, not offscreen.
    void setDisplay(const QString& display) {
        setEnvironment(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        setEnvironment(QStringLiteral("DISPLAY"), display);
    }
    void setFileSizeLimit(rlim_t bytes) { m_fileSizeLimit = bytes; }
    // For the starts from here on: the copy runs as another user (a test run by root only), as su leaves it.
    void setUser(uid_t uid, gid_t gid) { m_user = {uid, gid}; }
    QString path(const char* name) const { return m_root + QLatin1Char('/') + QLatin1String(name); }
    QString profilePath() const { return path("config/qvauth/qvauth.ini"); }
    QString desktopFile() const { return path("data/applications/qvauth-tov.desktop"); }

    void writeProfile(const QByteArray& text) {
        QFile file(profilePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }
    QByteArray read(const QString& file) const {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // ignored: a signal the copy is started with set to be ignored, as nohup or a script's background job
    // leaves it (0: none).
    void start(const QStringList& arguments = {}, int ignored = 0) {
        // The launch-file registration is step 13 of start-up: its file shows how far the copy got.
        QFile::remove(desktopFile());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), path("config"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), path("data"));
        environment.insert(QStringLiteral("XDG_STATE_HOME"), path("state"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), path("runtime"));
        environment.insert(QStringLiteral("QVAUTH_REGISTRY_FILE"), path("registry"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        for (const auto& [name, value] : m_environment)
            environment.insert(name, value);
        m_process = std::make_unique<QProcess>();
        m_process->setProcessEnvironment(environment);
        m_process->setStandardOutputFile(path("stdout"), QIODevice::Append);
        m_process->setStandardErrorFile(path("stderr"), QIODevice::Append);
        // The copy starts as from a desktop, whatever this test run was started with (nohup, a background
        // job): an ignore it inherited would be kept by the program, and the signal would end nothing.
        const rlim_t fileSizeLimit = m_fileSizeLimit;
        const auto user = m_user;
        m_process->setChildProcessModifier([ignored, fileSizeLimit, user] {
            for (int signal : {SIGTERM, SIGINT, SIGHUP})
                ::signal(signal, signal == ignored ? SIG_IGN : SIG_DFL);
            // As `ulimit -f` leaves it: the signal of a write past the limit at its default.
            ::signal(SIGXFSZ, SIG_DFL);
            if (fileSizeLimit != RLIM_INFINITY) {
                const rlimit limit{fileSizeLimit, fileSizeLimit};
                ::setrlimit(RLIMIT_FSIZE, &limit);
            }
            if (user &&
                (::setgroups(0, nullptr) != 0 || ::setgid(user->second) != 0 || ::setuid(user->first) != 0))
                ::_exit(126);
        });
        m_process->start(QStringLiteral(QVAUTH_EXE), arguments);
        ASSERT_TRUE(m_process->waitForStarted(kStartMs));
    }
    // Looks at the child now: without an event loop QProcess learns of its end only when asked to wait.
    bool running() {
        return m_process && m_process->state() == QProcess::Running && !m_process->waitForFinished(0);
    }
    bool registered(int ms) {
        return wait_until([this] { return QFile::exists(desktopFile()) || !running(); }, ms) && running();
    }
    bool logged(const QByteArray& text, int ms) {
        return wait_until([&] { return read(path("state/qvauth/Tov.Log")).contains(text) || !running(); },
                          ms) &&
               running();
    }
    // Whether the copy's handler takes the signal now (its bit in the caught-signals mask).
    bool catches(int signal) const { return in_mask("SigCgt:", signal); }
    // Whether the copy ignores the signal now.
    bool ignores(int signal) const { return in_mask("SigIgn:", signal); }
    void send(int signal) { ASSERT_EQ(::kill(static_cast<pid_t>(m_process->processId()), signal), 0); }
    // Waits for the end; true when it came in time.
    bool ended(int ms) {
        return m_process->state() == QProcess::NotRunning || m_process->waitForFinished(ms);
    }
    QProcess& process() { return *m_process; }

  private:
    QString m_root;
    std::unique_ptr<QProcess> m_process;
    std::vector<std::pair<QString, QString>> m_environment;
    rlim_t m_fileSizeLimit = RLIM_INFINITY;
    std::optional<std::pair<uid_t, gid_t>> m_user;

    bool in_mask(const char* mask, int signal) const {
        return in_status_mask(read(QStringLiteral("/proc/%1/status").arg(m_process->processId())), mask,
                              signal);
    }
};
