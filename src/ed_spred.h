// The sprite editor: the type, flag bits and extras of the current mission's sprites
// (not their pixels), saved back to the sprite-set attribute files.
#ifndef ED_SPRED_H
#define ED_SPRED_H

#include "ed.h"

enum {
    SPRED_PALETTE_Y = 272,
    SPRED_STATUS_X = 0,     // save results, above the palette
    SPRED_STATUS_Y = 248,
    SPRED_FLAG_COUNT = 5
};

extern const char* const szFlags[SPRED_FLAG_COUNT];   // names of the bits of extra 4
extern bool bLastL, bLastR;     // mouse buttons in the previous frame

void SPRED_Init();
switch_e SPRED_MainLoop();
void SPRED_Kill();
// True while some set's attributes differ from what its file holds.
bool SPRED_Modified();

#endif
