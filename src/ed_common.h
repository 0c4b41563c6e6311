// What both editors share: set-up and tear-down, the current sprite set and sprite,
// sprite-attribute access, and the small drawing services their screens are made of.
#ifndef ED_COMMON_H
#define ED_COMMON_H

#include <cstddef>
#include <string>

#include "ed.h"
#include "vxgraph.h"

class vxImage;
class CSpriteData;

// Kept from one visit of the editors to the next.
extern int g_iSpriteset;    // current sprite set, 0-255
extern int g_iSprite;       // current sprite, 0-127
extern vxImage* pFont;      // the editors' 8x8 font; only while the editors run

// Where the box-contents read-out goes; each editor's mode picks its own place.
extern int dbc_ox, dbc_oy;

enum { ED_STATUS_MS = 4000 };   // how long a status line stays up

void ED_CommonInit();
void ED_CommonKill();
// The mouse pointer is shown while an editor runs (not in a test play).
void ED_ShowPointer(bool bShow);

// ---- Current sprite and set ----------------------------------------------------------
int ED_GetCurrSprite();
int ED_GetCurrSpriteSet();
void ED_SetCurrSpriteSet(int set);
int ED_IncCurrSprite(int delta);
int ED_IncCurrSpriteSet(int delta);
// The sprite editor's set change: the nearest existing set in the asked direction.
void ED_SetSpriteSet(int wanted);
// Makes `sprite` (wrapped into 0-127) current and moves the markers of a palette whose
// top-left corner is (x0, y0).
void ED_SetSprite(int sprite, int x0, int y0);

// The set, or null when the mission lacks it (or there is no mission).
CSpriteData* ED_SpriteData(int set);
bool ED_SpriteSetExists(int set);
// From `from` (wrapped into 0-255), stepping by `step` (+1 or -1) with wrap-around, the
// first set the mission has; -1 when it has none.
int ED_FindSpriteSet(int from, int step);

// ---- Sprite attributes (set number, sprite index) ----------------------------------
// Reads of a missing set or sprite give 0 (black for the colour); writes to one do nothing.
int ED_GetSpriteType(int set, int n);
void ED_SetSpriteType(int set, int n, int type);
int ED_GetSpriteExtra(int set, int n, int i);
// Negative values are stored as 0; redraws the extra's read-out.
void ED_SetSpriteExtra(int set, int n, int i, int value);
vxColor ED_GetSpriteColor(int set, int n);

// What extra i means for a sprite of `type`, or null when the game reads nothing there.
const char* ED_ExtraLabel(int type, int i);
// The type's name without its number ("Key"), "" for a type without one.
const char* ED_TypeName(int type);

// ---- Drawing, all on the window ---------------------------------------------------
void ED_ClearScreen();
void ED_FlipBuffers();
void ED_DrawString(int x, int y, const char* text);
void ED_DrawStringClear(int x, int y, const char* text);
void ED_DrawSprite(int x, int y, int set, int n);
void ED_SpriteShowExtra(int i);
void ED_SpriteShowType(bool show);
void DBC_DrawBoxContents();

// ---- Status line: how the last save (or other command) went ------------------------
void ED_ShowStatus(const char* text);
// A status line that stays up until the next one replaces it.
void ED_ShowStatusUntilReplaced(const char* text);
// The line while it is up, else "".
const char* ED_StatusText();
void ED_DrawStatus(int x, int y);

// ---- The editor loop and leaving with unsaved edits -------------------------------
// Stays on the status line until answered: F1 saves and leaves, Escape discards and
// leaves, any other key stays.
extern const char* const ED_LEAVE_PROMPT;

// What one editor brings to the loop both run.
struct SEditorSteps {
    void (*pfnRedraw)();        // the whole screen, flipped
    switch_e (*pfnFrame)();     // one frame's keys and mouse: the mode to leave for, or SWITCH_NONE
    bool (*pfnModified)();      // edits not yet saved
    void (*pfnSave)();          // a save that fails leaves pfnModified true
    void (*pfnDiscard)();       // drops the edits; null when leaving drops them anyway
    void (*pfnKeepUnsaved)();   // on a quit request: the edits go beside their files
    switch_e eOther;            // the other editor, which the loop returns rather than quits for
};
// Frames until the editor is left; returns eOther or SWITCH_QUIT.
switch_e ED_EditorLoop(const SEditorSteps& steps);
// For a frame whose leave key (Escape, or the key to the other editor) is down: true to
// leave for eTo now; with unsaved edits a fresh press puts the prompt up instead.
bool ED_LeaveNow(int nKey, switch_e eTo);

// ---- Edits not yet saved ------------------------------------------------------------
// A quit waits for no one to save: unsaved edits are written beside their file under
// this name, and the file itself is left as it was.
std::string ED_UnsavedName(const char* szFile);   // "<file>.unsaved"

// ---- Modifier keys, from the key table or the modifier state ---------------------
bool ED_CtrlDown();
bool ED_AltDown();
// Shift has no key code: only the modifier state knows it.
bool ED_ShiftDown();

#endif
