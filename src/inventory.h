// What the hero carries: up to ten things, owned here, drawn beside the view.
#ifndef INVENTORY_H
#define INVENTORY_H

#include <vector>

class CThing;

enum { INV_MAX_ITEMS = 10 };

struct SInvItem {
    CThing* pThing;     // owned
    bool bPersistent;   // carried out of a completed level
};

extern std::vector<SInvItem> g_apInventory;

int InvGetSize();
CThing* InvGetItem(int nIndex);         // null when out of range
bool InvAdd(CThing* pThing);            // false when full (or null); the caller keeps it
void InvRemove(CThing* pThing);         // gives the thing back to the caller
void InvMakeAllPersistent();
void InvClear();                        // level start: drops what is not kept
void InvEmpty();                        // deletes every item
void InvDraw();

#endif
