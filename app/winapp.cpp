/*
 * Carries the framework's start-up and profile work: the command line is parsed into a
 * CCommandLineInfo, ProcessShellCommand turns its command into a call of
 * CWinApp::OpenDocumentFile, and that hands the path to the first registered template, whose work
 * is done by the one opener installed through SetOpener. The recent-file list lives in the
 * application profile; LoadStdProfileSettings creates and reads it, AddToRecentFileList does
 * nothing before that, and ExitInstance writes it back. The profile methods pass straight through
 * to the settings functions.
 */
#include "winapp.h"

#include "session_request.h"
#include "settings_link.h"
#include "settings_save.h"

#include <QFileInfo>

#include <cstdio>

namespace {
// One opener serves every template object; each SetOpener replaces the one before.
CMultiDocTemplate::Opener g_opener;
const char* const kRecentSection = "Recent File List";
} // namespace

void CCommandLineInfo::ParseParam(const char* param, BOOL isFlag, BOOL isLast) {
    // The framework's own switches (printing, embedding) are not used by this program and are ignored.
    if (!isFlag && m_strFileName.empty()) m_strFileName = param;
    ParseLast(isLast);
}

void CCommandLineInfo::ParseLast(BOOL isLast) {
    // The command changes only while it is still FileNew, so a derived parser that chose another
    // command keeps it.
    if (isLast && m_nShellCommand == FileNew && !m_strFileName.empty()) m_nShellCommand = FileOpen;
}

void CMultiDocTemplate::SetOpener(Opener opener) {
    g_opener = std::move(opener);
}

bool CMultiDocTemplate::HasOpener() {
    return static_cast<bool>(g_opener);
}

bool CMultiDocTemplate::OpenDocumentFile(const char* path, BOOL makeVisible) {
    return g_opener ? g_opener(path, makeVisible) : false;
}

void CRecentFileList::ReadList() {
    for (size_t i = 0; i < m_arrNames.size(); ++i) {
        char key[32];
        // The keys count from 1: index 0 is "File1", index 3 is "File4".
        std::snprintf(key, sizeof key, "File%zu", i + 1);
        // An entry missing from the profile reads as an empty name.
        m_arrNames[i] = GetAppProfileString(kRecentSection, key, "");
    }
}

void CRecentFileList::WriteList() const {
    // One save scope covers all the writes of the list.
    SettingsSaveScope save;
    for (size_t i = 0; i < m_arrNames.size(); ++i) {
        char key[32];
        std::snprintf(key, sizeof key, "File%zu", i + 1);
        // Empty entries are removed rather than written empty.
        WriteAppProfileString(kRecentSection, key, m_arrNames[i].empty() ? nullptr : m_arrNames[i].c_str());
    }
}

CWinApp::~CWinApp() = default;

int CWinApp::ExitInstance() {
    // The list is written only if LoadStdProfileSettings created it.
    if (m_pRecentFileList) m_pRecentFileList->WriteList();
    return 0;
}

bool CWinApp::OpenDocumentFile(const char* path) {
    if (m_docTemplates.empty()) return false;
    // A null path asks the first template for a session with no document; without templates
    // nothing opens.
    if (!path) return m_docTemplates.front()->OpenDocumentFile(nullptr, TRUE);
    // A session text, as the program writes it, names its session and is no file: it stays as it is.
    // A file path is made absolute; the document's content is not read here.
    const std::string document =
        IsConnectionPath(path) ? path
                               : QFileInfo(QString::fromLocal8Bit(path)).absoluteFilePath().toStdString();
    return m_docTemplates.front()->OpenDocumentFile(document.c_str(), TRUE);
}

void CWinApp::SetCommandLine(int argc, char** argv) {
    m_args.assign(argv, argv + argc);
}

bool IsCommandLineSwitch(const std::string& word) {
    // "-x" is a switch, "/h" is one unless a file "/h" exists, "/usr/x" is a path because of its
    // second "/", and a single character such as "-" is never a switch.
    if (word.size() < 2) return false;
    if (word[0] == '-') return true;
    if (word[0] != '/') return false;
    return word.find('/', 1) == std::string::npos && !QFileInfo::exists(QString::fromLocal8Bit(word.c_str()));
}

void CWinApp::ParseCommandLine(CCommandLineInfo& info) const {
    for (size_t i = 1; i < m_args.size(); ++i) {
        const std::string& word = m_args[i];
        bool isFlag = IsCommandLineSwitch(word);
        // A switch reaches the parser without its first character, so "-min" arrives as "min".
        const char* param = isFlag ? word.c_str() + 1 : word.c_str();
        // Only the final word gets isLast, so ParseLast acts once, after the file name is known.
        info.ParseParam(param, isFlag ? TRUE : FALSE, i + 1 == m_args.size() ? TRUE : FALSE);
    }
}

BOOL CWinApp::ProcessShellCommand(CCommandLineInfo& info) {
    switch (info.m_nShellCommand) {
    // FileNew fails only when there is no template; FileNothing and any other value succeed
    // without opening anything.
    case CCommandLineInfo::FileNew: return m_docTemplates.empty() ? FALSE : OpenDocumentFile(nullptr);
    case CCommandLineInfo::FileOpen: return OpenDocumentFile(info.m_strFileName.c_str()) ? TRUE : FALSE;
    default: return TRUE;
    }
}

void CWinApp::LoadStdProfileSettings(UINT maxRecentFiles) {
    // The list has maxRecentFiles slots and is filled from the profile at once.
    m_pRecentFileList = std::make_unique<CRecentFileList>(static_cast<int>(maxRecentFiles));
    m_pRecentFileList->ReadList();
}

void CWinApp::AddToRecentFileList(const char* name) {
    // A null name, a list not yet loaded or a list of size 0 leaves everything as it is.
    if (!name || !m_pRecentFileList || m_pRecentFileList->m_arrNames.empty()) return;
    std::vector<std::string>& names = m_pRecentFileList->m_arrNames;
    size_t i = 0;
    // The search stops at the last slot when the name is absent, so the last entry is overwritten:
    // [a,b,c] plus "d" shifts to [a,a,b] and ends [d,a,b]; [a,b,c] plus "b" stops at 1 and ends
    // [b,a,c].
    while (i + 1 < names.size() && names[i] != name)
        ++i;
    for (; i > 0; --i)
        names[i] = names[i - 1];
    names[0] = name;
}

// These four hand section, entry and value unchanged to the application's profile functions.
UINT CWinApp::GetProfileInt(const char* section, const char* entry, int defaultValue) const {
    return GetAppProfileInt(section, entry, defaultValue);
}

BOOL CWinApp::WriteProfileInt(const char* section, const char* entry, int value) {
    return WriteAppProfileInt(section, entry, value);
}

std::string CWinApp::GetProfileString(const char* section, const char* entry,
                                      const char* defaultValue) const {
    return GetAppProfileString(section, entry, defaultValue);
}

BOOL CWinApp::WriteProfileString(const char* section, const char* entry, const char* value) {
    return WriteAppProfileString(section, entry, value);
}
