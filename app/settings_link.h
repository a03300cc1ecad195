// What the shell calls of the settings store, the application profile and the keyboard tables.
#pragma once

#include "color_schemes.h"
#include "profile.h"
#include "settings_store.h"
#include "term_funcs.h"
#include "wingdi.h"

// The engine's page-state queries the status panes read (terminal operations).
int IsFormsMode(int station);
int GetInsertMode(int station);
BYTE GetReceiveMode(int station);
