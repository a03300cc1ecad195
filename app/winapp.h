// The parts of the Windows application framework the application object builds on: the application base
// with its profile operations, command line and document template, the recent-file list.
#pragma once

#include "gui_commands.h"
#include "wingdi.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CCommandLineInfo {
  public:
    enum { FileNew = 0, FileOpen = 1, FileNothing = -1 };
    virtual ~CCommandLineInfo() = default;
    // One word of the command line; a switch comes without its leading "/" or "-" and with isFlag set.
    virtual void ParseParam(const char* param, BOOL isFlag, BOOL isLast);

    int m_nShellCommand = FileNew;
    std::string m_strFileName;

  protected:
    // After the last word: a document name turns the command into opening it.
    void ParseLast(BOOL isLast);
};

// The session document template: opens a session window for a document path (null for none). The session
// windows install the opener; without one nothing opens.
class CMultiDocTemplate {
  public:
    using Opener = std::function<bool(const char* path, BOOL makeVisible)>;

    explicit CMultiDocTemplate(UINT resourceId) : m_nIDResource(resourceId) {}
    static void SetOpener(Opener opener);
    static bool HasOpener();
    bool OpenDocumentFile(const char* path, BOOL makeVisible = TRUE);

    UINT m_nIDResource;
};

// Recently used documents, section "Recent File List", entries "File1" and on.
class CRecentFileList {
  public:
    explicit CRecentFileList(int size) : m_arrNames(static_cast<size_t>(size)) {}
    void ReadList();
    void WriteList() const;
    int GetSize() const { return static_cast<int>(m_arrNames.size()); }

    std::vector<std::string> m_arrNames;
};

class CWinApp : public CCmdTarget {
  public:
    ~CWinApp() override;

    virtual BOOL InitInstance() { return TRUE; }
    virtual int ExitInstance();
    virtual bool OpenDocumentFile(const char* path);

    void SetCommandLine(int argc, char** argv);
    // Hands every word after the program name to the parser, the last one marked.
    void ParseCommandLine(CCommandLineInfo& info) const;
    BOOL ProcessShellCommand(CCommandLineInfo& info);
    void AddDocTemplate(CMultiDocTemplate* docTemplate) { m_docTemplates.push_back(docTemplate); }
    void LoadStdProfileSettings(UINT maxRecentFiles);
    // The framework's handling: the name goes to the top of the recent-file list, an equal entry leaves it.
    virtual void AddToRecentFileList(const char* name);

    UINT GetProfileInt(const char* section, const char* entry, int defaultValue) const;
    BOOL WriteProfileInt(const char* section, const char* entry, int value);
    std::string GetProfileString(const char* section, const char* entry,
                                 const char* defaultValue = nullptr) const;
    BOOL WriteProfileString(const char* section, const char* entry, const char* value);

    // Cleared by itself when the window is deleted: an end that comes late finds no window, not a freed one.
    QPointer<QWidget> m_pMainWnd;
    int m_nCmdShow = SW_SHOWNORMAL;
    std::string m_pszProfileName;
    std::unique_ptr<CRecentFileList> m_pRecentFileList;

  protected:
    std::vector<std::string> m_args;
    std::vector<CMultiDocTemplate*> m_docTemplates;
};

// Whether a command-line word is a switch. On this system a document path starts with "/" too, so a word
// that names an existing file, or has another "/" after the first, is a path.
bool IsCommandLineSwitch(const std::string& word);
