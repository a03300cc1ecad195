// Least bodies of the 5250 records and keys that the IBM key path calls, until the 5250 inbound records
// are built: they append nothing, so a 5250 key sends nothing yet.
#include "engine.h"

void ibm5250_send_aid(struct_conn*, struct_screen_buf*) {}
void ibm5250_attn_record(struct_conn*, struct_screen_buf*) {}
void ibm5250_sysreq_record(struct_conn*, struct_screen_buf*) {}
void ibm5250_help_record(struct_conn*, struct_screen_buf*, int) {}
void ibm5250_field_exit(struct_conn*, struct_screen_buf*) {}
void ibm5250_reset(struct_conn*, struct_screen_buf*) {}
