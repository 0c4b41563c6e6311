// What the hero carries: up to ten things, owned here, drawn beside the view, and
// written to / read from the saved game as its last section.
#ifndef INVENTORY_H
#define INVENTORY_H

#include <cstdio>
#include <vector>

class CThing;

enum { INV_MAX_ITEMS = 10 };

struct SInvItem {
    CThing* pThing;     // owned
    bool bPersistent;   // carried out of a completed level, or restored from a saved game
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

// The saved-game section: a count line, then "type set sprite" per persistent item.
void InvSave(FILE* pFile);
// Replaces the inventory by the section at the file's position. A section whose count
// cannot be read leaves the inventory as it was.
void InvLoad(FILE* pFile);

// The two halves of InvLoad, so that the saved game can check everything it reads
// before it changes the running game.
bool InvReadCount(FILE* pFile, int& nCount);   // false: missing, not a number, or negative
void InvLoadItems(FILE* pFile, int nCount);    // empties, then reads up to nCount items

// Next number of a saved game. Like formatted input, any white space (line ends too)
// may come before it; unlike it, a word that is not wholly a decimal int ("12x", a
// number too large for an int, an endless run of digits) is refused, not half-read.
// False at the end of the file too.
bool InvReadInt(FILE* pFile, int& nValue);

#endif
