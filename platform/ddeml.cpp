/*
 * Keeps one process-wide model of DDE messaging in statics reached through Atoms(), TheWorld() and
 * Formats(). It holds instances with callbacks, case-insensitive string atoms, registered
 * services, conversations, advise loops, data handles and registered clipboard format names. A
 * client finds a server with DdeConnect, and DdeClientTransaction then runs the server's callback
 * directly and synchronously. A server pushes updates to its clients with DdePostAdvise. Callbacks
 * may end instances, conversations or data while they run, so every caller looks its records up
 * again after each callback instead of keeping pointers across it.
 */
#include "ddeml.h"

#include "ascii_case.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// Atoms: index + 1 is the handle value; they live for the whole run, so a stale handle still names text.
struct AtomTable {
    // Atom n is texts[n - 1], holding the first spelling seen; later case variants get the same
    // atom, so creating "Macro" and then "MACRO" gives atom 1 both times and its text stays
    // "Macro".
    std::vector<std::string> texts;
    // Keyed by the text with ASCII letters upper-cased, which is what makes atoms
    // case-insensitive.
    std::map<std::string, uintptr_t> byFolded;
};

AtomTable& Atoms() {
    static AtomTable table;
    return table;
}

std::string Folded(const std::string& text) {
    std::string folded = text;
    for (char& c : folded)
        c = FoldAsciiCase(c);
    return folded;
}

// Atoms are never freed, so a range check is enough; null and any value past the table give 0,
// which every caller treats as no string.
uintptr_t AtomOf(HSZ hsz) {
    uintptr_t atom = reinterpret_cast<uintptr_t>(hsz);
    return atom >= 1 && atom <= Atoms().texts.size() ? atom : 0;
}

HSZ HandleOf(uintptr_t atom) {
    return reinterpret_cast<HSZ>(atom);
}

// stringUses counts, per atom, the creates and keeps of this instance less its frees; services
// holds registered service atoms, without duplicates.
struct Instance {
    PFNCALLBACK callback = nullptr;
    UINT lastError = DMLERR_NO_ERROR;
    std::map<uintptr_t, int> stringUses;
    std::vector<uintptr_t> services;
};

struct AdviseLoop {
    uintptr_t item;
    UINT format;
};

// Both ends of one conversation; each end has its own handle, never reused.
struct Conversation {
    // Both handles come in turn from one counter, so the first conversation has client end 1 and
    // server end 2.
    uintptr_t clientHandle;
    uintptr_t serverHandle;
    DWORD client;
    DWORD server;
    uintptr_t service;
    uintptr_t topic;
    std::vector<AdviseLoop> loops;
};

// owner is the instance whose DdeUninitialize deletes it; data that is not appOwned is deleted
// once the transaction or advise that carried it is over.
struct DataHandle {
    std::vector<BYTE> bytes;
    DWORD owner;
    uintptr_t item;
    UINT format;
    bool appOwned;
};

struct World {
    // Starts at 1 because DdeInitializeA takes a zero *instance to mean none yet; ids are never
    // reused.
    DWORD nextInstance = 1;
    uintptr_t nextConversation = 1;
    std::map<DWORD, Instance> instances;
    std::map<uintptr_t, std::unique_ptr<Conversation>> conversations; // by the client's handle
    std::map<uintptr_t, uintptr_t> ends;                              // either handle -> client's handle
    // An HDDEDATA is the DataHandle pointer itself, and it counts only while it is in this set.
    std::set<DataHandle*> data;
};

World& TheWorld() {
    static World world;
    return world;
}

Instance* FindInstance(DWORD id) {
    auto it = TheWorld().instances.find(id);
    return it == TheWorld().instances.end() ? nullptr : &it->second;
}

void SetError(DWORD id, UINT error) {
    if (Instance* instance = FindInstance(id)) instance->lastError = error;
}

Conversation* FindConversation(uintptr_t anyEnd) {
    World& world = TheWorld();
    auto end = world.ends.find(anyEnd);
    if (end == world.ends.end()) return nullptr;
    auto it = world.conversations.find(end->second);
    return it == world.conversations.end() ? nullptr : it->second.get();
}

HCONV ConvHandle(uintptr_t value) {
    return reinterpret_cast<HCONV>(value);
}

// The membership test comes before any use, so an unknown or freed handle gives null instead of
// being followed.
DataHandle* FindData(HDDEDATA handle) {
    DataHandle* data = reinterpret_cast<DataHandle*>(handle);
    return TheWorld().data.count(data) ? data : nullptr;
}

// With no source the bytes are size zeros; with one, size bytes are copied from it.
HDDEDATA NewData(DWORD owner, const BYTE* source, DWORD size, uintptr_t item, UINT format, bool appOwned) {
    auto* data = new DataHandle{std::vector<BYTE>(source, source + (source ? size : 0)), owner, item, format,
                                appOwned};
    if (!source) data->bytes.resize(size);
    TheWorld().data.insert(data);
    return reinterpret_cast<HDDEDATA>(data);
}

void DeleteData(DataHandle* data) {
    TheWorld().data.erase(data);
    delete data;
}

// Runs an instance's callback; an instance that is gone answers nothing.
HDDEDATA Call(DWORD id, UINT type, UINT format, uintptr_t conv, uintptr_t hsz1, uintptr_t hsz2, HDDEDATA data,
              ULONG_PTR data1, ULONG_PTR data2) {
    Instance* instance = FindInstance(id);
    if (!instance || !instance->callback) return nullptr;
    return instance->callback(type, format, ConvHandle(conv), HandleOf(hsz1), HandleOf(hsz2), data, data1,
                              data2);
}

// Removes the conversation and tells the end that did not ask for it.
void EndConversation(uintptr_t client, bool clientAsked) {
    World& world = TheWorld();
    auto it = world.conversations.find(client);
    if (it == world.conversations.end()) return;
    // The record is taken out and both ends are erased before the callback, so a callback that
    // calls DdeDisconnect on it gets FALSE; the last argument tells whether one instance holds
    // both ends.
    std::unique_ptr<Conversation> conv = std::move(it->second);
    world.conversations.erase(it);
    world.ends.erase(conv->clientHandle);
    world.ends.erase(conv->serverHandle);
    if (clientAsked)
        Call(conv->server, XTYP_DISCONNECT, 0, conv->serverHandle, 0, 0, nullptr, 0,
             conv->client == conv->server);
    else
        Call(conv->client, XTYP_DISCONNECT, 0, conv->clientHandle, 0, 0, nullptr, 0,
             conv->client == conv->server);
}

bool HasService(const Instance& instance, uintptr_t service) {
    return std::find(instance.services.begin(), instance.services.end(), service) != instance.services.end();
}

} // namespace

UINT DdeInitializeA(DWORD* instance, PFNCALLBACK callback, DWORD flags, DWORD reserved) {
    if (!instance || !callback) return DMLERR_INVALIDPARAMETER;
    // Changing the flags of a running instance is not offered.
    if (*instance != 0) return DMLERR_DLL_USAGE;
    World& world = TheWorld();
    DWORD id = world.nextInstance++;
    world.instances[id].callback = callback;
    *instance = id;
    return DMLERR_NO_ERROR;
}

BOOL DdeUninitialize(DWORD id) {
    World& world = TheWorld();
    Instance* instance = FindInstance(id);
    if (!instance) return FALSE;
    // An instance that is going away hears nothing more.
    instance->callback = nullptr;
    // Conversations first: partners still see the string handles while they are told.
    std::vector<std::pair<uintptr_t, bool>> mine;
    // asClient says which end asked, so the other end is told; when the instance talks to itself,
    // its callback is already cleared and no one hears.
    for (const auto& [client, conv] : world.conversations)
        if (conv->client == id || conv->server == id) mine.push_back({client, conv->client == id});
    for (const auto& [client, asClient] : mine)
        EndConversation(client, asClient);
    // Collected first, because DeleteData erases from the set being walked.
    std::vector<DataHandle*> owned;
    for (DataHandle* data : world.data)
        if (data->owner == id) owned.push_back(data);
    for (DataHandle* data : owned)
        DeleteData(data);
    world.instances.erase(id);
    return TRUE;
}

UINT DdeGetLastError(DWORD id) {
    Instance* instance = FindInstance(id);
    if (!instance) return DMLERR_DLL_NOT_INITIALIZED;
    // Reading the error clears it, so a second call gives DMLERR_NO_ERROR.
    UINT error = instance->lastError;
    instance->lastError = DMLERR_NO_ERROR;
    return error;
}

HSZ DdeCreateStringHandleA(DWORD id, const char* text, int codePage) {
    Instance* instance = FindInstance(id);
    if (!instance) return nullptr;
    if (!text) {
        instance->lastError = DMLERR_INVALIDPARAMETER;
        return nullptr;
    }
    AtomTable& atoms = Atoms();
    std::string folded = Folded(text);
    auto it = atoms.byFolded.find(folded);
    uintptr_t atom;
    if (it != atoms.byFolded.end()) {
        atom = it->second;
    } else {
        atoms.texts.push_back(text);
        atom = atoms.texts.size();
        atoms.byFolded[folded] = atom;
    }
    // Every create counts a use, even when the atom already existed.
    ++instance->stringUses[atom];
    return HandleOf(atom);
}

BOOL DdeFreeStringHandle(DWORD id, HSZ hsz) {
    Instance* instance = FindInstance(id);
    if (!instance) return FALSE;
    auto it = instance->stringUses.find(AtomOf(hsz));
    if (it == instance->stringUses.end()) {
        instance->lastError = DMLERR_INVALIDPARAMETER;
        return FALSE;
    }
    // Reaching zero removes the count only; the atom and its text stay in the table.
    if (--it->second == 0) instance->stringUses.erase(it);
    return TRUE;
}

BOOL DdeKeepStringHandle(DWORD id, HSZ hsz) {
    Instance* instance = FindInstance(id);
    uintptr_t atom = AtomOf(hsz);
    if (!instance || !atom) return FALSE;
    // Adds a use even when this instance never created the string.
    ++instance->stringUses[atom];
    return TRUE;
}

DWORD DdeQueryStringA(DWORD id, HSZ hsz, char* buffer, DWORD max, int codePage) {
    uintptr_t atom = AtomOf(hsz);
    if (!FindInstance(id) || !atom) return 0;
    const std::string& text = Atoms().texts[atom - 1];
    // At most max - 1 bytes are copied and then terminated: "Recording" with max 4 gives "Rec" and
    // returns 3; with no buffer or max 0 the full length comes back.
    if (buffer && max > 0) {
        size_t n = std::min<size_t>(text.size(), max - 1);
        std::memcpy(buffer, text.data(), n);
        buffer[n] = '\0';
        return static_cast<DWORD>(n);
    }
    return static_cast<DWORD>(text.size());
}

int DdeCmpStringHandles(HSZ a, HSZ b) {
    uintptr_t x = AtomOf(a), y = AtomOf(b);
    // Equal atoms, both invalid included, compare equal; an invalid handle sorts before a valid
    // one.
    if (x == y) return 0;
    if (!x) return -1;
    if (!y) return 1;
    // Distinct atoms always have distinct folded texts, so this never yields 0.
    std::string fx = Folded(Atoms().texts[x - 1]), fy = Folded(Atoms().texts[y - 1]);
    return fx < fy ? -1 : 1;
}

HDDEDATA DdeNameService(DWORD id, HSZ service, HSZ reserved, UINT command) {
    Instance* instance = FindInstance(id);
    if (!instance) return nullptr;
    uintptr_t atom = AtomOf(service);
    if (command & DNS_REGISTER) {
        if (!atom) {
            instance->lastError = DMLERR_INVALIDPARAMETER;
            return nullptr;
        }
        // Registering a service twice is not an error and still returns a non-null result.
        if (!HasService(*instance, atom)) instance->services.push_back(atom);
        return reinterpret_cast<HDDEDATA>(1);
    }
    if (command & DNS_UNREGISTER) {
        // A null service unregisters all of the instance's services at once.
        if (!service) {
            instance->services.clear();
            return reinterpret_cast<HDDEDATA>(1);
        }
        auto it = std::find(instance->services.begin(), instance->services.end(), atom);
        if (it == instance->services.end()) {
            instance->lastError = DMLERR_INVALIDPARAMETER;
            return nullptr;
        }
        instance->services.erase(it);
        return reinterpret_cast<HDDEDATA>(1);
    }
    instance->lastError = DMLERR_INVALIDPARAMETER;
    return nullptr;
}

HCONV DdeConnect(DWORD id, HSZ service, HSZ topic, CONVCONTEXT* context) {
    World& world = TheWorld();
    if (!FindInstance(id)) return nullptr;
    uintptr_t serviceAtom = AtomOf(service), topicAtom = AtomOf(topic);
    // A null service matches every service, but a non-null service that is not an atom is an
    // error; the topic is always required.
    if (!topicAtom || (service && !serviceAtom)) {
        SetError(id, DMLERR_INVALIDPARAMETER);
        return nullptr;
    }
    // The candidates are fixed before any callback runs: a callback may start or end instances.
    std::vector<std::pair<DWORD, uintptr_t>> candidates;
    // Instances are tried in id order and their services in registration order, the caller's own
    // included; the first server whose XTYP_CONNECT returns non-null gets the conversation.
    for (const auto& [serverId, server] : world.instances)
        for (uintptr_t name : server.services)
            if (!serviceAtom || name == serviceAtom) candidates.push_back({serverId, name});
    for (const auto& [serverId, name] : candidates) {
        if (!Call(serverId, XTYP_CONNECT, 0, 0, topicAtom, name, nullptr,
                  reinterpret_cast<ULONG_PTR>(context), serverId == id))
            continue;
        // The server's callback may have ended the client instance.
        if (!FindInstance(id)) return nullptr;
        auto conv = std::make_unique<Conversation>();
        conv->clientHandle = world.nextConversation++;
        conv->serverHandle = world.nextConversation++;
        conv->client = id;
        conv->server = serverId;
        conv->service = name;
        conv->topic = topicAtom;
        uintptr_t client = conv->clientHandle, server = conv->serverHandle;
        world.ends[client] = client;
        world.ends[server] = client;
        world.conversations[client] = std::move(conv);
        Call(serverId, XTYP_CONNECT_CONFIRM, 0, server, topicAtom, name, nullptr, 0, serverId == id);
        // The server may have ended it in its confirmation.
        return FindConversation(client) ? ConvHandle(client) : nullptr;
    }
    SetError(id, DMLERR_NO_CONV_ESTABLISHED);
    return nullptr;
}

BOOL DdeDisconnect(HCONV handle) {
    uintptr_t end = reinterpret_cast<uintptr_t>(handle);
    Conversation* conv = FindConversation(end);
    if (!conv) return FALSE;
    EndConversation(conv->clientHandle, end == conv->clientHandle);
    return TRUE;
}

HDDEDATA DdeClientTransaction(BYTE* bytes, DWORD size, HCONV handle, HSZ item, UINT format, UINT type,
                              DWORD timeout, DWORD* result) {
    if (result) *result = 0;
    uintptr_t end = reinterpret_cast<uintptr_t>(handle);
    Conversation* conv = FindConversation(end);
    // Only the client end may transact; a server handle gets null and sets no error.
    if (!conv || conv->clientHandle != end) return nullptr;
    const DWORD client = conv->client, server = conv->server;
    const uintptr_t serverEnd = conv->serverHandle, topic = conv->topic, itemAtom = AtomOf(item);
    if (timeout == TIMEOUT_ASYNC) {
        // Everything here answers at once; there is nothing to wait for asynchronously.
        SetError(client, DMLERR_INVALIDPARAMETER);
        return nullptr;
    }
    // XTYP_ADVSTART may carry the NODATA and ACKREQ flags, which are stripped to recognise it;
    // every other type must match exactly.
    const UINT advise = type & ~(XTYPF_NODATA | XTYPF_ACKREQ);
    switch (advise == XTYP_ADVSTART ? XTYP_ADVSTART : type) {
    case XTYP_REQUEST: {
        if (!itemAtom) break;
        HDDEDATA answer = Call(server, XTYP_REQUEST, format, serverEnd, topic, itemAtom, nullptr, 0, 0);
        DataHandle* data = FindData(answer);
        if (!data) {
            SetError(client, DMLERR_NOTPROCESSED);
            return nullptr;
        }
        // The answer now belongs to the client, which frees it.
        data->owner = client;
        data->appOwned = false;
        return answer;
    }
    case XTYP_POKE:
    case XTYP_EXECUTE: {
        if (type == XTYP_POKE && !itemAtom) break;
        DataHandle* data = nullptr;
        // A size of 0xFFFFFFFF means bytes is an existing data handle to pass on; otherwise new
        // client-owned data is made from the bytes.
        if (size == 0xFFFFFFFF) {
            data = FindData(reinterpret_cast<HDDEDATA>(bytes));
            if (!data) break;
        } else {
            data = FindData(NewData(client, bytes, bytes ? size : 0, itemAtom, format, false));
        }
        HDDEDATA carried = reinterpret_cast<HDDEDATA>(data);
        UINT flags = static_cast<UINT>(reinterpret_cast<uintptr_t>(
            Call(server, type, format, serverEnd, topic, type == XTYP_POKE ? itemAtom : 0, carried, 0, 0)));
        // The data is found again because the callback may have freed it; unless it is app-owned
        // it dies here, whether it was made here or passed in.
        if ((data = FindData(carried)) && !data->appOwned) DeleteData(data);
        if (result) *result = flags;
        // 1 is a success marker, not a data handle.
        if (flags & DDE_FACK) return reinterpret_cast<HDDEDATA>(1);
        SetError(client, (flags & DDE_FBUSY) ? DMLERR_BUSY : DMLERR_NOTPROCESSED);
        return nullptr;
    }
    case XTYP_ADVSTART: {
        if (!itemAtom) break;
        if (!Call(server, XTYP_ADVSTART, format, serverEnd, topic, itemAtom, nullptr, 0, 0)) {
            SetError(client, DMLERR_NOTPROCESSED);
            return nullptr;
        }
        // The server's callback may have ended the conversation.
        if (!(conv = FindConversation(end))) return nullptr;
        auto same = [&](const AdviseLoop& loop) { return loop.item == itemAtom && loop.format == format; };
        // A loop for the same item and format is kept once, so starting it again only asks the
        // server again.
        if (std::none_of(conv->loops.begin(), conv->loops.end(), same))
            conv->loops.push_back({itemAtom, format});
        return reinterpret_cast<HDDEDATA>(1);
    }
    case XTYP_ADVSTOP: {
        auto same = [&](const AdviseLoop& loop) { return loop.item == itemAtom && loop.format == format; };
        auto it = std::find_if(conv->loops.begin(), conv->loops.end(), same);
        if (it == conv->loops.end()) {
            SetError(client, DMLERR_NOTPROCESSED);
            return nullptr;
        }
        // The loop is gone before the server hears XTYP_ADVSTOP, so the client sees it stopped
        // even if the callback fails.
        conv->loops.erase(it);
        Call(server, XTYP_ADVSTOP, format, serverEnd, topic, itemAtom, nullptr, 0, 0);
        return reinterpret_cast<HDDEDATA>(1);
    }
    default: break;
    }
    SetError(client, DMLERR_INVALIDPARAMETER);
    return nullptr;
}

BOOL DdePostAdvise(DWORD id, HSZ topic, HSZ item) {
    World& world = TheWorld();
    if (!FindInstance(id)) return FALSE;
    uintptr_t topicAtom = AtomOf(topic), itemAtom = AtomOf(item);
    // Collected first: every callback below may end conversations or loops.
    struct Delivery {
        uintptr_t client;
        AdviseLoop loop;
    };
    std::vector<Delivery> deliveries;
    for (const auto& [client, conv] : world.conversations) {
        // A null topic covers every topic of this server, and a null item covers every loop.
        if (conv->server != id || (topic && conv->topic != topicAtom)) continue;
        for (const AdviseLoop& loop : conv->loops)
            if (!item || loop.item == itemAtom) deliveries.push_back({client, loop});
    }
    for (const Delivery& d : deliveries) {
        Conversation* conv = FindConversation(d.client);
        if (!conv) continue;
        const DWORD client = conv->client;
        const uintptr_t convTopic = conv->topic;
        HDDEDATA answer =
            Call(id, XTYP_ADVREQ, d.loop.format, conv->serverHandle, convTopic, d.loop.item, nullptr, 0, 0);
        DataHandle* data = FindData(answer);
        // A server that gives no data for a loop skips that delivery silently.
        if (!data) continue;
        // The client hears only if the conversation survived the server's XTYP_ADVREQ callback.
        if (FindConversation(d.client))
            Call(client, XTYP_ADVDATA, d.loop.format, d.client, convTopic, d.loop.item, answer, 0, 0);
        // The data was lent to the callback for the call only.
        if ((data = FindData(answer)) && !data->appOwned) DeleteData(data);
    }
    return TRUE;
}

HDDEDATA DdeCreateDataHandle(DWORD id, const BYTE* source, DWORD size, DWORD offset, HSZ item, UINT format,
                             UINT flags) {
    if (!FindInstance(id)) return nullptr;
    // The offset moves only the source pointer; size still counts the bytes taken from there.
    return NewData(id, source ? source + offset : nullptr, size, AtomOf(item), format,
                   flags & HDATA_APPOWNED);
}

BYTE* DdeAccessData(HDDEDATA handle, DWORD* size) {
    DataHandle* data = FindData(handle);
    // An unknown handle reports a size of 0.
    if (size) *size = data ? static_cast<DWORD>(data->bytes.size()) : 0;
    if (!data) return nullptr;
    // A non-null pointer even for empty data, as callers test the pointer.
    static BYTE empty = 0;
    return data->bytes.empty() ? &empty : data->bytes.data();
}

BOOL DdeUnaccessData(HDDEDATA handle) {
    return FindData(handle) ? TRUE : FALSE;
}

DWORD DdeGetData(HDDEDATA handle, BYTE* destination, DWORD max, DWORD offset) {
    DataHandle* data = FindData(handle);
    // An offset equal to the size is allowed and leaves nothing to copy.
    if (!data || offset > data->bytes.size()) return 0;
    DWORD available = static_cast<DWORD>(data->bytes.size()) - offset;
    if (!destination) return available;
    // With 10 bytes, offset 4 and max 3, bytes 4 to 6 are copied and 3 is returned; a null
    // destination returns the 6 available.
    DWORD n = std::min(available, max);
    if (n) std::memcpy(destination, data->bytes.data() + offset, n);
    return n;
}

BOOL DdeFreeDataHandle(HDDEDATA handle) {
    DataHandle* data = FindData(handle);
    if (!data) return FALSE;
    DeleteData(data);
    return TRUE;
}

size_t DdeStandInStringHandleUses(DWORD id) {
    Instance* instance = FindInstance(id);
    // The sum over atoms of this instance's creates and keeps less its frees.
    size_t uses = 0;
    if (instance)
        for (const auto& [atom, count] : instance->stringUses)
            uses += static_cast<size_t>(count);
    return uses;
}

size_t DdeStandInDataHandles() {
    return TheWorld().data.size();
}

size_t DdeStandInConversations(DWORD id) {
    size_t count = 0;
    for (const auto& [client, conv] : TheWorld().conversations)
        if (id == 0 || conv->client == id || conv->server == id) ++count;
    return count;
}

namespace {
struct FormatTable {
    std::vector<std::string> names; // format 0xC000 + index
};
FormatTable& Formats() {
    static FormatTable table;
    return table;
}
constexpr UINT kFirstRegisteredFormat = 0xC000;
} // namespace

UINT RegisterClipboardFormatA(const char* name) {
    // A null or empty name registers nothing and returns 0.
    if (!name || !*name) return 0;
    std::vector<std::string>& names = Formats().names;
    // The match ignores ASCII case, so "Rich Text" and then "RICH TEXT" both return 0xC000.
    for (size_t i = 0; i < names.size(); ++i)
        if (SameTextIgnoringCase(names[i], name)) return kFirstRegisteredFormat + static_cast<UINT>(i);
    // At most 0x3FFF names, so numbers stay within 0xC000 to 0xFFFE.
    if (names.size() >= 0x3FFF) return 0;
    names.push_back(name);
    return kFirstRegisteredFormat + static_cast<UINT>(names.size() - 1);
}

int GetClipboardFormatNameA(UINT format, char* buffer, int max) {
    const std::vector<std::string>& names = Formats().names;
    // Numbers below 0xC000 or beyond the last registered name give 0 and leave the buffer alone.
    if (!buffer || max <= 0 || format < kFirstRegisteredFormat ||
        format - kFirstRegisteredFormat >= names.size())
        return 0;
    const std::string& name = names[format - kFirstRegisteredFormat];
    // Truncated to max - 1 bytes and terminated, as DdeQueryStringA does.
    size_t n = std::min<size_t>(name.size(), static_cast<size_t>(max) - 1);
    std::memcpy(buffer, name.data(), n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}
