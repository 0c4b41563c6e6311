// Editor macros: named groups of blocks read from "data/editor/macros.txt" and stamped
// into the level with the keys 1 to 9. Made with a text editor; never written here.
#ifndef ED_MACROS_H
#define ED_MACROS_H

#include <string>
#include <vector>

enum {
    MACRO_KEYS = 9,             // keys 1-9
    MACRO_LINE_SIZE = 1024,     // a line holds at most 1023 characters
    MACRO_NAME_SHOWN = 16       // characters of a name the list has room for
};

// The four arrays of aData, one entry per block each.
enum { MACRO_X = 0, MACRO_Y = 1, MACRO_SET = 2, MACRO_SPRITE = 3 };

struct SMacro {
    std::string szName;
    std::vector<int> aData[4];   // x offset, y offset (blocks), sprite set, sprite index
    int NumBlocks() const { return (int)aData[MACRO_X].size(); }
};

extern std::vector<SMacro*> g_apMacros;     // owned, in file order
extern int g_iAssignedMacros[MACRO_KEYS];   // index into g_apMacros per key, -1 none

// False when the file can't be opened (every key is then unbound).
bool LoadMacros();
bool DeleteMacros();
void ShowMacros();
// Stamps the macro bound to key index `key` (0-8) with its origin at block (x, y).
void PlaceMacro(int x, int y, int key);

// Pages of nine: page p binds keys 1-9 to macros 9p+1 to 9p+9. Loading starts on page 0.
int MacroPages();
int MacroPage();
void SetMacroPage(int page);   // clamped into the pages there are

// Adds a macro to the file, before its end line, so that it reads back as the last
// macro, and loads the file again. False (with the file untouched) when it can't be
// written.
bool AppendMacro(const SMacro& macro);

#endif
