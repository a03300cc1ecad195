// The 5250 outbound data stream.
#include "engine.h"

// Records are traced and consumed; the 5250 interpreter is not in this build yet.
int IBM5250FromHost(int slot, struct_host_record* record) {
    VLToEm(static_cast<short>(slot), record->data, record->length);
    record->bytesLeft = 0;
    return 1;
}
