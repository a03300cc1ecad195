/*
 * Registers the .tov launch-file type at each start in two places. First, keys under
 * HKEY_CLASSES_ROOT through the registry calls: extension, class name, open command, default icon
 * and MIME content type. Then, through RegisterFreedesktopLaunchType, a desktop entry, a
 * shared-MIME package and a 48-pixel icon under the user's data folder. The open command is
 * replaced only when it is missing, already names this executable, or the user agrees to take over
 * from another copy. That decision also tells the desktop entry whether to rewrite its Exec line.
 * Freedesktop files are written only when their content differs, and the database tools run only
 * after such a change.
 */
#include "launch_file.h"

#include "atomic_file.h"
#include "gui_messagebox.h"
#include "registry.h"
#include "resources.h"
#include "settings_save.h"
#include "vardaapp.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>

#include <cstring>
#include <unistd.h>

const char* const kTakeOverQuestion = "A different copy of Tov is currently registered to\n"
                                      "handle emulation sessions launched from your web\n"
                                      "browser.  Would you like to switch to this copy\n"
                                      "instead?";

namespace {
// Shared by readlink, which gets one byte less to leave room for the terminator, and by the
// registry read of the current command.
constexpr DWORD kPathBufferSize = 1024;
const char* const kDesktopFileName = "qvauth-tov.desktop";
const char* const kMimePackageName = "qvauth-tov.xml";
const char* const kMimeType = "application/x-tov";

// The length counts the terminating NUL as well.
void set_string(HKEY key, const char* name, const char* value) {
    RegSetValueExA(key, name, REG_SZ, reinterpret_cast<const BYTE*>(value),
                   static_cast<DWORD>(std::strlen(value) + 1));
}

// A file that cannot be opened reads as empty, so write_if_changed rewrites it.
std::string read_file(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::string();
    return file.readAll().toStdString();
}

// Writes a file only when its content differs; true when it was written.
bool write_if_changed(const QString& path, const std::string& content) {
    if (QFile::exists(path) && read_file(path) == content) return false;
    return WriteFileAtomically(path.toStdString(), content);
}

// Refreshes a desktop database when its tool is installed. It runs only when a file changed (the first
// start), takes milliseconds, and is waited for so it never works on a folder that is going away.
void run_if_present(const QString& program, const QStringList& arguments) {
    QString found = QStandardPaths::findExecutable(program);
    if (found.isEmpty()) return;
    QProcess tool;
    tool.setStandardOutputFile(QProcess::nullDevice());
    tool.setStandardErrorFile(QProcess::nullDevice());
    tool.start(found, arguments);
    // If the start fails, nothing is waited for. If the tool is still running after 3 seconds, it
    // is killed and waited on for up to 1 more second.
    if (tool.waitForStarted(2000) && !tool.waitForFinished(3000)) {
        tool.kill();
        tool.waitForFinished(1000);
    }
}
} // namespace

std::string RunningExecutablePath() {
    char path[kPathBufferSize];
    // readlink adds no terminator itself, so it is written below, into the byte kept free.
    ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return std::string();
    path[length] = 0;
    return path;
}

QString UserDataDir() {
    QByteArray data = qgetenv("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored, as the base-directory rule asks, and the home default
    // is used.
    if (!data.isEmpty() && data.startsWith('/')) return QString::fromLocal8Bit(data);
    return QDir::homePath() + QStringLiteral("/.local/share");
}

QString DesktopExecArgument(const QString& path) {
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    bool quote = false;
    // Any reserved character anywhere in the path makes the whole path quoted.
    for (QChar c : path)
        if (reserved.contains(c)) quote = true;
    QString argument;
    for (QChar c : path) {
        // Inside double quotes, only these four characters need a backslash.
        if (quote && (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
                      c == QLatin1Char('\\')))
            argument += QLatin1Char('\\');
        argument += c;
    }
    // The quotes are added after the escaping, so they themselves are never escaped.
    if (quote) argument = QLatin1Char('"') + argument + QLatin1Char('"');
    // The entry's own escapes come on top: a backslash is doubled, and "%" is the field-code marker.
    argument.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    argument.replace(QLatin1Char('%'), QStringLiteral("%%"));
    return argument;
}

bool RegisterFreedesktopLaunchType(const std::string& executable, bool writeCommand) {
    QString exe = QString::fromLocal8Bit(executable.c_str());
    // A path that a desktop entry cannot hold on one line is not registered there.
    for (QChar c : exe)
        if (c.unicode() < 0x20) return false;
    const QString data = UserDataDir();
    bool changed = false;

    const QString desktopPath = data + QStringLiteral("/applications/") + QLatin1String(kDesktopFileName);
    // With writeCommand clear, an existing entry, possibly another copy's, keeps its Exec line.
    if (writeCommand || !QFile::exists(desktopPath)) {
        std::string entry = "[Desktop Entry]\n"
                            "Type=Application\n"
                            "Name=Tov Terminal Emulator\n"
                            "Comment=TOV Terminal Emulator Launch\n"
                            "Exec=" +
                            DesktopExecArgument(exe).toStdString() +
                            " %f\n"
                            "Icon=qvauth\n"
                            "MimeType=application/x-tov;\n"
                            "Terminal=false\n"
                            "Categories=Network;RemoteAccess;\n";
        if (write_if_changed(desktopPath, entry)) {
            changed = true;
            run_if_present(QStringLiteral("update-desktop-database"),
                           {data + QStringLiteral("/applications")});
        }
    }

    const QString mimePath = data + QStringLiteral("/mime/packages/") + QLatin1String(kMimePackageName);
    // The MIME package is compared on every start, whatever writeCommand says.
    std::string package = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                          "  <mime-type type=\"application/x-tov\">\n"
                          "    <comment>TOV Terminal Emulator Launch</comment>\n"
                          "    <glob pattern=\"*.tov\"/>\n"
                          "  </mime-type>\n"
                          "</mime-info>\n";
    if (write_if_changed(mimePath, package)) {
        changed = true;
        run_if_present(QStringLiteral("update-mime-database"), {data + QStringLiteral("/mime")});
    }

    const QString iconPath = data + QStringLiteral("/icons/hicolor/48x48/apps/qvauth.png");
    // The icon is written only when missing. Its folders are created first, and the call counts as
    // a change even if the save fails.
    if (!QFile::exists(iconPath)) {
        QDir().mkpath(QFileInfo(iconPath).absolutePath());
        LoadIconResource(IDI_MAINFRAME).pixmap(48, 48).toImage().save(iconPath, "PNG");
        changed = true;
    }
    return changed;
}

void CVardaApp::RegisterLaunchFileType() {
    SettingsSaveScope save;
    const std::string exe = RunningExecutablePath();
    HKEY key = nullptr;

    if (RegCreateKeyExA(HKEY_CLASSES_ROOT, ".tov", &key) == ERROR_SUCCESS) {
        set_string(key, nullptr, "tovfile");
        set_string(key, "Content Type", kMimeType);
        RegCloseKey(key);
    }
    if (RegCreateKeyExA(HKEY_CLASSES_ROOT, "tovfile", &key) == ERROR_SUCCESS) {
        set_string(key, nullptr, "TOV Terminal Emulator Launch");
        const BYTE editFlags[4] = {0x00, 0x00, 0x01, 0x00};
        RegSetValueExA(key, "EditFlags", REG_BINARY, editFlags, sizeof editFlags);
        RegCloseKey(key);
    }
    // Creates the Shell key with no values of its own, as the parent of open\command.
    if (RegCreateKeyExA(HKEY_CLASSES_ROOT, "tovfile\\Shell", &key) == ERROR_SUCCESS) RegCloseKey(key);

    bool writeCommand = false;
    if (RegCreateKeyExA(HKEY_CLASSES_ROOT, "tovfile\\Shell\\open\\command", &key) == ERROR_SUCCESS) {
        char current[kPathBufferSize];
        DWORD size = sizeof current;
        DWORD type = REG_NONE;
        long rc = RegQueryValueExA(key, nullptr, &type, reinterpret_cast<BYTE*>(current), &size);
        // A missing, non-string or empty command is written without asking.
        if (rc != ERROR_SUCCESS || type != REG_SZ || size == 0) {
            writeCommand = true;
        } else {
            // size is the byte count returned. It is clamped so the terminator lands inside the
            // buffer even when the value filled it.
            current[std::min<DWORD>(size, sizeof current - 1)] = 0;
            // No question when the stored command is already this executable. Otherwise, any
            // answer but No takes over.
            writeCommand =
                exe == current || MessageBox(m_pMainWnd, QString::fromLatin1(kTakeOverQuestion),
                                             QStringLiteral("Note"), MB_YESNO | MB_ICONQUESTION) != IDNO;
        }
        // The decision is still passed on below, but an unknown executable path is never stored.
        if (writeCommand && !exe.empty()) set_string(key, nullptr, exe.c_str());
        RegCloseKey(key);
    }
    if (RegCreateKeyExA(HKEY_CLASSES_ROOT, "tovfile\\DefaultIcon", &key) == ERROR_SUCCESS) {
        std::string icon = exe + ",0";
        set_string(key, nullptr, icon.c_str());
        RegCloseKey(key);
    }
    if (RegCreateKeyExA(HKEY_CLASSES_ROOT, "MIME\\Database\\Content Type\\application/x-tov", &key) ==
        ERROR_SUCCESS) {
        set_string(key, "Extension", ".tov");
        RegCloseKey(key);
    }

    // The freedesktop files need a real path. The same takeover decision decides the Exec line.
    if (!exe.empty()) RegisterFreedesktopLaunchType(exe, writeCommand);
}
