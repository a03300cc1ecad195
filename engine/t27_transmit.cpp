// T27 transmit and the cursor report.
#include "engine.h"

// The T27 message builder is not in this build yet: nothing is sent.
int TransmitLine(struct_conn*) {
    return 0;
}
