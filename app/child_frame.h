// One session window: the MDI child frame, the session document (which keeps only its path name, the
// session text, and its title) and the session view inside. The session document template opens them
// together and sends the view its initial update.
#pragma once

#include "session_request.h"

#include <QMdiSubWindow>

#include <string>

class CChildFrame;
class CVardaView;
class QMdiArea;

class CVardaDoc {
  public:
    explicit CVardaDoc(CChildFrame* frame) : m_frame(frame) {}

    void Serialize() {}
    BOOL OnNewDocument() { return TRUE; }
    BOOL OnOpenDocument(const char*) { return TRUE; }
    BOOL OnSaveDocument(const char*) { return TRUE; }
    void OnCloseDocument();

    // Stores the name as passed (no full path is made of it) and makes it the title too.
    void SetPathName(const char* name, BOOL addToMRU = TRUE);
    const std::string& GetPathName() const { return m_strPathName; }
    void SetTitle(const std::string& title);
    const std::string& GetTitle() const { return m_strTitle; }
    void SetModifiedFlag(BOOL modified = TRUE) { m_modified = modified; }
    BOOL IsModified() const { return m_modified; }

  private:
    CChildFrame* m_frame;
    std::string m_strPathName;
    std::string m_strTitle;
    BOOL m_modified = FALSE;
};

class CChildFrame : public QMdiSubWindow {
    Q_OBJECT
  public:
    CChildFrame();
    ~CChildFrame() override;

    BOOL PreCreateWindow() { return TRUE; }
    CVardaDoc* GetActiveDocument() { return &m_document; }
    CVardaView* View() const { return m_view; }
    void SetView(CVardaView* view);
    // The framework's title update: the caption becomes the document's title.
    void OnUpdateFrameTitle();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    CVardaDoc m_document;
    CVardaView* m_view = nullptr;
    QMetaObject::Connection m_activation;
};

// Opens a session window in the area for a path (null: none), as the document template does: frame,
// document and view, the path handed to the document, then the view's initial update. Returns the frame,
// or null when the window closed itself at once.
CChildFrame* OpenSessionWindow(QMdiArea* area, const char* path);
// Makes the session document template open its windows in the main frame's area.
void InstallSessionTemplate();
