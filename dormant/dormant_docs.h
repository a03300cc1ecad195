// Two document classes that no document template names: they hold no data and save nothing.
#pragma once

#include "object.h"
#include "wintypes.h"

#include <string>

// The framework's document, as far as these documents use it: a path name and title, the modified flag,
// and the new, open and save steps.
class CDocument : public CObject {
  public:
    ~CDocument() override = default;
    virtual BOOL OnNewDocument();
    virtual BOOL OnOpenDocument(const char* path) { return TRUE; }
    virtual void DeleteContents() {}
    virtual BOOL DoFileSave() { return TRUE; }
    // The title becomes the name's last part; with addToMRU the name heads the recent-file list.
    virtual void SetPathName(const char* path, BOOL addToMRU = TRUE);
    const std::string& GetPathName() const { return m_strPathName; }
    const std::string& GetTitle() const { return m_strTitle; }
    void SetTitle(const std::string& title) { m_strTitle = title; }
    void SetModifiedFlag(BOOL modified = TRUE) { m_bModified = modified; }
    BOOL IsModified() const { return m_bModified; }

  protected:
    std::string m_strPathName;
    std::string m_strTitle;
    BOOL m_bModified = FALSE;
};

class CQVBrowserDoc : public CDocument {
    DECLARE_DYNCREATE(CQVBrowserDoc)
  public:
    void Serialize() override {}
    BOOL OnNewDocument() override;
    BOOL OnOpenDocument(const char* path) override { return TRUE; }
    BOOL DoFileSave() override;
};

class CSeeTxtDoc : public CDocument {
    DECLARE_DYNCREATE(CSeeTxtDoc)
  public:
    void Serialize() override {}
    BOOL OnNewDocument() override;
    BOOL OnOpenDocument(const char* path) override { return TRUE; }
    BOOL DoFileSave() override;
};
