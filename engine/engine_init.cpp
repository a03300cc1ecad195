// Engine start-up: locks, registry values, translate tables, the connection table and the stations.
#include "engine.h"

#include <cstdlib>
#include <cstring>

char g_engineRegKey[256];

// Settings the engine reads; the settings store loads them.
int g_screenRows = 24;
int g_doCandeEditing;
int g_dontSendBackCande;
int g_useAlternateDelimiters;
int g_initialAutoflipToLocal;

int TRQReadRegistry() {
    g_translateFile[0] = 0;
    ReadRegistryValue(g_engineRegKey, "TranslateFile", g_translateFile, sizeof g_translateFile,
                      HKEY_LOCAL_MACHINE);
    LoadTranslateFile(g_translateFile);
    g_maxConns = 10;
    return 0;
}

int InitHostEngine(void*) {
    InitializeCriticalSection(&g_logLock);
    InitializeCriticalSection(&g_bufPoolLock);
    InitializeCriticalSection(&g_connLock);
    std::snprintf(g_engineRegKey, sizeof g_engineRegKey, "%s", "SOFTWARE\\Corvelle\\Quovera");
    TRQReadRegistry();
    ShutdownHostEngine(); // a second start-up (tests) begins from nothing
    g_connTable =
        static_cast<struct_conn*>(std::calloc(static_cast<size_t>(g_maxConns) + 1, sizeof(struct_conn)));
    if (g_connTable)
        for (int i = 0; i <= g_maxConns; ++i)
            g_connTable[i].sock = INVALID_SOCKET;
    InitVorlanStuff();
    if (g_debugLevel > 2) LogPrintf("DLL init complete; returning %d", 1);
    return 1;
}

void ShutdownHostEngine() {
    if (g_connTable) {
        for (int i = 1; i <= g_maxConns; ++i)
            if (g_connTable[i].inUse) CleanupConn(&g_connTable[i], 1, 0);
    }
    free_buf_tables();
    std::free(g_connTable);
    g_connTable = nullptr;
}
