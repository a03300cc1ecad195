/*
 * Registers the DDE classes for dynamic creation and implements their data side. Counted objects
 * delete themselves when the count falls to zero. String handles remember the DDE instance that
 * made them. Items answer Request with a pointer into a string they keep, which stays valid until
 * their next change. The system items build tab-separated lists of topic names, item names or
 * format names on each request.
 */
#include "dde_items.h"

#include "dde_server.h"

#include <cstring>

IMPLEMENT_DYNCREATE(CDDECountedObject, CObject)
IMPLEMENT_DYNCREATE(CHSZ, CObject)
IMPLEMENT_DYNCREATE(CDDEItem, CObject)
IMPLEMENT_DYNCREATE(CDDEStringItem, CDDEItem)
IMPLEMENT_DYNCREATE(CDDESystemItem, CDDEItem)
IMPLEMENT_DYNCREATE(CDDESystemItem_TopicList, CDDESystemItem)
IMPLEMENT_DYNCREATE(CDDESystemItem_ItemList, CDDESystemItem)
IMPLEMENT_DYNCREATE(CDDESystemItem_FormatList, CDDESystemItem)

namespace {
const WORD kTextOnly[] = {CF_TEXT, 0};
constexpr char kSeparator = '\t';
} // namespace

int CDDECountedObject::DecRef() {
    if (m_iRefCount <= 0) return m_iRefCount; // nothing left to release: never deleted twice
    int count = --m_iRefCount;
    // The object deletes itself, so the returned count is a copy taken before deletion.
    if (count == 0) delete this;
    return count;
}

CHSZ::CHSZ(CDDEServer* server, const char* text) {
    Create(server, text);
}

CHSZ::~CHSZ() {
    Free();
}

// The old handle is freed first, so calling Create again on the same object replaces its handle; a
// null server uses instance 0 and a null text becomes empty.
void CHSZ::Create(CDDEServer* server, const char* text) {
    Free();
    m_dwDDEInstance = server ? server->m_dwDDEInstance : 0;
    m_hsz = DdeCreateStringHandleA(m_dwDDEInstance, text ? text : "", CP_WINANSI);
}

void CHSZ::Free() {
    // The handle is freed with the instance it was created in, which is why that instance is
    // stored beside it.
    if (m_hsz) DdeFreeStringHandle(m_dwDDEInstance, m_hsz);
    m_hsz = nullptr;
}

CDDEItem::~CDDEItem() {
    // An item being destroyed takes itself out of its topic's list.
    if (m_pTopic) m_pTopic->RemoveItem(this);
}

BOOL CDDEItem::Request(UINT, void**, DWORD*) {
    return FALSE;
}

BOOL CDDEItem::Poke(UINT, void*, DWORD) {
    return FALSE;
}

// The list ends at a zero entry, so format 0 never matches.
BOOL CDDEItem::IsSupportedFormat(WORD format) {
    const WORD* formats = GetFormatList();
    if (!formats) return FALSE;
    for (; *formats; ++formats)
        if (*formats == format) return TRUE;
    return FALSE;
}

const WORD* CDDEItem::GetFormatList() {
    return nullptr;
}

BOOL CDDEItem::CanAdvise(UINT format) {
    // The qualified call skips any override of IsSupportedFormat but still reaches the virtual
    // GetFormatList.
    return CDDEItem::IsSupportedFormat(static_cast<WORD>(format));
}

void CDDEItem::NotifyChange() {
    if (m_pTopic) m_pTopic->NotifyChange(this);
}

BOOL CDDEStringItem::Request(UINT format, void** data, DWORD* size) {
    // Any other format is not ours to answer: the caller reports "not processed".
    if (format > 0xFFFF || !IsSupportedFormat(static_cast<WORD>(format))) return FALSE;
    *data = const_cast<char*>(m_strData.c_str());
    *size = static_cast<DWORD>(m_strData.size() + 1);
    return TRUE;
}

BOOL CDDEStringItem::Poke(UINT format, void* data, DWORD size) {
    if (format > 0xFFFF || !IsSupportedFormat(static_cast<WORD>(format))) return FALSE;
    // The text ends at its terminator or at the end of the data, whichever comes first.
    const char* text = static_cast<const char*>(data);
    // For data "hi" followed by a zero and then more bytes, with a size of 5, the stored text is
    // "hi"; null data stores an empty string.
    m_strData.assign(text ? text : "", text ? strnlen(text, size) : 0);
    OnPoked();
    return TRUE;
}

const WORD* CDDEStringItem::GetFormatList() {
    return kTextOnly;
}

void CDDEStringItem::SetData(const char* text) {
    m_strData = text ? text : "";
    // SetData notifies the topic, while Poke calls OnPoked and sends no notification.
    NotifyChange();
}

const WORD* CDDESystemItem::GetFormatList() {
    return kTextOnly;
}

BOOL CDDESystemItem::Answer(UINT format, std::string text, void** data, DWORD* size) {
    if (format > 0xFFFF || !IsSupportedFormat(static_cast<WORD>(format))) return FALSE;
    // Keeping the answer in the member lets the returned pointer outlive this call; the next
    // Answer replaces it.
    m_strAnswer = std::move(text);
    *data = const_cast<char*>(m_strAnswer.c_str());
    *size = static_cast<DWORD>(m_strAnswer.size() + 1);
    return TRUE;
}

namespace {
void AppendName(std::string* list, const std::string& name) {
    // The tab goes only between names: "A" then "B" gives "A\tB".
    if (!list->empty()) *list += kSeparator;
    *list += name;
}
} // namespace

BOOL CDDESystemItem_TopicList::Request(UINT format, void** data, DWORD* size) {
    std::string names;
    if (m_pTopic && m_pTopic->m_pServer)
        for (const CDDETopic* topic : m_pTopic->m_pServer->m_TopicList)
            AppendName(&names, topic->m_strName);
    return Answer(format, std::move(names), data, size);
}

BOOL CDDESystemItem_ItemList::Request(UINT format, void** data, DWORD* size) {
    std::string names;
    if (m_pTopic)
        for (const CDDEItem* item : m_pTopic->m_ItemList)
            AppendName(&names, item->m_strName);
    return Answer(format, std::move(names), data, size);
}

BOOL CDDESystemItem_FormatList::Request(UINT format, void** data, DWORD* size) {
    // seen keeps each format name to one entry across all items, in the order formats are first
    // met.
    std::vector<WORD> seen;
    std::string names;
    if (m_pTopic)
        for (CDDEItem* item : m_pTopic->m_ItemList)
            if (const WORD* formats = item->GetFormatList())
                for (; *formats; ++formats)
                    if (std::find(seen.begin(), seen.end(), *formats) == seen.end()) {
                        seen.push_back(*formats);
                        AppendName(&names, GetClipboardFormatText(*formats));
                    }
    return Answer(format, std::move(names), data, size);
}

std::string GetClipboardFormatText(UINT format) {
    static const char* const kStandard[] = {"TEXT",    "BITMAP", "METAFILEPICT", "SYLK",    "DIF",  "TIFF",
                                            "OEMTEXT", "DIB",    "PALETTE",      "PENDATA", "RIFF", "WAVE"};
    // Formats 1 to 12 are named from this table.
    if (format >= 1 && format <= 12) return kStandard[format - 1];
    char name[257];
    // The call returns the number of characters copied, or 0 when the format has no registered
    // name, which gives the empty string.
    int n = GetClipboardFormatNameA(format, name, sizeof name);
    return n > 0 ? std::string(name, static_cast<size_t>(n)) : std::string();
}
