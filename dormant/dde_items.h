// The data side of the DDE server classes: reference-counted objects, string handles, and the items a
// topic offers (plain text items and the system items that list topics, items and formats).
#pragma once

#include "ddeml.h"
#include "object.h"

#include <algorithm>
#include <string>
#include <vector>

class CDDEServer;
class CDDETopic;

class CDDECountedObject : public CObject {
    DECLARE_DYNCREATE(CDDECountedObject)
  public:
    ~CDDECountedObject() override = default;
    int IncRef() { return ++m_iRefCount; }
    // Deletes the object when the count drops from 1 to 0; the caller touches it no more then.
    int DecRef();
    int GetRefCount() const { return m_iRefCount; }

  private:
    int m_iRefCount = 0;
};

// A string handle of a server's DDE instance, freed with the object.
class CHSZ : public CObject {
    DECLARE_DYNCREATE(CHSZ)
  public:
    CHSZ() = default;
    CHSZ(CDDEServer* server, const char* text);
    ~CHSZ() override;
    CHSZ(const CHSZ&) = delete;
    CHSZ& operator=(const CHSZ&) = delete;
    // Replaces the handle with one for the text in the server's instance.
    void Create(CDDEServer* server, const char* text);
    // Frees the handle now (the server does so before its instance ends).
    void Free();
    operator HSZ() const { return m_hsz; }

    HSZ m_hsz = nullptr;
    DWORD m_dwDDEInstance = 0;
};

// A list of objects the list does not own; an object is in it at most once.
template <class T> class CDDEObList : public CObject {
  public:
    CDDEObList() { m_list.reserve(10); }
    bool Contains(const T* p) const { return std::find(m_list.begin(), m_list.end(), p) != m_list.end(); }
    void AddTail(T* p) { m_list.push_back(p); }
    bool Remove(const T* p) {
        auto it = std::find(m_list.begin(), m_list.end(), p);
        if (it == m_list.end()) return false;
        m_list.erase(it);
        return true;
    }
    size_t GetCount() const { return m_list.size(); }
    bool IsEmpty() const { return m_list.empty(); }
    T* GetHead() const { return m_list.empty() ? nullptr : m_list.front(); }
    typename std::vector<T*>::const_iterator begin() const { return m_list.begin(); }
    typename std::vector<T*>::const_iterator end() const { return m_list.end(); }

    std::vector<T*> m_list;
};

class CDDEItem : public CObject {
    DECLARE_DYNCREATE(CDDEItem)
  public:
    ~CDDEItem() override;
    void Create(const char* name) { m_strName = name ? name : ""; }

    // The item's data in a format: a pointer the item keeps valid until its next change, and its size.
    virtual BOOL Request(UINT format, void** data, DWORD* size);
    virtual BOOL Poke(UINT format, void* data, DWORD size);
    virtual BOOL IsSupportedFormat(WORD format);
    // The zero-terminated list of formats the item offers (null: none).
    virtual const WORD* GetFormatList();
    virtual BOOL CanAdvise(UINT format);

    // Tells the item's topic (and through it the server's advise loops) that the data changed.
    void NotifyChange();

    std::string m_strName;
    CDDETopic* m_pTopic = nullptr;
};

class CDDEItemList : public CDDEObList<CDDEItem> {};

class CDDEStringItem : public CDDEItem {
    DECLARE_DYNCREATE(CDDEStringItem)
  public:
    BOOL Request(UINT format, void** data, DWORD* size) override;
    BOOL Poke(UINT format, void* data, DWORD size) override;
    const WORD* GetFormatList() override;
    virtual void OnPoked() {}
    virtual void SetData(const char* text);
    virtual const char* GetData() { return m_strData.c_str(); }

    std::string m_strData;
};

class CDDESystemItem : public CDDEItem {
    DECLARE_DYNCREATE(CDDESystemItem)
  public:
    const WORD* GetFormatList() override;

  protected:
    // Keeps the answer until the next request and hands it out with its terminator.
    BOOL Answer(UINT format, std::string text, void** data, DWORD* size);
    std::string m_strAnswer;
};

class CDDESystemItem_TopicList : public CDDESystemItem {
    DECLARE_DYNCREATE(CDDESystemItem_TopicList)
  public:
    BOOL Request(UINT format, void** data, DWORD* size) override;
};

class CDDESystemItem_ItemList : public CDDESystemItem {
    DECLARE_DYNCREATE(CDDESystemItem_ItemList)
  public:
    BOOL Request(UINT format, void** data, DWORD* size) override;
};

class CDDESystemItem_FormatList : public CDDESystemItem {
    DECLARE_DYNCREATE(CDDESystemItem_FormatList)
  public:
    BOOL Request(UINT format, void** data, DWORD* size) override;
};

// The name of a clipboard format: the standard names of the predefined ones, the registered name of the
// others, empty for a format nobody registered.
std::string GetClipboardFormatText(UINT format);
