/*
 * Implements DDE topics, client conversations and a server on the Windows DDEML API. Create starts
 * one DDE instance, whose callback reaches the single started server through a file-level pointer.
 * Dispatch sorts each transaction by type, finds the topic by name (ignoring case) and passes the
 * work to the topic's items. Conversations are reference counted: the server's list holds one
 * reference each, taken when a conversation opens and released when either end closes it or the
 * server shuts down. Every topic added also receives the shared TopicItemList and Formats system
 * items.
 */
#include "dde_server.h"

#include "ascii_case.h"

#include <cerrno>
#include <cstring>
#include <memory>

IMPLEMENT_DYNCREATE(CDDETopic, CObject)
IMPLEMENT_DYNCREATE(CDDEServerSystemTopic, CDDETopic)
IMPLEMENT_DYNCREATE(CDDEConv, CDDECountedObject)
IMPLEMENT_DYNCREATE(CDDEServer, CObject)

namespace {
// Timeout in milliseconds for each synchronous client transaction this file makes.
constexpr DWORD kTransactionTimeoutMs = 5000;
// The DDEML callback has no pointer to a server, so it finds one here; Create sets it and Shutdown
// clears it, so only one server can be started at a time.
CDDEServer* g_pCallbackTarget = nullptr;

// DDEML replies such as accepting a connection or DDE_FACK are flag values returned in the handle
// type.
HDDEDATA Flags(UINT flags) {
    return reinterpret_cast<HDDEDATA>(static_cast<uintptr_t>(flags));
}
} // namespace

CDDEServer* StartedDdeServer() {
    return g_pCallbackTarget;
}

// ---- topics

CDDETopic::~CDDETopic() {
    // Items still pointing at this topic are detached so they keep no pointer to a destroyed
    // topic.
    for (CDDEItem* item : m_ItemList)
        if (item->m_pTopic == this) item->m_pTopic = nullptr;
    if (m_pServer) m_pServer->RemoveTopic(this);
}

BOOL CDDETopic::Request(UINT format, const char* item, void** data, DWORD* size) {
    CDDEItem* found = FindItem(item);
    if (!found) return FALSE;
    // The system items are shared by every topic: they answer for the topic asked.
    found->m_pTopic = this;
    return found->Request(format, data, size);
}

BOOL CDDETopic::Poke(UINT format, const char* item, void* data, DWORD size) {
    CDDEItem* found = FindItem(item);
    return found ? found->Poke(format, data, size) : FALSE;
}

CDDEItem* CDDETopic::FindItem(const char* name) {
    if (!name) return nullptr;
    for (CDDEItem* item : m_ItemList)
        if (SameTextIgnoringCase(item->m_strName, name)) return item;
    return nullptr;
}

BOOL CDDETopic::CanAdvise(UINT format, const char* item) {
    CDDEItem* found = FindItem(item);
    return found ? found->CanAdvise(format) : FALSE;
}

BOOL CDDETopic::AddItem(CDDEItem* item) {
    if (!item) return FALSE;
    // Adding the same item twice keeps one entry, but the item's topic still moves to this one.
    if (!m_ItemList.Contains(item)) m_ItemList.AddTail(item);
    item->m_pTopic = this;
    return TRUE;
}

void CDDETopic::RemoveItem(CDDEItem* item) {
    m_ItemList.Remove(item);
    if (item->m_pTopic == this) item->m_pTopic = nullptr;
}

void CDDETopic::NotifyChange(CDDEItem* item) {
    if (m_pServer) m_pServer->PostAdvise(this, item);
}

BOOL CDDEServerSystemTopic::Request(UINT format, const char* item, void** data, DWORD* size) {
    if (m_pServer) m_pServer->Status("System topic request: %s", item ? item : "");
    return CDDETopic::Request(format, item, data, size);
}

// ---- conversations

CDDEConv::~CDDEConv() {
    // Only the last release gets here, so the server's list no longer counts this conversation; it is
    // still taken out in case someone deleted it outright.
    HCONV conv = m_hConv;
    // The handle is cleared before disconnecting, so a disconnect callback arriving meanwhile
    // cannot match this object through FindConversation.
    m_hConv = nullptr;
    if (conv) DdeDisconnect(conv);
    if (m_pServer) m_pServer->m_ConvList.Remove(this);
}

BOOL CDDEConv::ConnectTo(const char* service, const char* topic) {
    // Refuses when there is no server or when this object is already connected.
    if (!m_pServer || m_hConv) return FALSE;
    CHSZ hszService(m_pServer, service);
    CHSZ hszTopic(m_pServer, topic);
    HCONV conv = DdeConnect(m_pServer->m_dwDDEInstance, hszService, hszTopic, nullptr);
    if (!conv) {
        m_pServer->Status("Failed to connect to %s|%s. Error %u", service ? service : "", topic ? topic : "",
                          m_pServer->GetLastError());
        return FALSE;
    }
    m_hConv = conv;
    // The server's list takes its reference only after the connection exists.
    m_pServer->AddConversation(this);
    return TRUE;
}

BOOL CDDEConv::Terminate() {
    if (!m_hConv) return FALSE;
    // Held across the server's release, which may be the last one: the handle is cleared while this
    // object surely lives, and the final release below is the last thing that touches it.
    IncRef();
    HCONV conv = m_hConv;
    DdeDisconnect(conv);
    if (m_pServer) m_pServer->RemoveConversation(conv);
    // Cleared only after RemoveConversation, which finds the conversation by this handle.
    m_hConv = nullptr;
    DecRef();
    return TRUE;
}

// Refuses all advise data, so Dispatch answers DDE_FNOTPROCESSED unless a subclass overrides this.
BOOL CDDEConv::AdviseData(UINT, const char*, const char*, void*, DWORD) {
    return FALSE;
}

BOOL CDDEConv::Request(const char* item, void** data, DWORD* size) {
    *data = nullptr;
    *size = 0;
    // The outputs are cleared first, so every failure leaves null and 0.
    if (!m_pServer || !m_hConv) return FALSE;
    CHSZ hszItem(m_pServer, item);
    HDDEDATA answer = DdeClientTransaction(nullptr, 0, m_hConv, hszItem, CF_TEXT, XTYP_REQUEST,
                                           kTransactionTimeoutMs, nullptr);
    if (!answer) return FALSE;
    DWORD length = 0;
    BYTE* bytes = DdeAccessData(answer, &length);
    if (!bytes) {
        DdeFreeDataHandle(answer);
        return FALSE;
    }
    // One byte more than the peer sent, always zero, so the copy reads as text even when the peer left
    // out the terminator.
    auto* copy = new BYTE[length + 1];
    if (length) std::memcpy(copy, bytes, length);
    copy[length] = 0;
    DdeUnaccessData(answer);
    DdeFreeDataHandle(answer);
    *data = copy;
    *size = length;
    return TRUE;
}

BOOL CDDEConv::Advise(const char* item) {
    if (!m_pServer || !m_hConv) return FALSE;
    CHSZ hszItem(m_pServer, item);
    // Asks the peer for an advise link on the item; TRUE only when the transaction returned a
    // non-null result.
    return DdeClientTransaction(nullptr, 0, m_hConv, hszItem, CF_TEXT, XTYP_ADVSTART, kTransactionTimeoutMs,
                                nullptr) != nullptr;
}

UINT CDDEConv::Exec(const char* command) {
    if (!m_pServer || !m_hConv) return DMLERR_NO_CONV_ESTABLISHED;
    const char* text = command ? command : "";
    // The length counts the terminator: "abc" sends 4 bytes, and a null command sends one zero
    // byte.
    HDDEDATA done = DdeClientTransaction(reinterpret_cast<BYTE*>(const_cast<char*>(text)),
                                         static_cast<DWORD>(strlen(text) + 1), m_hConv, nullptr, CF_TEXT,
                                         XTYP_EXECUTE, kTransactionTimeoutMs, nullptr);
    return done ? 0 : m_pServer->GetLastError();
}

BOOL CDDEConv::Poke(UINT format, const char* item, void* data, DWORD size) {
    if (!m_pServer || !m_hConv) return FALSE;
    CHSZ hszItem(m_pServer, item);
    // Null data sends zero bytes whatever size says.
    return DdeClientTransaction(static_cast<BYTE*>(data), data ? size : 0, m_hConv, hszItem, format,
                                XTYP_POKE, kTransactionTimeoutMs, nullptr) != nullptr;
}

// ---- the server

HDDEDATA DdeServerCallback(UINT type, UINT format, HCONV conv, HSZ hsz1, HSZ hsz2, HDDEDATA data,
                           ULONG_PTR data1, ULONG_PTR data2) {
    CDDEServer* server = g_pCallbackTarget;
    // Transactions arriving while no server is started get a null answer.
    return server ? server->Dispatch(type, format, conv, hsz1, hsz2, data, data1, data2) : nullptr;
}

// The default service name is the program's short invocation name.
CDDEServer::CDDEServer() : m_strServiceName(program_invocation_short_name) {
    // The standard system topic and items, so that other programs can ask what the server offers.
    m_SystemTopic.Create("System");
    m_SystemItemTopics.Create("Topics");
    m_SystemItemSysItems.Create("SysItems");
    m_SystemItemItems.Create("TopicItemList");
    m_SystemItemFormats.Create("Formats");
    // AddTopic also gives System the TopicItemList and Formats items, so it ends up holding all
    // four system items.
    AddTopic(&m_SystemTopic);
    m_SystemTopic.AddItem(&m_SystemItemTopics);
    m_SystemTopic.AddItem(&m_SystemItemSysItems);
}

CDDEServer::~CDDEServer() {
    Shutdown();
    // Topics that outlive the server keep neither it nor its shared items.
    CDDEItem* shared[] = {&m_SystemItemTopics, &m_SystemItemSysItems, &m_SystemItemItems,
                          &m_SystemItemFormats};
    // The list is copied and emptied first, so nothing below works on a list that changes under
    // it.
    std::vector<CDDETopic*> topics = m_TopicList.m_list;
    m_TopicList.m_list.clear();
    for (CDDETopic* topic : topics) {
        for (CDDEItem* item : shared)
            topic->RemoveItem(item);
        // With the server pointer cleared, a topic destroyed later does not call RemoveTopic on
        // this destroyed server.
        topic->m_pServer = nullptr;
    }
    // References still held by an unstarted server's list.
    std::vector<CDDEConv*> convs = m_ConvList.m_list;
    m_ConvList.m_list.clear();
    for (CDDEConv* conv : convs) {
        // Cleared before the release, so a conversation deleted here does not reach back into this
        // server's list.
        conv->m_pServer = nullptr;
        conv->DecRef();
    }
}

BOOL CDDEServer::Create(const char* service) {
    // Refuses a second start of this server, and a start while any other server holds the
    // callback.
    if (m_bInitialized || g_pCallbackTarget) return FALSE;
    if (service) m_strServiceName = service;
    DWORD instance = 0;
    if (DdeInitializeA(&instance, DdeServerCallback, APPCLASS_STANDARD, 0) != DMLERR_NO_ERROR) return FALSE;
    m_dwDDEInstance = instance;
    m_bInitialized = 1;
    // Set before the name is registered, so callbacks from that point on reach this server.
    g_pCallbackTarget = this;
    m_hszServiceName.Create(this, m_strServiceName.c_str());
    if (!DdeNameService(m_dwDDEInstance, m_hszServiceName, nullptr, DNS_REGISTER) || !OnStart()) {
        // m_bInitialized is already set, so Shutdown undoes the instance and clears the callback
        // target.
        Shutdown();
        return FALSE;
    }
    return TRUE;
}

void CDDEServer::Shutdown() {
    if (!m_bInitialized) return;
    // Ending one conversation can end others (a conversation with ourselves ends at both ends) and each
    // end releases the list's reference, so every open one is held here until all have ended.
    std::vector<CDDEConv*> open = m_ConvList.m_list;
    for (CDDEConv* conv : open)
        conv->IncRef();
    for (CDDEConv* conv : open) {
        conv->Terminate();
        // Terminate does nothing for a conversation without a handle; if it is still listed, its
        // list reference is released here.
        if (m_ConvList.Remove(conv)) conv->DecRef(); // one without a conversation handle
    }
    for (CDDEConv* conv : open)
        conv->DecRef();
    DdeNameService(m_dwDDEInstance, m_hszServiceName, nullptr, DNS_UNREGISTER);
    m_hszServiceName.Free();
    DdeUninitialize(m_dwDDEInstance);
    m_dwDDEInstance = 0;
    m_bInitialized = 0;
    // Cleared only when this server is the target, so shutting down one server never detaches
    // another.
    if (g_pCallbackTarget == this) g_pCallbackTarget = nullptr;
}

UINT CDDEServer::GetLastError() {
    return DdeGetLastError(m_dwDDEInstance);
}

BOOL CDDEServer::Request(UINT format, const char* topic, const char* item, void** data, DWORD* size) {
    CDDETopic* found = FindTopic(topic);
    return found ? found->Request(format, item, data, size) : FALSE;
}

BOOL CDDEServer::Poke(UINT format, const char* topic, const char* item, void* data, DWORD size) {
    CDDETopic* found = FindTopic(topic);
    return found ? found->Poke(format, item, data, size) : FALSE;
}

BOOL CDDEServer::AdviseData(UINT format, HCONV conv, const char* topic, const char* item, void* data,
                            DWORD size) {
    CDDEConv* found = FindConversation(conv);
    return found ? found->AdviseData(format, topic, item, data, size) : FALSE;
}

BOOL CDDEServer::Exec(const char* topic, void* data, DWORD size) {
    CDDETopic* found = FindTopic(topic);
    return found ? found->Exec(data, size) : FALSE;
}

BOOL CDDEServer::AddTopic(CDDETopic* topic) {
    if (!topic) return FALSE;
    // A topic already listed is accepted again without change.
    if (m_TopicList.Contains(topic)) return TRUE;
    m_TopicList.AddTail(topic);
    topic->m_pServer = this;
    // Each topic shares these two items, and AddItem points them at the latest topic;
    // CDDETopic::Request points them back at the topic asked.
    topic->AddItem(&m_SystemItemItems);
    topic->AddItem(&m_SystemItemFormats);
    return TRUE;
}

BOOL CDDEServer::CanAdvise(UINT format, const char* topic, const char* item) {
    CDDETopic* found = FindTopic(topic);
    return found ? found->CanAdvise(format, item) : FALSE;
}

CDDETopic* CDDEServer::FindTopic(const char* name) {
    if (!name) return nullptr;
    for (CDDETopic* topic : m_TopicList)
        if (SameTextIgnoringCase(topic->m_strName, name)) return topic;
    return nullptr;
}

CDDEConv* CDDEServer::FindConversation(HCONV conv) {
    // A null handle matches nothing, so conversations whose handle was cleared are never found.
    if (!conv) return nullptr;
    for (CDDEConv* c : m_ConvList)
        if (c->m_hConv == conv) return c;
    return nullptr;
}

void CDDEServer::AddConversation(CDDEConv* conv) {
    // Duplicates are ignored, so the list holds at most one reference per conversation.
    if (!conv || m_ConvList.Contains(conv)) return;
    conv->IncRef();
    m_ConvList.AddTail(conv);
}

BOOL CDDEServer::RemoveConversation(HCONV conv) {
    CDDEConv* found = FindConversation(conv);
    if (!found) return FALSE;
    m_ConvList.Remove(found);
    found->DecRef(); // may delete it
    return TRUE;
}

void CDDEServer::RemoveTopic(CDDETopic* topic) {
    if (m_TopicList.Remove(topic) && topic->m_pServer == this) topic->m_pServer = nullptr;
}

void CDDEServer::PostAdvise(CDDETopic* topic, CDDEItem* item) {
    if (!topic || !item) return;
    CHSZ hszTopic(this, topic->m_strName.c_str());
    CHSZ hszItem(this, item->m_strName.c_str());
    // DDEML turns this into XTYP_ADVREQ transactions for each advise link on the topic and item,
    // which Dispatch answers through Request.
    DdePostAdvise(m_dwDDEInstance, hszTopic, hszItem);
}

std::string CDDEServer::Text(HSZ hsz) const {
    // The first call returns the length without the terminator; for "System" that is 6, so the
    // second call gets room for 7, the string's 6 characters plus the terminator std::string
    // keeps.
    DWORD length = DdeQueryStringA(m_dwDDEInstance, hsz, nullptr, 0, CP_WINANSI);
    std::string text(length, '\0');
    if (length) DdeQueryStringA(m_dwDDEInstance, hsz, text.data(), length + 1, CP_WINANSI);
    return text;
}

HDDEDATA CDDEServer::Dispatch(UINT type, UINT format, HCONV conv, HSZ hsz1, HSZ hsz2, HDDEDATA data,
                              ULONG_PTR data1, ULONG_PTR data2) {
    switch (type) {
    case XTYP_CONNECT:
        // hsz1 is the topic and hsz2 the service: a connection is accepted only for this service
        // and a topic it holds.
        return DdeCmpStringHandles(hsz2, m_hszServiceName) == 0 && FindTopic(Text(hsz1).c_str()) ? Flags(TRUE)
                                                                                                 : nullptr;
    case XTYP_CONNECT_CONFIRM:
        // The new conversation's only reference is the one the list takes.
        if (!FindConversation(conv)) AddConversation(new CDDEConv(this, conv));
        return nullptr;
    case XTYP_DISCONNECT:
        if (CDDEConv* found = FindConversation(conv)) {
            // The partner ended it: the handle is dead, so the release must not disconnect it again.
            found->m_hConv = nullptr;
            m_ConvList.Remove(found);
            found->DecRef();
        }
        return nullptr;
    case XTYP_REQUEST:
    // hsz1 names the topic and hsz2 the item; the answer becomes a data handle tagged with the
    // item and format asked for.
    case XTYP_ADVREQ: {
        void* answer = nullptr;
        DWORD size = 0;
        if (!Request(format, Text(hsz1).c_str(), Text(hsz2).c_str(), &answer, &size) || !answer)
            return nullptr;
        return DdeCreateDataHandle(m_dwDDEInstance, static_cast<const BYTE*>(answer), size, 0, hsz2, format,
                                   0);
    }
    case XTYP_POKE:
    case XTYP_EXECUTE:
    case XTYP_ADVDATA: {
        DWORD size = 0;
        BYTE* bytes = DdeAccessData(data, &size);
        // Data that cannot be read is refused without calling any handler.
        if (!bytes) return Flags(DDE_FNOTPROCESSED);
        std::string topic = Text(hsz1);
        // Execute names no item, so the item text is fetched only for poke and advise data.
        BOOL done = type == XTYP_POKE ? Poke(format, topic.c_str(), Text(hsz2).c_str(), bytes, size)
                    : type == XTYP_EXECUTE
                        ? Exec(topic.c_str(), bytes, size)
                        : AdviseData(format, conv, topic.c_str(), Text(hsz2).c_str(), bytes, size);
        DdeUnaccessData(data);
        return Flags(done ? DDE_FACK : DDE_FNOTPROCESSED);
    }
    case XTYP_ADVSTART:
        // An advise link starts only when the topic's item can advise in the asked format.
        return CanAdvise(format, Text(hsz1).c_str(), Text(hsz2).c_str()) ? Flags(TRUE) : nullptr;
    case XTYP_ADVSTOP: return nullptr;
    // Every other transaction type is left to CustomCallback.
    default: return CustomCallback(type, format, conv, hsz1, hsz2, data, data1, data2);
    }
}
