// The level editor's check (C): the rules a shipped level must pass, run on the level
// being edited, listed in the place of the further tools' list and marked on both maps.
#ifndef ED_LVCHECK_H
#define ED_LVCHECK_H

#include <string>
#include <vector>

struct SCheckNote {
    int x, y;               // the cell; (-1, -1) for the level as a whole
    std::string sText;
};

// Checks the level in slot 0 and shows what is wrong; the status line sums it up.
void LVCHECK_Run();
// Hides the result (C again).
void LVCHECK_Hide();
bool LVCHECK_Shown();
// What the shown result found, problems first, then unfair jumps and things out of reach.
const std::vector<SCheckNote>& LVCHECK_Notes();
// The first note for cell (x, y), or null.
const SCheckNote* LVCHECK_NoteAt(int x, int y);
// The list from (x, y) down, at most nLines lines of nChars characters.
void LVCHECK_DrawList(int x, int y, int nChars, int nLines);
// The marks on the overview and the detail view.
void LVCHECK_DrawMarks();

#endif
