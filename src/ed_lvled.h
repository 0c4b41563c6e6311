// The level editor: places blocks of the current mission's sprite sets into the game's
// current level (slot 0 of the level store) and saves it back to its file.
#ifndef ED_LVLED_H
#define ED_LVLED_H

#include "ed.h"

enum {
    LVLED_VIEW_W = 22,          // detail view, in blocks
    LVLED_VIEW_H = 16,
    LVLED_VIEW_X = 278,         // detail view, window pixels
    LVLED_VIEW_Y = 2,
    LVLED_VIEW_MAX_X = 106,     // the view's corner keeps the view inside the level
    LVLED_VIEW_MAX_Y = 84,
    LVLED_PALETTE_Y = 336,
    LVLED_STATUS_X = 278,       // save results, under the level name
    LVLED_STATUS_Y = 282,
    LVLED_INFO_Y = 290,         // the block under the pointer, three lines
    LVLED_UNDO_STEPS = 256,     // the oldest steps go beyond this
    LVLED_TOOLS_Y = 208,        // the further tools' list, under the overview
    LVLED_TOOLS_CHARS = 34,     // it has room up to the detail view's left
    LVLED_TOOLS_LINES = 12      // and down to the brushes
};

// Kept from one visit to the next (the level itself is reloaded each time). The level
// being edited is an index of its own: the game's current level has the name g_nLevel.
extern int g_nEditLevel;
extern int levelview_x, levelview_y;    // detail view's top-left block
extern int sprite0a, sprite0b;          // left-button brush: set, sprite
extern int sprite1a, sprite1b;          // right-button brush
extern bool bLevelFore;                 // edit (and show) the foreground layer
extern bool bShowBack;                  // show background sprites in the detail view
extern bool bflagleft, bflagright, bflagup, bflagdown;

void LVLED_Init(int level);
switch_e LVLED_MainLoop();
void LVLED_Kill();
bool LVLED_GetLevelFore();
// True while slot 0 holds changes that have not been saved.
bool LVLED_Modified();
// Undo history: every block written between the outermost Begin and End is one step.
void LVLED_BeginStep();
void LVLED_EndStep();
// False when there was nothing to undo (redo).
bool LVLED_Undo();
bool LVLED_Redo();
int LVLED_UndoSteps();
// True when the level file could not be read and the editor works on a new, empty level.
bool LVLED_IsNewLevel();

// Clamps the index into the mission's level list.
void SelectLevel(int level);
// The one place a block is written: outside the level, or with a set or sprite a block
// cannot hold, nothing happens.
void SetLevel(int x, int y, int set, int sprite, bool fore);
// Fills row y left and right of x, on the background, with the left brush.
void LevelFill(int x, int y);
void MoveMinimap(int x, int y);

#endif
