// Must not compile: outside translate_tables.cpp the translate tables are reached only through their
// read-only views, so SetTranslateTables stays their one writer and every change is counted. The test
// around this file passes on the compiler's refusal of both writes.
#include "engine.h"

void WriteThroughTheEbcdicToAsciiView() {
    Ebc2Asc[0x40] = 0x41;
}

void WriteThroughTheAsciiToEbcdicView() {
    Asc2Ebc[0x41] = 0x40;
}
