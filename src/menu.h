// The menu engine: a framed column of rows, an animated cursor, Enter or Escape.
#ifndef MENU_H
#define MENU_H

#include "vxgraph.h"

// Menus are row arrays wrapped in a CMenu that holds their look. do_menu counts the rows, then
// polls keys and calls menu_move to shift or animate the cursor until the menu closes.
struct SMenuItem {
    unsigned char selectable;
    const char* text;       // not owned; a null text ends the rows
};

class CMenu {
public:
    explicit CMenu(const char* name);
    ~CMenu();
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;

    void setItems(SMenuItem* items) { m_pItems = items; }
    SMenuItem* getItems() const { return m_pItems; }
    void setMenuCursor(const unsigned char* cursor) { m_pCursor = cursor; }
    const unsigned char* getMenuCursor() const { return m_pCursor; }
    // -1 makes do_menu centre the menu and store the result: a 19-character first row gives (20 -
    // 9) * 8 = 88.
    void setXOffset(int nX) { m_nXOffset = nX; }
    int getXOffset() const { return m_nXOffset; }
    void setYOffset(int nY) { m_nYOffset = nY; }
    int getYOffset() const { return m_nYOffset; }
    void setSize(int n) { m_nSize = n; }
    int getSize() const { return m_nSize; }
    void setClrBack(const vxColor& c) { m_clrBack = c; }
    const vxColor& getClrBack() const { return m_clrBack; }
    void setSoundMove(unsigned int id) { m_nSoundMove = id; }
    unsigned int getSoundMove() const { return m_nSoundMove; }

private:
    SMenuItem* m_pItems;
    const unsigned char* m_pCursor;
    int m_nXOffset;
    int m_nYOffset;
    int m_nSize;
    vxColor m_clrBack;
    unsigned int m_nSoundMove;
    char* m_szName;
};

int do_menu(CMenu* menu);       // chosen row (1 .. size-2) or -1
// A delta of 0 redraws the cursor in place; otherwise row wraps within 1 .. size-2, so the size
// must already be set.
void menu_move(CMenu* menu, int& row, int delta, unsigned char glyph);

#endif
