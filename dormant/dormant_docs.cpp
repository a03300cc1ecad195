/*
 * Gives the base document its new-document and path steps, and two documents that store nothing: a
 * new one clears its contents, path and modified flag, and saving only sets a fixed path name,
 * which becomes the title and enters the recent-file list.
 */
#include "dormant_docs.h"

#include "vardaapp.h"

IMPLEMENT_DYNCREATE(CQVBrowserDoc, CObject)
IMPLEMENT_DYNCREATE(CSeeTxtDoc, CObject)

BOOL CDocument::OnNewDocument() {
    DeleteContents();
    m_strPathName.clear();
    SetModifiedFlag(FALSE);
    return TRUE;
}

void CDocument::SetPathName(const char* path, BOOL addToMRU) {
    m_strPathName = path ? path : "";
    // Either separator counts, so "dir\file.txt" gets the title "file.txt".
    const size_t slash = m_strPathName.find_last_of("/\\");
    SetTitle(slash == std::string::npos ? m_strPathName : m_strPathName.substr(slash + 1));
    if (addToMRU) theApp.AddToRecentFileList(m_strPathName.c_str());
}

BOOL CQVBrowserDoc::OnNewDocument() {
    return CDocument::OnNewDocument();
}

BOOL CQVBrowserDoc::DoFileSave() {
    SetPathName("Zadirudaz", TRUE);
    return TRUE;
}

BOOL CSeeTxtDoc::OnNewDocument() {
    return CDocument::OnNewDocument();
}

BOOL CSeeTxtDoc::DoFileSave() {
    SetPathName("Txt", TRUE);
    return TRUE;
}
