// A test process ended by a signal or an abort removes its folder all the same, everything in it included,
// and still ends by that signal.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

struct Child {
    pid_t pid = -1;
    int output = -1;
};

// Starts the child test process; its standard output comes back through the pipe.
Child StartChild(bool aborts) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return {};
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(pipeFds[1], STDOUT_FILENO);
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        // Whatever this process was given: the child starts with every ending signal at its default.
        for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGABRT})
            ::signal(signal, SIG_DFL);
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        if (aborts)
            ::setenv("QVAUTH_CHILD_ABORTS", "1", 1);
        else
            ::unsetenv("QVAUTH_CHILD_ABORTS");
        ::execl(ENDED_CHILD_PROGRAM, ENDED_CHILD_PROGRAM, "--gtest_filter=EndedChild.*", nullptr);
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    if (pid < 0) {
        ::close(pipeFds[0]);
        return {};
    }
    return {pid, pipeFds[0]};
}

// The folder the child names on its "folder PATH" line; "" when none came within the deadline.
std::string FolderOf(const Child& child, Clock::time_point deadline) {
    std::string text;
    for (;;) {
        const std::size_t at = text.find("folder ");
        const std::size_t end = at == std::string::npos ? at : text.find('\n', at);
        if (end != std::string::npos) return text.substr(at + 7, end - at - 7);
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd p{child.output, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) return {};
        char buffer[512];
        const ssize_t n = ::read(child.output, buffer, sizeof buffer);
        if (n <= 0) return {};
        text.append(buffer, static_cast<std::size_t>(n));
    }
}

// The child's wait status once it has ended; -1 when it had not by the deadline (it is killed then).
int WaitFor(pid_t pid, Clock::time_point deadline) {
    for (;;) {
        int status = 0;
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) return status;
        if ((done < 0 && errno != EINTR) || Clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

bool Exists(const std::string& path) {
    struct stat status;
    return ::lstat(path.c_str(), &status) == 0;
}

TEST(PrivateFolders, GoWhenASignalOrAnAbortEndsTheProcess) {
    struct Case {
        const char* what;
        int signal;
        bool aborts; // the child aborts by itself instead of getting the signal
    } const cases[] = {
        {"SIGTERM", SIGTERM, false}, {"SIGINT", SIGINT, false},  {"SIGHUP", SIGHUP, false},
        {"SIGABRT", SIGABRT, false}, {"abort()", SIGABRT, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Wide bounds: a loaded machine starts a process slowly, and only a fault reaches them.
        const auto deadline = Clock::now() + std::chrono::seconds(40);
        const Child child = StartChild(c.aborts);
        ASSERT_GT(child.pid, 0);
        const std::string folder = FolderOf(child, deadline);
        ::close(child.output);
        if (folder.empty()) {
            WaitFor(child.pid, Clock::now());
            FAIL() << "the child named no folder";
        }
        EXPECT_NE(folder.find("qvauth-test-"), std::string::npos) << folder;
        if (!c.aborts) {
            EXPECT_TRUE(Exists(folder + "/tmp/a/b/c/file")) << "the child's folder before the signal";
            ::kill(child.pid, c.signal);
        }
        const int status = WaitFor(child.pid, deadline);
        ASSERT_NE(status, -1) << "the child did not end";
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << "wait status " << status;
        EXPECT_FALSE(Exists(folder)) << folder << " left behind";
        if (Exists(folder)) std::system(("chmod -R u+rwx '" + folder + "'; rm -rf '" + folder + "'").c_str());
    }
}

} // namespace
