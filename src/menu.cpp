// The menu engine shared by every menu of the game.
#include "menu.h"

#include <cstring>

#include "graph.h"
#include "music.h"
#include "sys_error.h"
#include "vxinput.h"
#include "vxsound.h"
#include "vxstring.h"
#include "vxtime.h"

CMenu::CMenu(const char* name)
    : m_pItems(nullptr),
      m_pCursor(nullptr),
      m_nXOffset(-1),
      m_nYOffset(-1),
      m_nSize(-1),
      m_clrBack(0, 0, 0, 255),
      m_nSoundMove((unsigned int)-1),
      m_szName(vxStrDeepCopy(name)) {}

CMenu::~CMenu() {
    SYS_DEBUG("CMenu::~CMenu (%s)\n", m_szName ? m_szName : "");
    SYS_DEBUG("CMenu::~CMenu ()ok\n");
    SYS_DEBUG("TODO: items and cursor are not deleted b/c in most cases the yare static strings. "
              "May need some changes later\n");
    delete[] m_szName;
}

namespace {

// Up and Down act once per press, across runs of any menu.
bool bkeyup = false;
bool bkeymusic = false;
bool bkeydown = false;

const unsigned char kNoCursor[] = {0};

inline int TextLength(const char* s) { return s ? (int)strlen(s) : 0; }

void DrawRows(CMenu* menu) {
    const SMenuItem* items = menu->getItems();
    const int x = menu->getXOffset();
    const int y = menu->getYOffset();
    vxgSetColorFore(pVisBack, menu->getClrBack());
    for (int i = 0; i < menu->getSize(); ++i) {
        const int yRow = y + 8 * i;
        vxgDrawBox(pVisBack, x, yRow, 8 * TextLength(items[i].text), 8);
        if (g_pFont8x8) GraphDrawString(pVisBack, g_pFont8x8, x, yRow, items[i].text);
    }
}

}  // namespace

void menu_move(CMenu* menu, int& row, int delta, unsigned char glyph) {
    const int x = menu->getXOffset() + 8;
    const int size = menu->getSize();

    vxgSetColorFore(pVisBack, menu->getClrBack());
    vxgDrawBox(pVisBack, x, menu->getYOffset() + 8 * row, 8, 8);

    const int old = row;
    row += delta;
    if (row < 1) row = size - 2;
    if (row > size - 2) row = 1;
    if (row != old) vxSoundPlay(menu->getSoundMove());

    if (g_pFont8x8)
        vxgDrawImageAlpha(pVisBack, g_pFont8x8, (glyph % 32) * 8, (glyph / 32) * 8, x,
                          menu->getYOffset() + 8 * row, 8, 8);
    GraphFlip();
}

int do_menu(CMenu* menu) {
    if (!menu || !menu->getItems()) return -1;

    const unsigned char* cursor = menu->getMenuCursor();
    if (!cursor || !cursor[0]) cursor = kNoCursor;
    int glyphIndex = 0;
    int row = 1;

    const SMenuItem* items = menu->getItems();
    int size = 0;
    while (items[size].text) ++size;
    menu->setSize(size);
    // Without a choice between the two frame rows there is nothing to pick, and the
    // cursor arithmetic would land on a frame row.
    if (size < 3) return -1;

    if (menu->getXOffset() == -1) menu->setXOffset((20 - TextLength(items[0].text) / 2) * 8);
    if (menu->getYOffset() == -1) menu->setYOffset((12 - size / 2) * 8);

    DrawRows(menu);
    menu_move(menu, row, 0, cursor[glyphIndex]);
    vxiWaitForKeyUp(VXKEY_ESCAPE);

    bool running = true;
    int result = 0;
    float next = vxTimeGetTime();
    for (;;) {
        float now = vxTimeGetTime();
        bool late = false;
        if (next < now) {
            late = true;
            next = now;
        }
        while (running && (now < next || late)) {
            // Asleep until a key comes or the cursor's next frame is due; a clock of
            // our own (tests, demos) still steps 10 ms a poll, as the menus always did.
            const float fLeftMs = (next - now) * 1000.0f;
            vxTimeWaitForInput(fLeftMs < 1.0f ? 1u : (unsigned int)(fLeftMs + 0.999f), 10);
            vxiPoll();

            const unsigned char glyph = cursor[glyphIndex];
            if (g_iKeys[VXKEY_UP] && !bkeyup) menu_move(menu, row, -1, glyph);
            bkeyup = g_iKeys[VXKEY_UP] != 0;
            if (g_iKeys[VXKEY_DOWN] && !bkeydown) menu_move(menu, row, 1, glyph);
            bkeydown = g_iKeys[VXKEY_DOWN] != 0;
            if (g_iKeys[VXKEY_HOME]) menu_move(menu, row, size - row - 1, glyph);
            if (g_iKeys[VXKEY_END]) menu_move(menu, row, -row, glyph);
            if (MusicKeyPressed(g_iKeys[VXKEY_M] != 0, bkeymusic)) MusicToggle();
            bkeymusic = g_iKeys[VXKEY_M] != 0;
            if (g_iKeys[VXKEY_ENTER]) {
                running = false;
                result = row;
            }
            if (g_iKeys[VXKEY_ESCAPE] || vxiQuitRequested()) {
                result = -1;
                running = false;
            }

            now = vxTimeGetTime();
            late = false;
        }
        next = now + 0.1f;

        if (running) {
            ++glyphIndex;
            if (!cursor[glyphIndex]) glyphIndex = 0;
            menu_move(menu, row, 0, cursor[glyphIndex]);
        } else {
            // The key that closed the menu must not act again in the caller.
            vxiWaitForKeyUp(result == -1 ? VXKEY_ESCAPE : VXKEY_ENTER);
            return result;
        }
    }
}
