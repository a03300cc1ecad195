// The DDE server classes against the in-process DDE stand-in: a started server answering a plain DDE
// client, its conversations with a plain DDE peer server, the system items, and reference counts and
// shutdown with conversations still open (run under AddressSanitizer too).
#include "dde_server.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Copies exactly size bytes, embedded and trailing NULs included, so an expectation such as
// std::string("abc\0", 4) also checks the terminator that the DDE side sends.
std::string Bytes(const void* data, DWORD size) {
    return std::string(static_cast<const char*>(data), size);
}

// A conversation that counts its destructions and records advised data.
struct RecordingConv : CDDEConv {
    // The server is passed straight through; the counted-object test passes nullptr because it
    // never connects.
    explicit RecordingConv(CDDEServer* server) : CDDEConv(server) {}
    // One static counter shared by every instance, so each test resets it before comparing; a rise
    // of one shows the moment a reference release deleted the conversation.
    ~RecordingConv() override { ++destroyed; }
    // Receives advise data of an outgoing conversation and stores it as "topic|item|bytes", with
    // any CF_TEXT terminator kept in the bytes; returning TRUE acknowledges the data.
    BOOL AdviseData(UINT format, const char* topic, const char* item, void* data, DWORD size) override {
        advised.push_back(std::string(topic) + "|" + item + "|" + Bytes(data, size));
        return TRUE;
    }
    static int destroyed;
    std::vector<std::string> advised;
};
int RecordingConv::destroyed = 0;

// A server that keeps its status reports.
struct RecordingServer : CDDEServer {
    // Formats each status report into a 512-byte buffer; vsnprintf cuts a longer report to 511
    // characters plus the terminator instead of overflowing.
    void Status(const char* format, ...) override {
        char text[512];
        va_list args;
        va_start(args, format);
        vsnprintf(text, sizeof text, format, args);
        va_end(args);
        reports.push_back(text);
    }
    // Kept in arrival order; tests read front(), back() and size(), so every Status call counts.
    std::vector<std::string> reports;
};

// A peer program written straight against the DDE library: a server of service "Peer" with topic
// "Quotes" and item "Price", and a client of whatever it connects to.
struct Peer {
    // Zero until Start and again after Stop, which uses it to tell whether there is anything to
    // uninitialize.
    DWORD instance = 0;
    // The text that requests and advise requests for "Price" answer; a test changes it before
    // DdePostAdvise so the advise carries a new value.
    std::string price = "42";
    // Holds poke, exec, advdata and disconnect entries in the order the callback saw them; tests
    // compare the whole vector or count its "disconnect" entries.
    std::vector<std::string> seen; // what reached the callback
    // The callback receives no user pointer, so it reaches the peer through this static; only one
    // Peer can be started at a time.
    static Peer* current;

    static HDDEDATA Callback(UINT type, UINT format, HCONV conv, HSZ hsz1, HSZ hsz2, HDDEDATA data, ULONG_PTR,
                             ULONG_PTR) {
        Peer* peer = current;
        // Reads a string handle into a zeroed 256-byte buffer; a longer name comes back cut short.
        auto text = [&](HSZ hsz) {
            char buffer[256] = {};
            DdeQueryStringA(peer->instance, hsz, buffer, sizeof buffer, CP_WINANSI);
            return std::string(buffer);
        };
        auto bytes = [&]() {
            DWORD size = 0;
            BYTE* p = DdeAccessData(data, &size);
            return p ? Bytes(p, size) : std::string("<none>");
        };
        switch (type) {
        // Accepts a connection only to topic "Quotes" (hsz1); that is why ConnectTo("Peer",
        // "Nope") fails while ConnectTo("Peer", "Quotes") succeeds.
        case XTYP_CONNECT: return reinterpret_cast<HDDEDATA>(text(hsz1) == "Quotes" ? 1 : 0);
        // Requests and advise requests share one answer: only CF_TEXT for item "Price"; anything
        // else gets null, so Request("Volume") fails.
        case XTYP_REQUEST:
        case XTYP_ADVREQ:
            if (format != CF_TEXT || text(hsz2) != "Price") return nullptr;
            // The size includes the terminator: price "42" becomes 3 bytes, matching the
            // std::string("42\0", 3) that the tests expect.
            return DdeCreateDataHandle(peer->instance, reinterpret_cast<const BYTE*>(peer->price.c_str()),
                                       static_cast<DWORD>(peer->price.size() + 1), 0, hsz2, CF_TEXT, 0);
        // Pokes are acknowledged with DDE_FACK and recorded with their bytes, for example "poke
        // Price 43\0".
        case XTYP_POKE:
            peer->seen.push_back("poke " + text(hsz2) + " " + bytes());
            return reinterpret_cast<HDDEDATA>(DDE_FACK);
        case XTYP_EXECUTE:
            peer->seen.push_back("exec " + bytes());
            return reinterpret_cast<HDDEDATA>(DDE_FACK);
        // Starts an advise loop only for "Price", so conv->Advise("Volume") is refused.
        case XTYP_ADVSTART: return reinterpret_cast<HDDEDATA>(text(hsz2) == "Price" ? 1 : 0);
        // Data that the server's advise loop pushes to the peer while the peer is the client of
        // "Tov".
        case XTYP_ADVDATA:
            peer->seen.push_back("advdata " + text(hsz2) + " " + bytes());
            return reinterpret_cast<HDDEDATA>(DDE_FACK);
        // Each ended conversation adds one entry; the shutdown test counts them.
        case XTYP_DISCONNECT: peer->seen.push_back("disconnect"); return nullptr;
        default: return nullptr;
        }
    }

    // current is set before DdeInitializeA so that every callback finds this peer; the service
    // "Peer" is registered so that ConnectTo("Peer", ...) reaches it, and the name handle is freed
    // once registration is done.
    void Start() {
        current = this;
        ASSERT_EQ(DdeInitializeA(&instance, &Peer::Callback, APPCLASS_STANDARD, 0), DMLERR_NO_ERROR);
        HSZ service = DdeCreateStringHandleA(instance, "Peer", CP_WINANSI);
        ASSERT_NE(DdeNameService(instance, service, nullptr, DNS_REGISTER), nullptr);
        DdeFreeStringHandle(instance, service);
    }
    // Returns null when the connection fails; tests then read DdeGetLastError. Both name handles
    // are freed whatever the outcome.
    HCONV Connect(const char* service, const char* topic) {
        HSZ s = DdeCreateStringHandleA(instance, service, CP_WINANSI);
        HSZ t = DdeCreateStringHandleA(instance, topic, CP_WINANSI);
        HCONV conv = DdeConnect(instance, s, t, nullptr);
        DdeFreeStringHandle(instance, s);
        DdeFreeStringHandle(instance, t);
        return conv;
    }
    // One client transaction; the answer's bytes ("<null>" when it failed) and the error it left.
    std::string Transact(HCONV conv, const char* item, UINT format, UINT type, const char* bytes = nullptr,
                         DWORD size = 0, UINT* error = nullptr) {
        // Execute steps pass a null item, so no string handle is made or freed for them.
        HSZ hsz = item ? DdeCreateStringHandleA(instance, item, CP_WINANSI) : nullptr;
        // Synchronous with a 5000 ms timeout; the const_cast is there only because the API's
        // parameter is not const.
        HDDEDATA answer = DdeClientTransaction(reinterpret_cast<BYTE*>(const_cast<char*>(bytes)), size, conv,
                                               hsz, format, type, 5000, nullptr);
        if (hsz) DdeFreeStringHandle(instance, hsz);
        // Read for every transaction, successful ones too, because the steps expect
        // DMLERR_NO_ERROR after a success.
        if (error) *error = DdeGetLastError(instance);
        if (!answer) return "<null>";
        // Answers to poke, execute and advise transactions are only checked for non-null, so they
        // are reported as "<ok>".
        if (type != XTYP_REQUEST) return "<ok>";
        DWORD length = 0;
        // The client owns a request's answer: its bytes are copied, then the handle is unaccessed
        // and freed, so the data-handle count checked in TearDown returns to its start.
        BYTE* p = DdeAccessData(answer, &length);
        std::string result = Bytes(p, length);
        DdeUnaccessData(answer);
        DdeFreeDataHandle(answer);
        return result;
    }
    // Uninitializing ends every conversation the peer has, which the peer-ending test relies on;
    // because instance is zeroed, the call in TearDown after a test's own Stop does nothing.
    void Stop() {
        if (instance) DdeUninitialize(instance);
        instance = 0;
        current = nullptr;
    }
};
Peer* Peer::current = nullptr;

// A started server "Tov" with topic "Data" holding the string items "Value" and "Other".
struct DdeServerTest : ::testing::Test {
    RecordingServer server;
    CDDETopic data;
    CDDEStringItem value, other;
    Peer peer;
    size_t dataHandlesBefore = 0;

    // Topics and items are attached before server.Create, so the server starts with the full tree;
    // the peer starts after the server exists.
    void SetUp() override {
        RecordingConv::destroyed = 0;
        dataHandlesBefore = DdeStandInDataHandles();
        data.Create("Data");
        value.Create("Value");
        other.Create("Other");
        server.AddTopic(&data);
        data.AddItem(&value);
        data.AddItem(&other);
        // Create fails when another server is already started (see OnlyOneServerIsStartedAtATime).
        ASSERT_TRUE(server.Create("Tov"));
        peer.Start();
    }
    void TearDown() override {
        server.Shutdown();
        peer.Stop();
        EXPECT_EQ(DdeStandInConversations(0), 0u);
        EXPECT_EQ(DdeStandInDataHandles(), dataHandlesBefore);
    }
};

// For each class, checks the registered name, dynamic creation through CreateObject, the runtime
// class of the created object, and IsKindOf for its base and for CObject.
TEST(DdeRuntimeClass, EveryClassIsMadeFromItsRecordAndKnowsItsBase) {
    struct Case {
        const CRuntimeClass* runtimeClass;
        const char* name;
        const CRuntimeClass* base;
    };
    const Case cases[] = {
        {RUNTIME_CLASS(CDDECountedObject), "CDDECountedObject", RUNTIME_CLASS(CObject)},
        {RUNTIME_CLASS(CHSZ), "CHSZ", RUNTIME_CLASS(CObject)},
        {RUNTIME_CLASS(CDDEItem), "CDDEItem", RUNTIME_CLASS(CObject)},
        {RUNTIME_CLASS(CDDEStringItem), "CDDEStringItem", RUNTIME_CLASS(CDDEItem)},
        {RUNTIME_CLASS(CDDESystemItem), "CDDESystemItem", RUNTIME_CLASS(CDDEItem)},
        {RUNTIME_CLASS(CDDESystemItem_TopicList), "CDDESystemItem_TopicList", RUNTIME_CLASS(CDDESystemItem)},
        {RUNTIME_CLASS(CDDESystemItem_ItemList), "CDDESystemItem_ItemList", RUNTIME_CLASS(CDDESystemItem)},
        {RUNTIME_CLASS(CDDESystemItem_FormatList), "CDDESystemItem_FormatList",
         RUNTIME_CLASS(CDDESystemItem)},
        {RUNTIME_CLASS(CDDETopic), "CDDETopic", RUNTIME_CLASS(CObject)},
        {RUNTIME_CLASS(CDDEServerSystemTopic), "CDDEServerSystemTopic", RUNTIME_CLASS(CDDETopic)},
        {RUNTIME_CLASS(CDDEConv), "CDDEConv", RUNTIME_CLASS(CDDECountedObject)},
        {RUNTIME_CLASS(CDDEServer), "CDDEServer", RUNTIME_CLASS(CObject)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(c.runtimeClass->m_lpszClassName, c.name);
        CObject* object = c.runtimeClass->CreateObject();
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->GetRuntimeClass(), c.runtimeClass);
        EXPECT_TRUE(object->IsKindOf(c.base));
        EXPECT_TRUE(object->IsKindOf(RUNTIME_CLASS(CObject)));
        // Only CDDEStringItem itself may count as kind of CDDEStringItem: no other listed class
        // derives from it.
        EXPECT_FALSE(object->IsKindOf(RUNTIME_CLASS(CDDEStringItem)) &&
                     c.runtimeClass != RUNTIME_CLASS(CDDEStringItem));
        // The counted object is deleted directly here while its count is still zero, as built by
        // CreateObject.
        delete object;
    }
}

// The count starts at zero; IncRef and DecRef return the new count, and only the drop from 1 to 0
// destroys; conv is not touched after that.
TEST(DdeCountedObject, DeletedOnceWhenTheCountDropsFromOneToZero) {
    RecordingConv::destroyed = 0;
    auto* conv = new RecordingConv(nullptr);
    EXPECT_EQ(conv->GetRefCount(), 0);
    EXPECT_EQ(conv->IncRef(), 1);
    EXPECT_EQ(conv->IncRef(), 2);
    EXPECT_EQ(conv->DecRef(), 1);
    EXPECT_EQ(RecordingConv::destroyed, 0);
    EXPECT_EQ(conv->DecRef(), 0);
    EXPECT_EQ(RecordingConv::destroyed, 1);
}

// A poke stores text up to the first NUL or up to the given size, whichever comes first; a request
// answers that text plus one terminator. For example, "abcdef" of 6 bytes answers 7 bytes, and
// "ab\0zz" answers "ab\0". A refused format keeps "old".
TEST(DdeItems, StringItemPokeAndRequestKeepTheTextWithinItsSize) {
    struct Case {
        const char* name;
        std::string poked; // the bytes handed over
        UINT format;
        bool accepted;
        std::string answer; // what a request then answers, terminator included
    };
    const Case cases[] = {
        {"text with terminator", std::string("abc\0", 4), CF_TEXT, true, std::string("abc\0", 4)},
        {"no terminator: bounded by the size", "abcdef", CF_TEXT, true, std::string("abcdef\0", 7)},
        {"terminator inside the data", std::string("ab\0zz", 5), CF_TEXT, true, std::string("ab\0", 3)},
        {"empty", "", CF_TEXT, true, std::string("\0", 1)},
        {"bitmap is refused", "xyz", CF_BITMAP, false, std::string("old\0", 4)},
        {"registered format is refused", "xyz", 0xC123, false, std::string("old\0", 4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDDEStringItem item;
        item.m_strData = "old";
        // Exactly the poked bytes sit in the heap buffer, so a read past the size goes beyond the
        // allocation, where AddressSanitizer reports it.
        std::vector<char> buffer(c.poked.begin(), c.poked.end()); // exactly the bytes, nothing after
        EXPECT_EQ(item.Poke(c.format, buffer.data(), static_cast<DWORD>(buffer.size())),
                  c.accepted ? TRUE : FALSE);
        void* data = nullptr;
        DWORD size = 0;
        ASSERT_TRUE(item.Request(CF_TEXT, &data, &size));
        EXPECT_EQ(Bytes(data, size), c.answer);
    }
}

TEST(DdeItems, RequestsForFormatsAnItemDoesNotOfferAreNotAnswered) {
    CDDEStringItem text;
    text.m_strData = "abc";
    CDDESystemItem_ItemList list;
    CDDEItem base;
    // 0x10001 cut to a WORD would be 1, the CF_TEXT value; its refusal shows the whole UINT is
    // compared. data starts at 1 and size at 77 so that any write shows.
    for (UINT format : {0u, CF_BITMAP, CF_OEMTEXT, 0xC000u, 0x10001u}) {
        SCOPED_TRACE(format);
        void* data = reinterpret_cast<void*>(1);
        DWORD size = 77;
        EXPECT_FALSE(text.Request(format, &data, &size));
        EXPECT_FALSE(list.Request(format, &data, &size));
        EXPECT_FALSE(base.Request(format, &data, &size));
        EXPECT_EQ(size, 77u); // left alone
    }
    // A base item offers no format at all.
    for (UINT format = 0; format <= 0xFFFF; ++format)
        ASSERT_FALSE(base.IsSupportedFormat(static_cast<WORD>(format))) << format;
    // A base item can neither advise nor accept pokes; a string item advises CF_TEXT only.
    EXPECT_FALSE(base.CanAdvise(CF_TEXT));
    EXPECT_FALSE(base.Poke(CF_TEXT, const_cast<char*>("x"), 2));
    EXPECT_TRUE(text.IsSupportedFormat(CF_TEXT));
    EXPECT_TRUE(text.CanAdvise(CF_TEXT));
    EXPECT_FALSE(text.CanAdvise(CF_BITMAP));
}

// Names of the twelve standard formats 1 to 12, registered formats by their registered name, and
// an empty text for 0, 13 and an unregistered 0xFFFF.
TEST(DdeItems, ClipboardFormatNames) {
    const char* standard[] = {"TEXT",    "BITMAP", "METAFILEPICT", "SYLK",    "DIF",  "TIFF",
                              "OEMTEXT", "DIB",    "PALETTE",      "PENDATA", "RIFF", "WAVE"};
    for (UINT format = 1; format <= 12; ++format)
        EXPECT_EQ(GetClipboardFormatText(format), standard[format - 1]) << format;
    UINT rich = RegisterClipboardFormatA("Rich Text Format");
    EXPECT_GE(rich, 0xC000u);
    // Registration ignores case: a differently cased name returns the same id, and that id keeps
    // the first spelling.
    EXPECT_EQ(RegisterClipboardFormatA("rich text format"), rich);
    EXPECT_EQ(GetClipboardFormatText(rich), "Rich Text Format");
    EXPECT_EQ(GetClipboardFormatText(0), "");
    EXPECT_EQ(GetClipboardFormatText(13), "");
    EXPECT_EQ(GetClipboardFormatText(0xFFFF), "");
}

// An item that offers several formats, for the format list.
struct PictureItem : CDDEItem {
    // Returns a zero-terminated list. withRich is filled on every call because the registered id
    // is only known at run time; its last slot stays zero from static initialization.
    const WORD* GetFormatList() override {
        static const WORD formats[] = {CF_BITMAP, CF_TEXT, 0, 0};
        static WORD withRich[4];
        withRich[0] = CF_BITMAP;
        withRich[1] = static_cast<WORD>(RegisterClipboardFormatA("Rich Text Format"));
        withRich[2] = CF_TEXT;
        return rich ? withRich : formats;
    }
    // Switched on partway through the topics test to add the registered format.
    bool rich = false;
};

TEST(DdeTopics, SystemItemsListTopicsItemsAndFormats) {
    // No DDE instance is needed to answer: the items are asked through their topics.
    RecordingServer server;
    CDDETopic data, more;
    data.Create("Data");
    more.Create("More");
    CDDEStringItem value, other;
    value.Create("Value");
    other.Create("Other");
    EXPECT_TRUE(server.AddTopic(&data));
    // A repeated AddTopic reports success without adding a second entry: "Topics" lists Data once.
    EXPECT_TRUE(server.AddTopic(&data)); // left alone
    EXPECT_TRUE(server.AddTopic(&more));
    EXPECT_TRUE(data.AddItem(&value));
    EXPECT_TRUE(data.AddItem(&other));
    // A repeated AddItem reports success without adding a second entry: the item list shows Value
    // once.
    EXPECT_TRUE(data.AddItem(&value)); // once
    PictureItem picture;
    picture.Create("Picture");
    more.AddItem(&picture);

    struct Case {
        const char* topic;
        const char* item;
        const char* answer; // null: no answer
    };
    // The topic name is matched without regard to case ("system", "SYSITEMS"). Formats gathers
    // each format once, in item order, so More's system items put TEXT before Picture's BITMAP.
    // Missing topics or items, and "Topics" outside System, give no answer.
    const Case cases[] = {
        {"System", "Topics", "System\tData\tMore"},
        {"system", "SYSITEMS", "TopicItemList\tFormats\tTopics\tSysItems"},
        {"System", "Formats", "TEXT"},
        {"Data", "TopicItemList", "TopicItemList\tFormats\tValue\tOther"},
        {"Data", "Formats", "TEXT"}, // two string items: TEXT once
        {"More", "TopicItemList", "TopicItemList\tFormats\tPicture"},
        {"More", "Formats", "TEXT\tBITMAP"},
        {"Data", "Topics", nullptr}, // only the system topic lists topics
        {"Nowhere", "Formats", nullptr},
        {"Data", "Missing", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.topic) + "|" + c.item);
        void* answer = nullptr;
        DWORD size = 0;
        BOOL found = server.Request(CF_TEXT, c.topic, c.item, &answer, &size);
        // A null expected answer means Request must return false.
        if (!c.answer) {
            EXPECT_FALSE(found);
            continue;
        }
        ASSERT_TRUE(found);
        // Every answer is the tab-separated list followed by one NUL.
        EXPECT_EQ(Bytes(answer, size), std::string(c.answer) + '\0');
    }
    picture.rich = true;
    void* answer = nullptr;
    DWORD size = 0;
    ASSERT_TRUE(server.Request(CF_TEXT, "More", "Formats", &answer, &size));
    // The registered format goes last with its registered name.
    EXPECT_EQ(Bytes(answer, size), std::string("TEXT\tBITMAP\tRich Text Format") + '\0');

    // The system topic reports each request it answers.
    EXPECT_EQ(server.reports.front(), "System topic request: Topics");
    // Three reports, one for each of the three cases addressed to the System topic.
    EXPECT_EQ(server.reports.size(), 3u);

    // Topic and item lookups ignore case but need the full name ("Dat" and "Valu" are not found);
    // every topic also finds the server's system items, such as Formats.
    EXPECT_EQ(server.FindTopic("data"), &data);
    EXPECT_EQ(server.FindTopic("SYSTEM"), &server.m_SystemTopic);
    EXPECT_EQ(server.FindTopic("Dat"), nullptr);
    EXPECT_EQ(data.FindItem("VALUE"), &value);
    EXPECT_EQ(data.FindItem("formats"), &server.m_SystemItemFormats);
    EXPECT_EQ(data.FindItem("Valu"), nullptr);
    // Adding sets the back pointers: item to topic, and topic to server.
    EXPECT_EQ(value.m_pTopic, &data);
    EXPECT_EQ(data.m_pServer, &server);
    // Advising needs an existing item that offers the format; Data accepts no Exec.
    EXPECT_FALSE(server.CanAdvise(CF_TEXT, "Data", "Missing"));
    EXPECT_TRUE(server.CanAdvise(CF_TEXT, "DATA", "value"));
    EXPECT_FALSE(server.CanAdvise(CF_BITMAP, "Data", "Value"));
    EXPECT_FALSE(server.Exec("Data", const_cast<char*>("x"), 2));
}

TEST(DdeTopics, ObjectsGoingAwayInAnyOrderLeaveNothingDangling) {
    // Each object forgets the others as it goes, so no order of destruction reads freed memory.
    auto* server = new CDDEServer;
    auto* topic = new CDDETopic;
    auto* item = new CDDEStringItem;
    topic->Create("T");
    item->Create("I");
    server->AddTopic(topic);
    topic->AddItem(item);
    // Deleting the item removes it from its topic's list.
    delete item;
    EXPECT_EQ(topic->FindItem("I"), nullptr);
    // Deleting the server clears the topic's server pointer, and with it the system items that the
    // topic could find through it.
    delete server;
    EXPECT_EQ(topic->m_pServer, nullptr);
    EXPECT_EQ(topic->FindItem("Formats"), nullptr);
    item = new CDDEStringItem;
    item->Create("I");
    topic->AddItem(item);
    // Deleting the topic clears the item's topic pointer, so SetData afterwards finds no topic to
    // notify.
    delete topic;
    EXPECT_EQ(item->m_pTopic, nullptr);
    item->SetData("still fine");
    delete item;
}

// Without Create the server is not initialized: Shutdown does nothing, ConnectTo fails and makes
// exactly one report, Request sets data to null and size to 0, and Exec returns the
// no-conversation error.
TEST(DdeServerNotStarted, ShutdownDoesNothingAndConnectingReportsTheError) {
    RecordingServer server;
    EXPECT_EQ(server.m_bInitialized, 0);
    server.Shutdown();
    CDDEConv conv(&server);
    EXPECT_FALSE(conv.ConnectTo("Peer", "Quotes"));
    ASSERT_EQ(server.reports.size(), 1u);
    EXPECT_EQ(server.reports[0], "Failed to connect to Peer|Quotes. Error 16387");
    EXPECT_FALSE(conv.Terminate());
    void* data = reinterpret_cast<void*>(1);
    DWORD size = 5;
    EXPECT_FALSE(conv.Request("Price", &data, &size));
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(conv.Exec("[x]"), DMLERR_NO_CONV_ESTABLISHED);
}

// Only one server is started at a time: a second Create fails on either object until Shutdown
// clears the started server and zeroes the instance.
TEST_F(DdeServerTest, OnlyOneServerIsStartedAtATime) {
    CDDEServer second;
    EXPECT_FALSE(server.Create("Again"));
    EXPECT_FALSE(second.Create("Second"));
    EXPECT_EQ(StartedDdeServer(), &server);
    server.Shutdown();
    EXPECT_EQ(StartedDdeServer(), nullptr);
    EXPECT_EQ(server.m_dwDDEInstance, 0u);
    ASSERT_TRUE(second.Create("Second"));
    second.Shutdown();
}

// The service and topic must both exist: an unknown topic and an unknown service are refused.
// Names ignore case, and the server holds one reference to the incoming conversation.
TEST_F(DdeServerTest, AClientConnectsPokesThenRequests) {
    EXPECT_EQ(peer.Connect("Tov", "Nowhere"), nullptr);
    EXPECT_EQ(DdeGetLastError(peer.instance), DMLERR_NO_CONV_ESTABLISHED);
    EXPECT_EQ(peer.Connect("Other", "Data"), nullptr);
    EXPECT_EQ(DdeGetLastError(peer.instance), DMLERR_NO_CONV_ESTABLISHED);
    HCONV conv = peer.Connect("tov", "data");
    ASSERT_NE(conv, nullptr);
    // The server keeps the conversation the client opened.
    ASSERT_EQ(server.m_ConvList.GetCount(), 1u);
    EXPECT_EQ(server.m_ConvList.GetHead()->GetRefCount(), 1);

    struct Step {
        const char* item;
        UINT format;
        UINT type;
        std::string bytes;
        std::string answer;
        UINT error;
    };
    // Poked text without a terminator gets one ("unterminated", 12 bytes, answers 13). A wrong
    // format or a missing item yields null with DMLERR_NOTPROCESSED, and so does an execute on
    // Data.
    const Step steps[] = {
        {"Value", CF_TEXT, XTYP_POKE, std::string("abc\0", 4), "<ok>", DMLERR_NO_ERROR},
        {"Value", CF_TEXT, XTYP_REQUEST, "", std::string("abc\0", 4), DMLERR_NO_ERROR},
        {"VALUE", CF_TEXT, XTYP_POKE, "unterminated", "<ok>", DMLERR_NO_ERROR},
        {"value", CF_TEXT, XTYP_REQUEST, "", std::string("unterminated\0", 13), DMLERR_NO_ERROR},
        {"Value", CF_BITMAP, XTYP_REQUEST, "", "<null>", DMLERR_NOTPROCESSED},
        {"Value", CF_BITMAP, XTYP_POKE, "xyz", "<null>", DMLERR_NOTPROCESSED},
        {"Missing", CF_TEXT, XTYP_REQUEST, "", "<null>", DMLERR_NOTPROCESSED},
        {"Missing", CF_TEXT, XTYP_POKE, "xyz", "<null>", DMLERR_NOTPROCESSED},
        {"TopicItemList", CF_TEXT, XTYP_REQUEST, "",
         std::string("TopicItemList\tFormats\tValue\tOther\0", 34), DMLERR_NO_ERROR},
        {"Formats", CF_TEXT, XTYP_REQUEST, "", std::string("TEXT\0", 5), DMLERR_NO_ERROR},
        {nullptr, CF_TEXT, XTYP_EXECUTE, std::string("[Run]\0", 6), "<null>", DMLERR_NOTPROCESSED},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.item ? s.item : "-") + " " + std::to_string(s.type));
        UINT error = 0;
        EXPECT_EQ(peer.Transact(conv, s.item, s.format, s.type, s.bytes.data(),
                                static_cast<DWORD>(s.bytes.size()), &error),
                  s.answer);
        EXPECT_EQ(error, s.error);
    }
    // The last accepted poke is kept; the refused CF_BITMAP poke did not change it.
    EXPECT_EQ(value.m_strData, "unterminated");

    // When the client disconnects, the server removes the conversation and releases it.
    EXPECT_TRUE(DdeDisconnect(conv));
    EXPECT_TRUE(server.m_ConvList.IsEmpty());
}

// An advise loop starts only for an existing item in a supported format. Each SetData on the
// advised item sends its text with the terminator, changes to Other send nothing, and nothing is
// sent after ADVSTOP.
TEST_F(DdeServerTest, AdviseLoopsCarryEveryChangeOfTheItem) {
    HCONV conv = peer.Connect("Tov", "Data");
    ASSERT_NE(conv, nullptr);
    EXPECT_EQ(peer.Transact(conv, "Missing", CF_TEXT, XTYP_ADVSTART), "<null>");
    EXPECT_EQ(peer.Transact(conv, "Value", CF_BITMAP, XTYP_ADVSTART), "<null>");
    EXPECT_EQ(peer.Transact(conv, "Value", CF_TEXT, XTYP_ADVSTART), "<ok>");
    value.SetData("first");
    other.SetData("not advised");
    value.SetData("second");
    std::vector<std::string> expected = {"advdata Value " + std::string("first\0", 6),
                                         "advdata Value " + std::string("second\0", 7)};
    EXPECT_EQ(peer.seen, expected);
    EXPECT_EQ(peer.Transact(conv, "Value", CF_TEXT, XTYP_ADVSTOP), "<ok>");
    value.SetData("third");
    EXPECT_EQ(peer.seen.size(), 2u);
}

TEST_F(DdeServerTest, AConversationWithAnotherServerRunsEveryTransaction) {
    auto* conv = new RecordingConv(&server);
    // After connecting, the count is 2: our reference plus the one the server takes. A failed
    // connect or a second connect adds none.
    conv->IncRef(); // ours, besides the server's
    EXPECT_FALSE(conv->ConnectTo("Peer", "Nope"));
    EXPECT_EQ(server.reports.back(), "Failed to connect to Peer|Nope. Error 16394");
    ASSERT_TRUE(conv->ConnectTo("Peer", "Quotes"));
    EXPECT_FALSE(conv->ConnectTo("Peer", "Quotes")); // already connected
    EXPECT_EQ(conv->GetRefCount(), 2);
    EXPECT_EQ(server.FindConversation(conv->m_hConv), conv);

    void* data = nullptr;
    DWORD size = 0;
    ASSERT_TRUE(conv->Request("Price", &data, &size));
    EXPECT_EQ(Bytes(data, size), std::string("42\0", 3));
    // Request's answer is allocated with new[], so the caller frees it with delete[].
    delete[] static_cast<BYTE*>(data);
    // A failed request sets data to null and size to 0.
    EXPECT_FALSE(conv->Request("Volume", &data, &size));
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(size, 0u);

    // Exec returns 0 when the peer acknowledges.
    EXPECT_EQ(conv->Exec("[Open(\"x\")]"), 0u);
    EXPECT_TRUE(conv->Poke(CF_TEXT, "Price", const_cast<char*>("43"), 3));
    EXPECT_TRUE(conv->Advise("Price"));
    EXPECT_FALSE(conv->Advise("Volume"));
    peer.price = "44";
    HSZ topic = DdeCreateStringHandleA(peer.instance, "Quotes", CP_WINANSI);
    HSZ item = DdeCreateStringHandleA(peer.instance, "Price", CP_WINANSI);
    // The peer's DdePostAdvise makes its callback answer an advise request with the new price
    // "44", which arrives in conv->AdviseData.
    EXPECT_TRUE(DdePostAdvise(peer.instance, topic, item));
    DdeFreeStringHandle(peer.instance, topic);
    DdeFreeStringHandle(peer.instance, item);

    std::vector<std::string> seen = {"exec " + std::string("[Open(\"x\")]\0", 12),
                                     "poke Price " + std::string("43\0", 3)};
    EXPECT_EQ(peer.seen, seen);
    ASSERT_EQ(conv->advised.size(), 1u);
    EXPECT_EQ(conv->advised[0], "Quotes|Price|" + std::string("44\0", 3));

    // Terminate drops the server's reference (2 to 1) and clears m_hConv, so a second Terminate
    // fails; the object lives on until our DecRef.
    EXPECT_TRUE(conv->Terminate());
    EXPECT_EQ(conv->m_hConv, nullptr);
    EXPECT_EQ(conv->GetRefCount(), 1);
    EXPECT_TRUE(server.m_ConvList.IsEmpty());
    EXPECT_EQ(peer.seen.back(), "disconnect");
    EXPECT_FALSE(conv->Terminate());
    EXPECT_EQ(RecordingConv::destroyed, 0);
    conv->DecRef();
    EXPECT_EQ(RecordingConv::destroyed, 1);
}

TEST_F(DdeServerTest, TerminatingAConversationOnlyTheServerHoldsDeletesItOnce) {
    auto* conv = new RecordingConv(&server);
    // Here only the server holds the conversation, so Terminate's release goes from 1 to 0 and
    // deletes it inside the call; conv is not used afterwards.
    ASSERT_TRUE(conv->ConnectTo("Peer", "Quotes"));
    EXPECT_EQ(conv->GetRefCount(), 1);
    // The release deletes the conversation inside Terminate; nothing of it is touched afterwards.
    EXPECT_TRUE(conv->Terminate());
    EXPECT_EQ(RecordingConv::destroyed, 1);
    EXPECT_TRUE(server.m_ConvList.IsEmpty());
    EXPECT_FALSE(server.RemoveConversation(nullptr));
}

TEST_F(DdeServerTest, APeerEndingTheConversationReleasesIt) {
    auto* conv = new RecordingConv(&server);
    ASSERT_TRUE(conv->ConnectTo("Peer", "Quotes"));
    HCONV incoming = peer.Connect("Tov", "Data");
    ASSERT_NE(incoming, nullptr);
    ASSERT_EQ(server.m_ConvList.GetCount(), 2u);
    // The peer leaves: both conversations end at its side.
    peer.Stop();
    EXPECT_TRUE(server.m_ConvList.IsEmpty());
    EXPECT_EQ(RecordingConv::destroyed, 1);
}

TEST_F(DdeServerTest, ShutdownWithOpenConversationsEndsEachOnce) {
    // Outgoing to the peer, one only the server holds and one we hold too; the peer's own conversation
    // with us; and a conversation of the server with itself, which ends at both of its ends at once.
    auto* alone = new RecordingConv(&server);
    auto* held = new RecordingConv(&server);
    auto* self = new RecordingConv(&server);
    held->IncRef();
    ASSERT_TRUE(alone->ConnectTo("Peer", "Quotes"));
    ASSERT_TRUE(held->ConnectTo("Peer", "Quotes"));
    ASSERT_TRUE(self->ConnectTo("Tov", "Data"));
    ASSERT_NE(peer.Connect("Tov", "Data"), nullptr);
    EXPECT_EQ(server.m_ConvList.GetCount(), 5u); // three outgoing, two incoming
    EXPECT_EQ(DdeStandInConversations(server.m_dwDDEInstance), 4u);
    EXPECT_TRUE(self->Advise("Value"));
    value.SetData("to myself");
    ASSERT_EQ(self->advised.size(), 1u);
    EXPECT_EQ(self->advised[0], "Data|Value|" + std::string("to myself\0", 10));

    server.Shutdown();
    EXPECT_EQ(server.m_bInitialized, 0);
    EXPECT_TRUE(server.m_ConvList.IsEmpty());
    EXPECT_EQ(DdeStandInConversations(0), 0u);
    // The peer sees three disconnects: alone, held, and its own incoming conversation.
    EXPECT_EQ(RecordingConv::destroyed, 2); // alone and self; held is still ours
    EXPECT_EQ(held->GetRefCount(), 1);
    EXPECT_EQ(held->m_hConv, nullptr);
    int disconnects = 0;
    for (const std::string& s : peer.seen)
        disconnects += s == "disconnect";
    EXPECT_EQ(disconnects, 3);
    // Releasing our last reference on held deletes it now that the server has let go.
    held->DecRef();
    EXPECT_EQ(RecordingConv::destroyed, 3);
    server.Shutdown(); // a second time does nothing
}

TEST_F(DdeServerTest, StringHandlesAreBalanced) {
    size_t before = DdeStandInStringHandleUses(server.m_dwDDEInstance);
    // After Create the server's instance holds one string-handle use. Each transaction below must
    // free the handles it makes, so the count comes back to that one.
    EXPECT_EQ(before, 1u); // the service name
    auto* conv = new RecordingConv(&server);
    conv->IncRef();
    ASSERT_TRUE(conv->ConnectTo("Peer", "Quotes"));
    void* data = nullptr;
    DWORD size = 0;
    ASSERT_TRUE(conv->Request("Price", &data, &size));
    delete[] static_cast<BYTE*>(data);
    conv->Poke(CF_TEXT, "Price", const_cast<char*>("1"), 2);
    conv->Exec("[x]");
    value.SetData("changed");
    {
        // A CHSZ adds one use while it lives and gives it back when it leaves scope.
        CHSZ hsz(&server, "Temporary");
        EXPECT_NE(hsz.m_hsz, nullptr);
        EXPECT_EQ(hsz.m_dwDDEInstance, server.m_dwDDEInstance);
        EXPECT_EQ(DdeStandInStringHandleUses(server.m_dwDDEInstance), before + 1);
    }
    EXPECT_EQ(DdeStandInStringHandleUses(server.m_dwDDEInstance), before);
    conv->Terminate();
    conv->DecRef();
    // The peer's instance is checked too: Transact and Connect free every handle they create.
    EXPECT_EQ(DdeStandInStringHandleUses(peer.instance), 0u);
}

} // namespace
