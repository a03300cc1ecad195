// The conversation side of the DDE server classes: topics holding items, client conversations with
// their transactions, and the server that holds topics, conversations, the system topic and its items.
// One server at a time is started and receives the DDE callbacks.
#pragma once

#include "dde_items.h"

#include <string>

class CDDETopic : public CObject {
    DECLARE_DYNCREATE(CDDETopic)
  public:
    ~CDDETopic() override;
    void Create(const char* name) { m_strName = name ? name : ""; }

    virtual BOOL Request(UINT format, const char* item, void** data, DWORD* size);
    virtual BOOL Poke(UINT format, const char* item, void* data, DWORD size);
    virtual BOOL Exec(void* data, DWORD size) { return FALSE; }
    virtual CDDEItem* FindItem(const char* name);
    virtual BOOL CanAdvise(UINT format, const char* item);

    // Adds the item once and makes this its topic.
    BOOL AddItem(CDDEItem* item);
    // Takes the item out of the list (its topic is forgotten when it was this one).
    void RemoveItem(CDDEItem* item);
    void NotifyChange(CDDEItem* item);

    std::string m_strName;
    CDDEServer* m_pServer = nullptr;
    CDDEItemList m_ItemList;
};

class CDDETopicList : public CDDEObList<CDDETopic> {};

class CDDEServerSystemTopic : public CDDETopic {
    DECLARE_DYNCREATE(CDDEServerSystemTopic)
  public:
    BOOL Request(UINT format, const char* item, void** data, DWORD* size) override;
};

// A conversation with another server, shared by reference count: the server's list holds one reference
// while the conversation is open.
class CDDEConv : public CDDECountedObject {
    DECLARE_DYNCREATE(CDDEConv)
  public:
    CDDEConv() = default;
    explicit CDDEConv(CDDEServer* server) : m_pServer(server) {}
    // A conversation another program opened with the server.
    CDDEConv(CDDEServer* server, HCONV conv) : m_pServer(server), m_hConv(conv) {}
    ~CDDEConv() override;

    virtual BOOL ConnectTo(const char* service, const char* topic);
    // Ends the conversation. The server's release may delete this object: touch it no more on TRUE
    // unless you hold a reference of your own.
    virtual BOOL Terminate();
    virtual BOOL AdviseData(UINT format, const char* topic, const char* item, void* data, DWORD size);
    // On TRUE *data is a new buffer (delete[] it) with a copy of the item's text and *size its length.
    virtual BOOL Request(const char* item, void** data, DWORD* size);
    virtual BOOL Advise(const char* item);
    // 0 on success, else the DDE error.
    virtual UINT Exec(const char* command);
    virtual BOOL Poke(UINT format, const char* item, void* data, DWORD size);

    CDDEServer* m_pServer = nullptr;
    HCONV m_hConv = nullptr;
};

class CDDEConvList : public CDDEObList<CDDEConv> {};

class CDDEServer : public CObject {
    DECLARE_DYNCREATE(CDDEServer)
  public:
    CDDEServer();
    ~CDDEServer() override;
    CDDEServer(const CDDEServer&) = delete;
    CDDEServer& operator=(const CDDEServer&) = delete;

    // Starts the server: a DDE instance whose callback dispatches to this server, the service name
    // registered (null: the application's name). FALSE when it is started already, another server is
    // started, the instance cannot be made or OnStart refuses.
    BOOL Create(const char* service = nullptr);
    void Shutdown();

    virtual BOOL OnStart() { return TRUE; }
    virtual UINT GetLastError();
    virtual HDDEDATA CustomCallback(UINT type, UINT format, HCONV conv, HSZ hsz1, HSZ hsz2, HDDEDATA data,
                                    ULONG_PTR data1, ULONG_PTR data2) {
        return nullptr;
    }
    virtual BOOL Request(UINT format, const char* topic, const char* item, void** data, DWORD* size);
    virtual BOOL Poke(UINT format, const char* topic, const char* item, void* data, DWORD size);
    virtual BOOL AdviseData(UINT format, HCONV conv, const char* topic, const char* item, void* data,
                            DWORD size);
    virtual BOOL Exec(const char* topic, void* data, DWORD size);
    // Reports what the server does; the text is a format with its values.
    virtual void Status(const char* format, ...) {}
    virtual BOOL AddTopic(CDDETopic* topic);
    virtual BOOL CanAdvise(UINT format, const char* topic, const char* item);

    CDDETopic* FindTopic(const char* name);
    CDDEConv* FindConversation(HCONV conv);
    void AddConversation(CDDEConv* conv);
    BOOL RemoveConversation(HCONV conv);
    // Takes the topic out of the list (a topic going away does this itself).
    void RemoveTopic(CDDETopic* topic);
    void PostAdvise(CDDETopic* topic, CDDEItem* item);

    DWORD m_dwDDEInstance = 0;
    CDDETopicList m_TopicList;
    int m_bInitialized = 0;
    std::string m_strServiceName;
    CHSZ m_hszServiceName;
    CDDEConvList m_ConvList;
    CDDEServerSystemTopic m_SystemTopic;
    CDDESystemItem_TopicList m_SystemItemTopics;
    CDDESystemItem_ItemList m_SystemItemSysItems;
    CDDESystemItem_ItemList m_SystemItemItems;
    CDDESystemItem_FormatList m_SystemItemFormats;

  private:
    // The DDE callback's work for this server.
    HDDEDATA Dispatch(UINT type, UINT format, HCONV conv, HSZ hsz1, HSZ hsz2, HDDEDATA data, ULONG_PTR data1,
                      ULONG_PTR data2);
    std::string Text(HSZ hsz) const;
    friend HDDEDATA DdeServerCallback(UINT, UINT, HCONV, HSZ, HSZ, HDDEDATA, ULONG_PTR, ULONG_PTR);
};

// The server the DDE callback talks to while one is started (null otherwise).
CDDEServer* StartedDdeServer();
