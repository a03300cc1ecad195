// The in-process DDE library: string handles, services, conversations, transactions and their data, and
// what ending an instance does to its partners.
#include "ddeml.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Two plain programs: a server of "Svc" with topic "Topic" that echoes pokes back on request, and a
// client. Each keeps what its callback saw.
struct World {
    // The instance ids are filled by DdeInitializeA. stored is what pokes replace and requests
    // return, and refuse makes the server reject every connect.
    DWORD server = 0, client = 0;
    std::vector<std::string> serverSaw, clientSaw;
    std::string stored = "start";
    bool refuse = false;
};
// The callbacks have no user pointer, so they reach the running test's World through this global,
// which is set in SetUp and cleared in TearDown.
World* g_world = nullptr;

std::string Query(DWORD instance, HSZ hsz) {
    // Zeroed, so the text stays terminated even if the query copies nothing; longer strings are
    // cut to 63 characters.
    char buffer[64] = {};
    DdeQueryStringA(instance, hsz, buffer, sizeof buffer, CP_WINANSI);
    return buffer;
}

HDDEDATA ServerCallback(UINT type, UINT format, HCONV, HSZ hsz1, HSZ hsz2, HDDEDATA data, ULONG_PTR,
                        ULONG_PTR) {
    World& w = *g_world;
    switch (type) {
    case XTYP_CONNECT:
        w.serverSaw.push_back("connect " + Query(w.server, hsz1));
        // Accepts a connect only when the topic text is exactly Topic and refuse is off; any
        // nonzero return accepts.
        return reinterpret_cast<HDDEDATA>(!w.refuse && Query(w.server, hsz1) == "Topic" ? 1 : 0);
    case XTYP_CONNECT_CONFIRM: w.serverSaw.push_back("confirm"); return nullptr;
    case XTYP_DISCONNECT: w.serverSaw.push_back("disconnect"); return nullptr;
    case XTYP_POKE: {
        DWORD size = 0;
        BYTE* bytes = DdeAccessData(data, &size);
        // Copies exactly size bytes, so the poked data needs no terminator.
        w.stored.assign(reinterpret_cast<char*>(bytes), size);
        return reinterpret_cast<HDDEDATA>(DDE_FACK);
    }
    // Always busy, so tests can see how a refused execute is reported.
    case XTYP_EXECUTE: return reinterpret_cast<HDDEDATA>(DDE_FBUSY);
    case XTYP_REQUEST:
    case XTYP_ADVREQ:
        // Both a request and an advise request get a new handle holding the current stored text,
        // tagged with the item and format that were asked for.
        return DdeCreateDataHandle(w.server, reinterpret_cast<const BYTE*>(w.stored.data()),
                                   static_cast<DWORD>(w.stored.size()), 0, hsz2, format, 0);
    case XTYP_ADVSTART: return reinterpret_cast<HDDEDATA>(1);
    default: return nullptr;
    }
}

HDDEDATA ClientCallback(UINT type, UINT, HCONV, HSZ, HSZ hsz2, HDDEDATA data, ULONG_PTR, ULONG_PTR) {
    World& w = *g_world;
    if (type == XTYP_DISCONNECT) w.clientSaw.push_back("disconnect");
    // Keeps each piece of advise data as the item's text and the bytes received.
    if (type == XTYP_ADVDATA) {
        DWORD size = 0;
        BYTE* bytes = DdeAccessData(data, &size);
        w.clientSaw.push_back("advdata " + Query(w.client, hsz2) + " " +
                              std::string(reinterpret_cast<char*>(bytes), size));
        return reinterpret_cast<HDDEDATA>(DDE_FACK);
    }
    return nullptr;
}

struct DdemlTest : ::testing::Test {
    World w;
    HSZ service = nullptr, topic = nullptr, item = nullptr;
    size_t dataBefore = 0;

    void SetUp() override {
        g_world = &w;
        // Taken before any instance exists, so TearDown can check that every data handle made
        // during the test was freed.
        dataBefore = DdeStandInDataHandles();
        ASSERT_EQ(DdeInitializeA(&w.server, ServerCallback, APPCLASS_STANDARD, 0), DMLERR_NO_ERROR);
        ASSERT_EQ(DdeInitializeA(&w.client, ClientCallback, APPCMD_CLIENTONLY, 0), DMLERR_NO_ERROR);
        HSZ name = DdeCreateStringHandleA(w.server, "Svc", CP_WINANSI);
        // The registration is by text: the handle is freed at once, and a later test unregisters
        // with a new handle for svc.
        ASSERT_NE(DdeNameService(w.server, name, nullptr, DNS_REGISTER), nullptr);
        DdeFreeStringHandle(w.server, name);
        // Differs in case from the registered Svc, so every connection depends on service names
        // matching without regard to case.
        service = DdeCreateStringHandleA(w.client, "SVC", CP_WINANSI);
        topic = DdeCreateStringHandleA(w.client, "Topic", CP_WINANSI);
        item = DdeCreateStringHandleA(w.client, "Item", CP_WINANSI);
    }
    void TearDown() override {
        DdeUninitialize(w.client);
        DdeUninitialize(w.server);
        // Ending both instances has to leave no conversations and return the data handle count to
        // its starting value.
        EXPECT_EQ(DdeStandInConversations(0), 0u);
        EXPECT_EQ(DdeStandInDataHandles(), dataBefore);
        g_world = nullptr;
    }
};

TEST(Ddeml, StringHandlesAreCountedPerInstanceAndIgnoreCase) {
    DWORD a = 0, b = 0;
    ASSERT_EQ(DdeInitializeA(&a, ClientCallback, 0, 0), DMLERR_NO_ERROR);
    ASSERT_EQ(DdeInitializeA(&b, ClientCallback, 0, 0), DMLERR_NO_ERROR);
    // Initializing again with an id that is already set fails, and a null callback is rejected.
    EXPECT_EQ(DdeInitializeA(&a, ClientCallback, 0, 0), DMLERR_DLL_USAGE);
    EXPECT_EQ(DdeInitializeA(&b, nullptr, 0, 0), DMLERR_INVALIDPARAMETER);
    HSZ one = DdeCreateStringHandleA(a, "Quotes", CP_WINANSI);
    HSZ two = DdeCreateStringHandleA(a, "QUOTES", CP_WINANSI);
    HSZ other = DdeCreateStringHandleA(b, "quotes", CP_WINANSI);
    EXPECT_NE(one, nullptr);
    EXPECT_EQ(one, two);
    // The same text in any case gives one handle, even across instances.
    EXPECT_EQ(one, other);
    EXPECT_EQ(DdeCmpStringHandles(one, other), 0);
    EXPECT_NE(DdeCmpStringHandles(one, DdeCreateStringHandleA(b, "Other", CP_WINANSI)), 0);
    EXPECT_EQ(DdeCmpStringHandles(nullptr, one), -1);
    // a created Quotes twice, and b created quotes and Other, so each instance counts two uses.
    EXPECT_EQ(DdeStandInStringHandleUses(a), 2u);
    EXPECT_EQ(DdeStandInStringHandleUses(b), 2u);

    char buffer[4];
    EXPECT_EQ(DdeQueryStringA(a, one, buffer, sizeof buffer, CP_WINANSI), 3u);
    EXPECT_STREQ(buffer, "Quo"); // truncated, terminated
    EXPECT_EQ(DdeQueryStringA(a, one, nullptr, 0, CP_WINANSI), 6u);
    EXPECT_EQ(DdeCreateStringHandleA(a, nullptr, CP_WINANSI), nullptr);
    EXPECT_EQ(DdeGetLastError(a), DMLERR_INVALIDPARAMETER);
    // Reading the last error clears it.
    EXPECT_EQ(DdeGetLastError(a), DMLERR_NO_ERROR); // read once

    EXPECT_TRUE(DdeFreeStringHandle(a, one));
    EXPECT_TRUE(DdeFreeStringHandle(a, two));
    // a's two uses are gone, so a third free by a fails, even though b still uses the same handle.
    EXPECT_FALSE(DdeFreeStringHandle(a, one)); // a's uses are gone; b's remain
    EXPECT_EQ(DdeStandInStringHandleUses(a), 0u);
    EXPECT_EQ(DdeStandInStringHandleUses(b), 2u);
    EXPECT_EQ(DdeCreateStringHandleA(0, "x", CP_WINANSI), nullptr);
    EXPECT_EQ(DdeGetLastError(0), DMLERR_DLL_NOT_INITIALIZED);
    EXPECT_TRUE(DdeUninitialize(a));
    EXPECT_TRUE(DdeUninitialize(b));
    // A second uninitialize fails, and b's string uses were released with it.
    EXPECT_FALSE(DdeUninitialize(b));
    EXPECT_EQ(DdeStandInStringHandleUses(b), 0u);
}

TEST_F(DdemlTest, ConnectionsGoToARegisteredServiceThatAcceptsTheTopic) {
    HSZ unknown = DdeCreateStringHandleA(w.client, "Elsewhere", CP_WINANSI);
    struct Case {
        const char* name;
        HSZ service;
        HSZ topic;
        bool refuse;
        bool connected;
    };
    const Case cases[] = {
        {"by service and topic", service, topic, false, true},
        {"any service", nullptr, topic, false, true},
        {"unknown service", unknown, topic, false, false},
        {"unknown topic", service, unknown, false, false},
        {"server refuses", service, topic, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        w.refuse = c.refuse;
        HCONV conv = DdeConnect(w.client, c.service, c.topic, nullptr);
        EXPECT_EQ(conv != nullptr, c.connected);
        EXPECT_EQ(DdeGetLastError(w.client), c.connected ? DMLERR_NO_ERROR : DMLERR_NO_CONV_ESTABLISHED);
        if (conv) {
            // The confirm arrives after the accepted connect.
            EXPECT_EQ(w.serverSaw.back(), "confirm");
            EXPECT_TRUE(DdeDisconnect(conv));
            EXPECT_EQ(w.serverSaw.back(), "disconnect");
            EXPECT_FALSE(DdeDisconnect(conv)); // a handle is never valid again
        }
    }
    // Unregistered, the service takes no more conversations.
    HSZ name = DdeCreateStringHandleA(w.server, "svc", CP_WINANSI);
    // Unregistering succeeds once; a second try gives null.
    EXPECT_NE(DdeNameService(w.server, name, nullptr, DNS_UNREGISTER), nullptr);
    EXPECT_EQ(DdeNameService(w.server, name, nullptr, DNS_UNREGISTER), nullptr);
    DdeFreeStringHandle(w.server, name);
    w.refuse = false;
    // After unregistering, a connect fails even though the server would accept it.
    EXPECT_EQ(DdeConnect(w.client, service, topic, nullptr), nullptr);
}

TEST_F(DdemlTest, TransactionsCarryTheirDataBothWays) {
    HCONV conv = DdeConnect(w.client, service, topic, nullptr);
    ASSERT_NE(conv, nullptr);
    DWORD result = 0;
    BYTE poked[] = {'a', 'b', 'c'};
    EXPECT_NE(DdeClientTransaction(poked, 3, conv, item, CF_TEXT, XTYP_POKE, 5000, &result), nullptr);
    // The poke's result carries the server's acknowledgement.
    EXPECT_EQ(result, DDE_FACK);
    EXPECT_EQ(w.stored, "abc");

    HDDEDATA answer = DdeClientTransaction(nullptr, 0, conv, item, CF_TEXT, XTYP_REQUEST, 5000, nullptr);
    ASSERT_NE(answer, nullptr);
    BYTE copy[8] = {};
    // With no destination, the full size, 3, is returned. Otherwise the copy is bounded by the
    // destination and starts at the offset, so offset 1 gives "bc", and an offset past the end
    // copies 0.
    EXPECT_EQ(DdeGetData(answer, nullptr, 0, 0), 3u);
    EXPECT_EQ(DdeGetData(answer, copy, 2, 0), 2u); // bounded by the destination
    EXPECT_EQ(DdeGetData(answer, copy, sizeof copy, 1), 2u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(copy), 2), "bc");
    EXPECT_EQ(DdeGetData(answer, copy, sizeof copy, 9), 0u);
    // The answer belongs to the client, and freeing it twice fails.
    EXPECT_TRUE(DdeFreeDataHandle(answer)); // the client owns the answer
    EXPECT_FALSE(DdeFreeDataHandle(answer));

    // A busy answer is a failure with its reason.
    EXPECT_EQ(DdeClientTransaction(poked, 3, conv, nullptr, CF_TEXT, XTYP_EXECUTE, 5000, &result), nullptr);
    EXPECT_EQ(result, DDE_FBUSY);
    EXPECT_EQ(DdeGetLastError(w.client), DMLERR_BUSY);
    // Asynchronous transactions and requests without an item are refused.
    EXPECT_EQ(DdeClientTransaction(nullptr, 0, conv, item, CF_TEXT, XTYP_REQUEST, TIMEOUT_ASYNC, nullptr),
              nullptr);
    EXPECT_EQ(DdeGetLastError(w.client), DMLERR_INVALIDPARAMETER);
    EXPECT_EQ(DdeClientTransaction(nullptr, 0, conv, nullptr, CF_TEXT, XTYP_REQUEST, 5000, nullptr), nullptr);
    // A transaction type the library does not know is refused.
    EXPECT_EQ(DdeClientTransaction(nullptr, 0, conv, item, CF_TEXT, 0x1234, 5000, nullptr), nullptr);

    // Advise loops: only the loop's item, until it stops.
    EXPECT_NE(DdeClientTransaction(nullptr, 0, conv, item, CF_TEXT, XTYP_ADVSTART, 5000, nullptr), nullptr);
    HSZ serverTopic = DdeCreateStringHandleA(w.server, "topic", CP_WINANSI);
    HSZ serverItem = DdeCreateStringHandleA(w.server, "ITEM", CP_WINANSI);
    HSZ otherItem = DdeCreateStringHandleA(w.server, "Other", CP_WINANSI);
    w.stored = "new";
    EXPECT_TRUE(DdePostAdvise(w.server, serverTopic, serverItem));
    EXPECT_TRUE(DdePostAdvise(w.server, serverTopic, otherItem));
    EXPECT_NE(DdeClientTransaction(nullptr, 0, conv, item, CF_TEXT, XTYP_ADVSTOP, 5000, nullptr), nullptr);
    EXPECT_EQ(DdeClientTransaction(nullptr, 0, conv, item, CF_TEXT, XTYP_ADVSTOP, 5000, nullptr), nullptr);
    EXPECT_TRUE(DdePostAdvise(w.server, serverTopic, serverItem));
    // Exactly one piece of advise data arrived, holding the value at the time of the post.
    EXPECT_EQ(w.clientSaw, std::vector<std::string>{"advdata Item new"});

    // An ended conversation takes no more transactions.
    EXPECT_EQ(DdeStandInConversations(w.client), 1u);
    EXPECT_TRUE(DdeDisconnect(conv));
    EXPECT_EQ(DdeClientTransaction(nullptr, 0, conv, item, CF_TEXT, XTYP_REQUEST, 5000, nullptr), nullptr);
}

TEST_F(DdemlTest, EndingAnInstanceEndsItsConversationsAndTellsThePartner) {
    // Two conversations with the same server.
    ASSERT_NE(DdeConnect(w.client, service, topic, nullptr), nullptr);
    ASSERT_NE(DdeConnect(w.client, service, topic, nullptr), nullptr);
    // A handle the server keeps to itself, used to check that ending the instance frees it.
    HDDEDATA kept =
        DdeCreateDataHandle(w.server, reinterpret_cast<const BYTE*>("x"), 1, 0, nullptr, CF_TEXT, 0);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(DdeStandInConversations(w.server), 2u);
    // Ending the server ends both conversations, and the client callback gets a disconnect for
    // each.
    EXPECT_TRUE(DdeUninitialize(w.server));
    // Zeroed so that TearDown does not uninitialize the ended instance again.
    w.server = 0;
    EXPECT_EQ(DdeStandInConversations(0), 0u);
    EXPECT_EQ(w.clientSaw, (std::vector<std::string>{"disconnect", "disconnect"}));
    EXPECT_FALSE(DdeFreeDataHandle(kept)); // freed with its instance
}

} // namespace
