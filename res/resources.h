// The program's resources as tables in code: strings, menus, accelerators, toolbar layouts, and the images
// we draw ourselves (toolbar strips with a magenta mask colour, icons and the About picture).
#pragma once

#include "resource.h"

#include <QIcon>
#include <QImage>

#include <vector>

// The text of a string resource, or null when the id has none.
const char* LoadResourceString(UINT id);

struct MenuEntry {
    enum Kind { Item, Separator, Popup, EndPopup };
    Kind kind;
    UINT id;          // Item only
    const char* text; // Item and Popup: "&" marks the access key, a shortcut follows a tab
};
// The entries of menu 112 or 115, popups nested between Popup and EndPopup; empty for other ids.
const std::vector<MenuEntry>& LoadMenuResource(UINT id);

struct AcceleratorEntry {
    const char* keys; // in QKeySequence's portable text form
    UINT id;
};
const std::vector<AcceleratorEntry>& LoadAcceleratorResource(UINT id);

// A toolbar's buttons in order; 0 is a separator. Empty for an unknown id.
const std::vector<UINT>& LoadToolbarResource(UINT id);

// A toolbar image strip: one square image per button (separators take none) on the mask colour 0xFF00FF.
// The Configure Options tree images are 16 by 15 on white. A null image for an unknown id.
QImage LoadBitmapResource(UINT id);
// One button image of a command in a size and look (0 normal, 1 hot, 2 disabled), transparent background.
QImage DrawCommandImage(UINT commandId, int size, int look);
// The picture of the About box and the splash.
QImage LoadPicture();
// The program's icon (169) or the session icon (115).
QIcon LoadIconResource(UINT id);

// "1, 0, 0, 0": the product version as the version resource holds it.
const char* ProductVersionResource();
