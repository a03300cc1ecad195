// What the shell calls of the settings store, the application profile and the keyboard tables.
#pragma once

#include "color_schemes.h"
#include "profile.h"
#include "settings_store.h"
#include "term_funcs.h"
#include "wingdi.h"
