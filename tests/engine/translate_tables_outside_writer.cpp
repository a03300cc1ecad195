// Must not compile: outside translate_tables.cpp the translate tables are reached only through their
// read-only views, so SetTranslateTables stays their one writer and every change is counted. The test
// around this file passes on the compiler's refusal.
#include "engine.h"

void WriteTheTableBehindTheView() {
    translate_store::ebc2asc[0x40] = 0x41;
}
