// Dynamic data exchange between programs, kept inside one process: string handles (case-insensitive
// atoms with a use count per instance), instances with their callback and service names, conversations
// between a client and a server instance, synchronous client transactions, data handles and advise loops.
// Every call runs the partner's callback at once on the calling thread, so instances are used from one
// thread, as the Windows library binds an instance to the thread that made it.
#pragma once

#include "wintypes.h"

#include <cstddef>
#include <cstdint>

typedef uintptr_t ULONG_PTR;
typedef struct HSZ__* HSZ;
typedef struct HCONV__* HCONV;
typedef struct HDDEDATA__* HDDEDATA;
typedef HDDEDATA (*PFNCALLBACK)(UINT type, UINT format, HCONV conv, HSZ hsz1, HSZ hsz2, HDDEDATA data,
                                ULONG_PTR data1, ULONG_PTR data2);

// What a client asks for when it connects; the stand-in passes it on to the server unread.
struct CONVCONTEXT {
    UINT cb;
    UINT wFlags;
    UINT wCountryID;
    int iCodePage;
    DWORD dwLangID;
    DWORD dwSecurity;
};

constexpr int CP_WINANSI = 1004;

// Initialisation flags (accepted; the stand-in filters nothing).
constexpr DWORD APPCLASS_STANDARD = 0x00000000;
constexpr DWORD APPCMD_CLIENTONLY = 0x00000010;

// Transaction types.
constexpr UINT XCLASS_BOOL = 0x1000;
constexpr UINT XCLASS_DATA = 0x2000;
constexpr UINT XCLASS_FLAGS = 0x4000;
constexpr UINT XCLASS_NOTIFICATION = 0x8000;
constexpr UINT XTYPF_NOBLOCK = 0x0002;
constexpr UINT XTYPF_NODATA = 0x0004;
constexpr UINT XTYPF_ACKREQ = 0x0008;
constexpr UINT XTYP_ERROR = 0x0000 | XCLASS_NOTIFICATION | XTYPF_NOBLOCK;
constexpr UINT XTYP_ADVDATA = 0x0010 | XCLASS_FLAGS;
constexpr UINT XTYP_ADVREQ = 0x0020 | XCLASS_DATA | XTYPF_NOBLOCK;
constexpr UINT XTYP_ADVSTART = 0x0030 | XCLASS_BOOL;
constexpr UINT XTYP_ADVSTOP = 0x0040 | XCLASS_NOTIFICATION;
constexpr UINT XTYP_EXECUTE = 0x0050 | XCLASS_FLAGS;
constexpr UINT XTYP_CONNECT = 0x0060 | XCLASS_BOOL | XTYPF_NOBLOCK;
constexpr UINT XTYP_CONNECT_CONFIRM = 0x0070 | XCLASS_NOTIFICATION | XTYPF_NOBLOCK;
constexpr UINT XTYP_XACT_COMPLETE = 0x0080 | XCLASS_NOTIFICATION;
constexpr UINT XTYP_POKE = 0x0090 | XCLASS_FLAGS;
constexpr UINT XTYP_REGISTER = 0x00A0 | XCLASS_NOTIFICATION | XTYPF_NOBLOCK;
constexpr UINT XTYP_REQUEST = 0x00B0 | XCLASS_DATA;
constexpr UINT XTYP_DISCONNECT = 0x00C0 | XCLASS_NOTIFICATION | XTYPF_NOBLOCK;
constexpr UINT XTYP_UNREGISTER = 0x00D0 | XCLASS_NOTIFICATION | XTYPF_NOBLOCK;
constexpr UINT XTYP_WILDCONNECT = 0x00E0 | XCLASS_DATA | XTYPF_NOBLOCK;

// Answers of a server's callback to poke, execute and advise data.
constexpr UINT DDE_FACK = 0x8000;
constexpr UINT DDE_FBUSY = 0x4000;
constexpr UINT DDE_FNOTPROCESSED = 0x0000;

// Service-name operations.
constexpr UINT DNS_REGISTER = 0x0001;
constexpr UINT DNS_UNREGISTER = 0x0002;

// Data handles the creating instance keeps (not freed by the transaction that carries them).
constexpr UINT HDATA_APPOWNED = 0x0001;

constexpr DWORD TIMEOUT_ASYNC = 0xFFFFFFFF;

// Error codes of DdeGetLastError.
constexpr UINT DMLERR_NO_ERROR = 0;
constexpr UINT DMLERR_BUSY = 0x4001;
constexpr UINT DMLERR_DLL_NOT_INITIALIZED = 0x4003;
constexpr UINT DMLERR_DLL_USAGE = 0x4004;
constexpr UINT DMLERR_INVALIDPARAMETER = 0x4006;
constexpr UINT DMLERR_NOTPROCESSED = 0x4009;
constexpr UINT DMLERR_NO_CONV_ESTABLISHED = 0x400A;
constexpr UINT DMLERR_REENTRANCY = 0x400D;

// Predefined clipboard formats.
constexpr UINT CF_TEXT = 1;
constexpr UINT CF_BITMAP = 2;
constexpr UINT CF_METAFILEPICT = 3;
constexpr UINT CF_SYLK = 4;
constexpr UINT CF_DIF = 5;
constexpr UINT CF_TIFF = 6;
constexpr UINT CF_OEMTEXT = 7;
constexpr UINT CF_DIB = 8;
constexpr UINT CF_PALETTE = 9;
constexpr UINT CF_PENDATA = 10;
constexpr UINT CF_RIFF = 11;
constexpr UINT CF_WAVE = 12;

// Instances.
UINT DdeInitializeA(DWORD* instance, PFNCALLBACK callback, DWORD flags, DWORD reserved);
// Ends every conversation of the instance (its partners see XTYP_DISCONNECT), unregisters its services
// and frees its string and data handles.
BOOL DdeUninitialize(DWORD instance);
// The instance's last error, which the call clears.
UINT DdeGetLastError(DWORD instance);

// String handles: one handle per text whatever its letter case; each create adds a use, each free takes one.
HSZ DdeCreateStringHandleA(DWORD instance, const char* text, int codePage);
BOOL DdeFreeStringHandle(DWORD instance, HSZ hsz);
BOOL DdeKeepStringHandle(DWORD instance, HSZ hsz);
// Copies the text (at most max - 1 characters and a terminator) and returns its length; with a null
// buffer only the length.
DWORD DdeQueryStringA(DWORD instance, HSZ hsz, char* buffer, DWORD max, int codePage);
// 0 when both name the same text without regard to case; -1 or 1 otherwise, a null handle sorting first.
int DdeCmpStringHandles(HSZ a, HSZ b);

// Registers (DNS_REGISTER) or unregisters (DNS_UNREGISTER; a null name: all) a service of the instance.
HDDEDATA DdeNameService(DWORD instance, HSZ service, HSZ reserved, UINT command);

// Conversations. A null service connects to the first server that accepts the topic.
HCONV DdeConnect(DWORD instance, HSZ service, HSZ topic, CONVCONTEXT* context);
BOOL DdeDisconnect(HCONV conv);

// A synchronous transaction of the client side (the time-out is accepted; the partner answers at once).
// data/size: the bytes for poke and execute (size 0xFFFFFFFF: data is a data handle). Request answers
// with a data handle the caller frees; the others answer a non-null value on success.
HDDEDATA DdeClientTransaction(BYTE* data, DWORD size, HCONV conv, HSZ item, UINT format, UINT type,
                              DWORD timeout, DWORD* result);
// Sends the changed item to every advise loop of the instance's conversations on that topic and item.
BOOL DdePostAdvise(DWORD instance, HSZ topic, HSZ item);

// Data handles.
HDDEDATA DdeCreateDataHandle(DWORD instance, const BYTE* source, DWORD size, DWORD offset, HSZ item,
                             UINT format, UINT flags);
BYTE* DdeAccessData(HDDEDATA data, DWORD* size);
BOOL DdeUnaccessData(HDDEDATA data);
DWORD DdeGetData(HDDEDATA data, BYTE* destination, DWORD max, DWORD offset);
BOOL DdeFreeDataHandle(HDDEDATA data);

// What tests look at: live string handle uses of an instance, live data handles, live conversations
// (both sides counted once) of an instance or, for 0, of all instances.
size_t DdeStandInStringHandleUses(DWORD instance);
size_t DdeStandInDataHandles();
size_t DdeStandInConversations(DWORD instance);

// Registered clipboard formats: ids from 0xC000, one per name without regard to case.
UINT RegisterClipboardFormatA(const char* name);
// Copies a registered format's name (at most max - 1 characters and a terminator); 0 for predefined and
// unknown formats.
int GetClipboardFormatNameA(UINT format, char* buffer, int max);
