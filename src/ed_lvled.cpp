// The level editor. Works on slot 0 of the level store, which the game reloads from the
// file when the editor closes: only F1 makes an edit last.
#include "ed_lvled.h"

#include <cstdio>
#include <cstring>
#include <deque>
#include <vector>
#include <new>
#include <string>
#include <unistd.h>

#include "ed_common.h"
#include "ed_lvcheck.h"
#include "ed_macros.h"
#include "game.h"
#include "graph.h"
#include "level.h"
#include "mission.h"
#include "paths.h"
#include "sys_error.h"
#include "sys_log.h"
#include "thing.h"
#include "vxinput.h"
#include "vxtime.h"

int g_nEditLevel = 0;
int levelview_x = 0, levelview_y = 0;
int sprite0a = 0, sprite0b = 0;
int sprite1a = 0, sprite1b = 0;
bool bLevelFore = false;
bool bShowBack = true;
bool bflagleft = false, bflagright = false, bflagup = false, bflagdown = false;

namespace {

bool s_bHaveLevel = false;  // slot 0 holds the level being edited
// The level as its file holds it (or as a new level starts): what "unsaved" is told by.
std::vector<unsigned char> s_aSaved;

// One undo step: the blocks one stroke, fill, macro, paste or clear changed, in the order
// it changed them. Undoing runs them backwards, so a block changed twice ends as it began.
struct SBlockChange {
    int x, y;
    SLevelBlock before, after;
};
typedef std::vector<SBlockChange> EditStep;
std::deque<EditStep> s_aUndo, s_aRedo;
EditStep s_open;            // the step being made
int s_nOpenDepth = 0;       // steps may nest (a fill during a stroke joins the stroke)
bool s_bNewLevel = false;

// The rectangle Shift + drag marked on the detail view, in level blocks.
struct SSelection {
    bool bActive = false;
    int nAnchorX = 0, nAnchorY = 0, nEndX = 0, nEndY = 0;
    int Left() const { return nAnchorX < nEndX ? nAnchorX : nEndX; }
    int Top() const { return nAnchorY < nEndY ? nAnchorY : nEndY; }
    int Width() const { return (nAnchorX > nEndX ? nAnchorX - nEndX : nEndX - nAnchorX) + 1; }
    int Height() const { return (nAnchorY > nEndY ? nAnchorY - nEndY : nEndY - nAnchorY) + 1; }
} s_selection;

const char* const kInstructions[] = {
    "- Instructions: ----------",
    "1-9     Place macros 1-9",
    "Arrows  Move",
    "Alt+Clk MoveTo",
    "F4      Sprite editor",
    "X       Toggle foreground",
    "Z       Toggle background",
    "F1      Save level",
    "F       Horizontal fill",
    "M       Next spriteset",
    "N       Previous spriteset",
    "^C+M    Next level",
    "^C+N    Previous level",
    "ESC     Quit",
    "--------------------------",
};

// The tools beyond the list above, under the overview.
const char* const kMoreTools[] = {
    "- More: -------------------------",
    "^Z ^Y   Undo, redo (also ^Shift+Z)",
    "Shft+Drg Select; Shft+RClk drop",
    "^C ^X   Copy, cut selection",
    "^V      Paste at the pointer",
    "BkSpc   Clear selection",
    "^A      Selection as new macro",
    "PgUp/Dn Macro page",
    "^Click  Pick the brush there",
    "O       Thing overlay",
    "C       Check the level; hide",
    "T       Test play; ESC or T back",
};

inline bool Between(int v, int lo, int hi) { return v >= lo && v <= hi; }
inline bool OnOverview(int x, int y) { return Between(x, 0, 255) && Between(y, 0, 199); }
inline bool OnDetailView(int x, int y) {
    return Between(x, LVLED_VIEW_X, LVLED_VIEW_X + LVLED_VIEW_W * 16 - 1) &&
           Between(y, LVLED_VIEW_Y, LVLED_VIEW_Y + LVLED_VIEW_H * 16 - 1);
}
inline bool OnPalette(int x, int y) { return Between(x, 0, 255) && Between(y, LVLED_PALETTE_Y, LVLED_PALETTE_Y + 127); }
inline bool InLevel(int x, int y) { return x >= 0 && x < LEVEL_WIDTH && y >= 0 && y < LEVEL_HEIGHT; }
inline bool InDetailView(int x, int y) {
    return x >= levelview_x && x < levelview_x + LVLED_VIEW_W && y >= levelview_y && y < levelview_y + LVLED_VIEW_H;
}
// The level block under a pointer on the detail view.
inline int DetailBlockX(int px) { return levelview_x + (px - LVLED_VIEW_X) / 16; }
inline int DetailBlockY(int py) { return levelview_y + (py - LVLED_VIEW_Y) / 16; }

const char* EditLevelFile() {
    const CLevel* pLevel = g_pCurMission ? g_pCurMission->GetLevel(g_nEditLevel) : nullptr;
    return pLevel ? pLevel->GetFilename() : nullptr;
}

SLevelBlock EditBlock(int x, int y) {
    SLevelBlock b = {0, 0, 0, 0};
    if (s_bHaveLevel && InLevel(x, y)) b = level_get_block(0, x, y);
    return b;
}

// Slot 0 gets the file of g_nEditLevel. A file that does not exist yet gives an empty
// level that F1 then creates; one that exists but can't be read is left alone.
void LoadEditLevel() {
    s_bHaveLevel = s_bNewLevel = false;
    s_aUndo.clear();
    s_aRedo.clear();
    s_open.clear();
    s_nOpenDepth = 0;
    s_selection.bActive = false;
    LVCHECK_Hide();
    const char* szFile = EditLevelFile();
    if (!szFile || !szFile[0]) {
        // An empty name would open the data directory itself.
        ED_ShowStatus("This level has no file name");
        return;
    }
    unsigned char* pBuffer = level_load(0, szFile);
    if (!pBuffer) {
        const std::string sPath = M_DataName(szFile);
        if (access(M_ReadPath(sPath).c_str(), F_OK) == 0) {
            SYS_ERROR("LVLED_Init(): can't read %s; it is not edited\n", sPath.c_str());
            ED_ShowStatus("Can't read the level file");
            return;
        }
        pBuffer = level_new(0);
        if (!pBuffer) return;
        s_bNewLevel = true;
        ED_ShowStatus("New level: F1 creates its file");
    }
    level_use(0);
    s_bHaveLevel = true;
    s_aSaved.assign(pBuffer, pBuffer + LEVEL_BYTES);
}

void SaveLevel() {
    const char* szFile = EditLevelFile();
    if (!s_bHaveLevel || !szFile || !szFile[0]) {
        SYS_ERROR("LVLED: no level to save\n");
        ED_ShowStatus("No level to save!");
        return;
    }
    const int nResult = level_save(0, szFile);
    char szStatus[80];
    if (nResult == 0) {
        s_bNewLevel = false;
        s_aSaved.assign(g_pLevel, g_pLevel + LEVEL_BYTES);
        Log("Level editor: saved data/%s\n", szFile);
        snprintf(szStatus, sizeof szStatus, "Saved %.60s", szFile);
    } else {
        SYS_ERROR("LVLED: saving data/%s failed (%d)\n", szFile, nResult);
        snprintf(szStatus, sizeof szStatus, "SAVE FAILED: %.60s", szFile);
    }
    ED_ShowStatus(szStatus);
}

// The editor closes on a quit without asking; the edits go beside the level instead.
void KeepUnsavedLevel() {
    const char* szFile = EditLevelFile();
    if (!LVLED_Modified() || !szFile || !szFile[0]) return;
    const std::string sKept = ED_UnsavedName(szFile);
    const int nResult = level_save(0, sKept.c_str());
    if (nResult == 0)
        Log("Level editor: unsaved edits of data/%s kept in data/%s\n", szFile, sKept.c_str());
    else
        SYS_ERROR("Level editor: could not keep the unsaved edits of data/%s in data/%s (%d)\n",
                  szFile, sKept.c_str(), nResult);
}

void DrawOverviewBlock(int x, int y) {
    const SLevelBlock b = EditBlock(x, y);
    vxgSetColorFore(pVisMain, ED_GetSpriteColor(b.bg_set, b.bg_sprite));
    vxgDrawBox(pVisMain, x * 2, y * 2, 2, 2);
}

void DrawOverview() {
    if (!s_bHaveLevel) return;
    for (int y = 0; y < LEVEL_HEIGHT; ++y)
        for (int x = 0; x < LEVEL_WIDTH; ++x) DrawOverviewBlock(x, y);
}

// Under the overview; the blocks cover all but its right and bottom edge lines.
void DrawGrid() {
    vxgSetColorFore(pVisMain, vxColor(60, 60, 60));
    for (int x = 0; x <= LEVEL_WIDTH; ++x) vxgDrawVLine(pVisMain, x * 2, 0, LEVEL_HEIGHT * 2 + 1);
    for (int y = 0; y <= LEVEL_HEIGHT; ++y) vxgDrawHLine(pVisMain, 0, y * 2, LEVEL_WIDTH * 2 + 1);
}

void DrawOutline() {
    vxgSetColorFore(pVisMain, vxColor(255, 0, 255));
    vxgDrawRectangle(pVisMain, levelview_x * 2, levelview_y * 2, LVLED_VIEW_W * 2, LVLED_VIEW_H * 2);
}

void DrawMinimap() {
    DrawOutline();
    for (int j = 0; j < LVLED_VIEW_H; ++j)
        for (int i = 0; i < LVLED_VIEW_W; ++i) {
            const int px = LVLED_VIEW_X + i * 16, py = LVLED_VIEW_Y + j * 16;
            const SLevelBlock b = EditBlock(levelview_x + i, levelview_y + j);
            if (bShowBack && s_bHaveLevel) {
                ED_DrawSprite(px, py, b.bg_set, b.bg_sprite);
            } else {
                vxgSetColorFore(pVisMain, vxColor(0, 0, 0));
                vxgDrawBox(pVisMain, px, py, 16, 16);
            }
            if (bLevelFore && (b.fg_set != 0 || b.fg_sprite != 0)) ED_DrawSprite(px, py, b.fg_set, b.fg_sprite);
        }
}

void ShowInstructions() {
    int y = 320;
    for (const char* szLine : kInstructions) {
        ED_DrawString(420, y, szLine);
        y += 8;
    }
    y = LVLED_TOOLS_Y;
    // A check's result takes the list's place while it is shown.
    if (LVCHECK_Shown()) {
        LVCHECK_DrawList(0, y, LVLED_TOOLS_CHARS, LVLED_TOOLS_LINES);
        return;
    }
    for (const char* szLine : kMoreTools) {
        ED_DrawString(0, y, szLine);
        y += 8;
    }
}

void ShowSetTitle() {
    const CSpriteData* pData = ED_SpriteData(ED_GetCurrSpriteSet());
    const char* szSheet = (pData && pData->m_szImageFile) ? pData->m_szImageFile : "";
    char szTitle[64];
    snprintf(szTitle, sizeof szTitle, "%d,%-15.15s", ED_GetCurrSpriteSet(), szSheet);
    ED_DrawStringClear(120, 328, szTitle);
    ED_DrawString(120, 328, szTitle);
}

void DrawPalette() {
    for (int n = 0; n < SPRITES_PER_SET; ++n)
        ED_DrawSprite((n % 16) * 16, LVLED_PALETTE_Y + (n / 16) * 16, ED_GetCurrSpriteSet(), n);
    ED_SetSprite(ED_GetCurrSprite(), 0, LVLED_PALETTE_Y);
}

void ShowLevelName() {
    ED_DrawStringClear(278, 266, "                           ");
    const char* szFile = EditLevelFile();
    char szName[64];
    snprintf(szName, sizeof szName, "%.27s", (szFile && szFile[0]) ? szFile : "(no level file)");
    ED_DrawString(278, 266, szName);
}

void DrawSelection();
void DrawOverlay();
void ShowBlockUnderPointer();

void RedrawView() {
    ED_ClearScreen();
    ShowInstructions();
    if (bLevelFore) ED_DrawString(48, 308, "[FOREGROUND]");
    ShowSetTitle();
    DrawPalette();
    DrawGrid();
    DrawOverview();
    ED_DrawSprite(4, 308, sprite0a, sprite0b);
    ED_DrawSprite(24, 308, sprite1a, sprite1b);
    DBC_DrawBoxContents();
    DrawMinimap();
    DrawOverlay();
    LVCHECK_DrawMarks();
    DrawSelection();
    ShowLevelName();
    ShowMacros();
    ED_DrawStatus(LVLED_STATUS_X, LVLED_STATUS_Y);
    ShowBlockUnderPointer();
    ED_FlipBuffers();
}

// Where a stroke is being painted; a line between two frames' cells joins only cells of
// the same area.
enum EArea { AREA_NONE, AREA_OVERVIEW, AREA_DETAIL };

struct SStroke {
    EArea eArea = AREA_NONE;    // where the pointer was while a button was held last frame
    int nBlockX = 0, nBlockY = 0;
    bool bStep = false;         // the stroke's undo step is open
} s_stroke;

EArea AreaAt(int x, int y) {
    if (OnOverview(x, y)) return AREA_OVERVIEW;
    if (OnDetailView(x, y)) return AREA_DETAIL;
    return AREA_NONE;
}

void BlockAt(EArea eArea, int px, int py, int* bx, int* by) {
    if (eArea == AREA_OVERVIEW) {
        *bx = px / 2;
        *by = py / 2;
    } else {
        *bx = DetailBlockX(px);
        *by = DetailBlockY(py);
    }
}

// Every point on the line from (x0, y0) to (x1, y1), both ends included, in order.
template <typename Visit>
void ForEachPointOnLine(int x0, int y0, int x1, int y1, Visit visit) {
    const int dx = x1 > x0 ? x1 - x0 : x0 - x1, sx = x0 < x1 ? 1 : -1;
    const int dy = y1 > y0 ? y0 - y1 : y1 - y0, sy = y0 < y1 ? 1 : -1;
    int nError = dx + dy;
    for (;;) {
        visit(x0, y0);
        if (x0 == x1 && y0 == y1) return;
        const int e2 = 2 * nError;
        if (e2 >= dy) {
            nError += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            nError += dx;
            y0 += sy;
        }
    }
}

// Every block on the line from (x0, y0) to (x1, y1): a fast drag leaves no gaps.
void PaintLine(int x0, int y0, int x1, int y1, int set, int sprite) {
    ForEachPointOnLine(x0, y0, x1, y1, [&](int x, int y) { SetLevel(x, y, set, sprite, bLevelFore); });
}

// What a press does until its release, decided when it starts.
enum EStrokeKind { STROKE_PAINT, STROKE_SELECT, STROKE_IGNORE };


// Both layers of a copied rectangle, row by row; kept across levels and visits.
struct SClipboard {
    int nWidth = 0, nHeight = 0;
    std::vector<SLevelBlock> aBlocks;
} s_clipboard;

EStrokeKind s_eStrokeKind = STROKE_PAINT;

// The detail-view block nearest the pointer, also when it has left the view.
void NearestDetailBlock(int px, int py, int* bx, int* by) {
    const int cx = px < LVLED_VIEW_X ? LVLED_VIEW_X : px > LVLED_VIEW_X + LVLED_VIEW_W * 16 - 1 ? LVLED_VIEW_X + LVLED_VIEW_W * 16 - 1 : px;
    const int cy = py < LVLED_VIEW_Y ? LVLED_VIEW_Y : py > LVLED_VIEW_Y + LVLED_VIEW_H * 16 - 1 ? LVLED_VIEW_Y + LVLED_VIEW_H * 16 - 1 : py;
    *bx = DetailBlockX(cx);
    *by = DetailBlockY(cy);
}

// The sprite of the edited layer at the pointer becomes that button's brush.
void PickBrush(int px, int py, bool bLeft) {
    int bx, by;
    BlockAt(AreaAt(px, py), px, py, &bx, &by);
    const SLevelBlock b = EditBlock(bx, by);
    const int nSet = bLevelFore ? b.fg_set : b.bg_set, nSprite = bLevelFore ? b.fg_sprite : b.bg_sprite;
    (bLeft ? sprite0a : sprite1a) = nSet;
    (bLeft ? sprite0b : sprite1b) = nSprite;
    char szStatus[48];
    snprintf(szStatus, sizeof szStatus, "%s brush: %d:%d", bLeft ? "Left" : "Right", nSet, nSprite);
    ED_ShowStatus(szStatus);
}

// Shift + left drag on the detail view selects; Shift + right click drops the selection;
// Ctrl + click picks the brush.
EStrokeKind StartStroke(int px, int py, bool bLeft) {
    if (ED_CtrlDown() && AreaAt(px, py) != AREA_NONE) {
        PickBrush(px, py, bLeft);
        return STROKE_IGNORE;
    }
    if (ED_ShiftDown() && AreaAt(px, py) == AREA_DETAIL) {
        if (!bLeft) {
            s_selection.bActive = false;
            return STROKE_IGNORE;
        }
        s_selection.bActive = true;
        NearestDetailBlock(px, py, &s_selection.nAnchorX, &s_selection.nAnchorY);
        s_selection.nEndX = s_selection.nAnchorX;
        s_selection.nEndY = s_selection.nAnchorY;
        return STROKE_SELECT;
    }
    return STROKE_PAINT;
}

void EndStroke() {
    s_stroke.eArea = AREA_NONE;
    if (s_stroke.bStep) LVLED_EndStep();
    s_stroke.bStep = false;
}

void HandleMouse() {
    const int nButtons = vxiMouseButtons();
    const bool bLeft = (nButtons & 1) != 0, bRight = (nButtons & 2) != 0;
    if (!bLeft && !bRight) {
        EndStroke();
        return;
    }
    const int mx = mouse_x, my = mouse_y;
    // A stroke that starts at this poll starts where the button went down.
    int nPressX = mx, nPressY = my;
    const bool bPressed = vxiMousePressedAt(&nPressX, &nPressY);
    if (!s_stroke.bStep) {
        // From press to release, one undo step.
        LVLED_BeginStep();
        s_stroke.bStep = true;
        s_eStrokeKind = StartStroke(nPressX, nPressY, bLeft);
    }
    if (s_eStrokeKind == STROKE_SELECT) NearestDetailBlock(mx, my, &s_selection.nEndX, &s_selection.nEndY);
    if (s_eStrokeKind != STROKE_PAINT) {
        if (!(mouse_b & 3)) EndStroke();
        return;
    }
    if (s_stroke.eArea == AREA_NONE && bPressed) {
        s_stroke.eArea = AreaAt(nPressX, nPressY);
        if (s_stroke.eArea != AREA_NONE) BlockAt(s_stroke.eArea, nPressX, nPressY, &s_stroke.nBlockX, &s_stroke.nBlockY);
    }
    const EArea eArea = AreaAt(mx, my);
    if (OnPalette(mx, my)) {
        const int n = mx / 16 + ((my - LVLED_PALETTE_Y) / 16) * 16;
        if (bLeft) {
            sprite0a = ED_GetCurrSpriteSet();
            sprite0b = n;
        } else {
            sprite1a = ED_GetCurrSpriteSet();
            sprite1b = n;
        }
    } else if (eArea == AREA_OVERVIEW && ED_AltDown()) {
        if (bLeft) MoveMinimap(mx / 2 - LVLED_VIEW_W / 2, my / 2 - LVLED_VIEW_H / 2);
        s_stroke.eArea = AREA_NONE;
        if (!(mouse_b & 3)) EndStroke();
        return;
    } else if (eArea != AREA_NONE) {
        int bx, by;
        BlockAt(eArea, mx, my, &bx, &by);
        const bool bJoin = s_stroke.eArea == eArea;
        const int nSet = bLeft ? sprite0a : sprite1a, nSprite = bLeft ? sprite0b : sprite1b;
        PaintLine(bJoin ? s_stroke.nBlockX : bx, bJoin ? s_stroke.nBlockY : by, bx, by, nSet, nSprite);
        s_stroke.nBlockX = bx;
        s_stroke.nBlockY = by;
    }
    s_stroke.eArea = eArea;
    // Released already (a click within one frame): the next press is a new stroke.
    if (!(mouse_b & 3)) EndStroke();
}

// ---- Selection, clipboard and macros from the selection -------------------------------

// The block under the pointer on the overview or the detail view; false elsewhere.
bool PointerBlock(int* bx, int* by) {
    const EArea eArea = AreaAt(mouse_x, mouse_y);
    if (eArea == AREA_NONE) return false;
    BlockAt(eArea, mouse_x, mouse_y, bx, by);
    return true;
}

bool HaveSelection() {
    if (s_selection.bActive) return true;
    ED_ShowStatus("No selection: Shift + drag makes one");
    return false;
}

void CopySelection() {
    if (!HaveSelection()) return;
    s_clipboard.nWidth = s_selection.Width();
    s_clipboard.nHeight = s_selection.Height();
    s_clipboard.aBlocks.clear();
    for (int j = 0; j < s_clipboard.nHeight; ++j)
        for (int i = 0; i < s_clipboard.nWidth; ++i)
            s_clipboard.aBlocks.push_back(EditBlock(s_selection.Left() + i, s_selection.Top() + j));
    char szStatus[48];
    snprintf(szStatus, sizeof szStatus, "Copied %d x %d", s_clipboard.nWidth, s_clipboard.nHeight);
    ED_ShowStatus(szStatus);
}

// Both layers of the selection become empty, as one undo step.
void ClearSelection() {
    if (!HaveSelection()) return;
    LVLED_BeginStep();
    for (int j = 0; j < s_selection.Height(); ++j)
        for (int i = 0; i < s_selection.Width(); ++i)
            for (bool bFore : {true, false}) SetLevel(s_selection.Left() + i, s_selection.Top() + j, 0, 0, bFore);
    LVLED_EndStep();
}

// The clipboard's top-left block goes to the block under the pointer, both layers.
void Paste() {
    if (s_clipboard.aBlocks.empty()) {
        ED_ShowStatus("Nothing copied yet (Ctrl+C copies)");
        return;
    }
    int bx, by;
    if (!PointerBlock(&bx, &by)) return;
    LVLED_BeginStep();
    for (int j = 0; j < s_clipboard.nHeight; ++j)
        for (int i = 0; i < s_clipboard.nWidth; ++i) {
            const SLevelBlock& b = s_clipboard.aBlocks[j * s_clipboard.nWidth + i];
            SetLevel(bx + i, by + j, b.fg_set, b.fg_sprite, true);
            SetLevel(bx + i, by + j, b.bg_set, b.bg_sprite, false);
        }
    LVLED_EndStep();
}

// The selection's blocks of the edited layer, empty ones left out, as a new macro.
void SaveSelectionAsMacro() {
    if (!HaveSelection()) return;
    SMacro macro;
    const char* szFile = EditLevelFile();
    std::string sLevel = szFile ? szFile : "";
    const size_t nDot = sLevel.rfind('.');
    if (nDot != std::string::npos && nDot > 0) sLevel.erase(nDot);
    char szName[80];
    snprintf(szName, sizeof szName, "%.40s %d,%d %dx%d", sLevel.c_str(), s_selection.Left(), s_selection.Top(),
             s_selection.Width(), s_selection.Height());
    macro.szName = szName;
    for (int j = 0; j < s_selection.Height(); ++j)
        for (int i = 0; i < s_selection.Width(); ++i) {
            const SLevelBlock b = EditBlock(s_selection.Left() + i, s_selection.Top() + j);
            const int nSet = bLevelFore ? b.fg_set : b.bg_set, nSprite = bLevelFore ? b.fg_sprite : b.bg_sprite;
            if (nSet == 0 && nSprite == 0) continue;
            const int v[4] = {i, j, nSet, nSprite};
            for (int a = 0; a < 4; ++a) macro.aData[a].push_back(v[a]);
        }
    if (macro.NumBlocks() == 0) {
        ED_ShowStatus("The selection is empty on this layer");
        return;
    }
    if (!AppendMacro(macro)) {
        SYS_ERROR("LVLED: can't add a macro to data/editor/macros.txt\n");
        ED_ShowStatus("SAVE FAILED: data/editor/macros.txt");
        return;
    }
    // Show the new macro at once: the page it is on.
    const int nIndex = (int)g_apMacros.size() - 1;
    SetMacroPage(nIndex / MACRO_KEYS);
    char szStatus[64];
    snprintf(szStatus, sizeof szStatus, "Saved as macro %d, key %d", nIndex + 1, nIndex % MACRO_KEYS + 1);
    ED_ShowStatus(szStatus);
}

void HandleSelectionKeys() {
    if (vxiKeyPressed(VXKEY_PGUP)) SetMacroPage(MacroPage() - 1);
    if (vxiKeyPressed(VXKEY_PGDN)) SetMacroPage(MacroPage() + 1);
    if (vxiKeyPressed(VXKEY_BACKSPACE)) ClearSelection();
    if (!ED_CtrlDown()) return;
    if (vxiKeyPressed(VXKEY_C)) CopySelection();
    if (vxiKeyPressed(VXKEY_X) && s_selection.bActive) {
        CopySelection();
        ClearSelection();
    } else if (vxiKeyPressed(VXKEY_X)) {
        HaveSelection();
    }
    if (vxiKeyPressed(VXKEY_V)) Paste();
    if (vxiKeyPressed(VXKEY_A)) SaveSelectionAsMacro();
}

// ---- What the blocks are: the read-out under the pointer and the thing overlay ----------

bool s_bOverlay = false;

struct SLayerSprite {
    int nSet, nSprite;
};
SLayerSprite LayerSprite(const SLevelBlock& b, bool bFore) {
    return bFore ? SLayerSprite{b.fg_set, b.fg_sprite} : SLayerSprite{b.bg_set, b.bg_sprite};
}
int LayerType(const SLevelBlock& b, bool bFore) {
    const SLayerSprite s = LayerSprite(b, bFore);
    return ED_GetSpriteType(s.nSet, s.nSprite);
}
int LayerExtra(const SLevelBlock& b, bool bFore, int i) {
    const SLayerSprite s = LayerSprite(b, bFore);
    return ED_GetSpriteExtra(s.nSet, s.nSprite, i);
}

// Where the teleporter at (x, y) sends the hero: the first other teleporter of its id in
// the order the level makes them (row by row, foreground before background).
bool TeleporterTarget(int x, int y, int nId, int* tx, int* ty) {
    for (int cy = 0; cy < LEVEL_HEIGHT; ++cy)
        for (int cx = 0; cx < LEVEL_WIDTH; ++cx) {
            if (cx == x && cy == y) continue;
            const SLevelBlock b = EditBlock(cx, cy);
            for (bool bFore : {true, false})
                if (LayerType(b, bFore) == TYPE_TELEPORTER && LayerExtra(b, bFore, 0) == nId) {
                    *tx = cx;
                    *ty = cy;
                    return true;
                }
        }
    return false;
}

// What the thing on one layer of block (x, y) is set up to do, or "" for a plain block.
std::string ThingNote(int x, int y, bool bFore) {
    const SLevelBlock b = EditBlock(x, y);
    const int nType = LayerType(b, bFore);
    char szNote[64] = "";
    switch (nType) {
    case TYPE_KEY:
    case TYPE_DOOR:
    case TYPE_DOORACTIVATOR:
        snprintf(szNote, sizeof szNote, "%s door id %d", ED_TypeName(nType), LayerExtra(b, bFore, 0));
        break;
    case TYPE_TELEPORTER: {
        int tx, ty;
        const int nId = LayerExtra(b, bFore, 0);
        if (TeleporterTarget(x, y, nId, &tx, &ty))
            snprintf(szNote, sizeof szNote, "Teleporter %d to %d,%d", nId, tx, ty);
        else
            snprintf(szNote, sizeof szNote, "Teleporter %d, no partner!", nId);
        break;
    }
    case TYPE_BOX: {
        const int nSet = LayerExtra(b, bFore, 10), nSprite = LayerExtra(b, bFore, 11);
        snprintf(szNote, sizeof szNote, "Box holds %d:%d %s", nSet, nSprite, ED_TypeName(ED_GetSpriteType(nSet, nSprite)));
        break;
    }
    case TYPE_CONVEYOR:
        snprintf(szNote, sizeof szNote, "Conveyor runs %s", LayerExtra(b, bFore, 0) ? "right" : "left");
        break;
    case TYPE_HEROSTART:
        snprintf(szNote, sizeof szNote, "The hero starts here");
        break;
    case TYPE_EXIT:
        snprintf(szNote, sizeof szNote, "The level's exit");
        break;
    default:
        break;
    }
    return szNote;
}

// Three lines under the status line: the cell, each layer's set, sprite and type, and
// what a thing there is set up to do.
void ShowBlockUnderPointer() {
    int bx, by;
    if (!s_bHaveLevel || !PointerBlock(&bx, &by)) return;
    const SLevelBlock b = EditBlock(bx, by);
    char szCell[16], szLine[64];
    snprintf(szCell, sizeof szCell, "%d,%d", bx, by);
    snprintf(szLine, sizeof szLine, "%s Fg %d:%d %.16s", szCell, b.fg_set, b.fg_sprite, ED_TypeName(LayerType(b, true)));
    ED_DrawString(LVLED_STATUS_X, LVLED_INFO_Y, szLine);
    // Blank where the cell is, so that the two layers line up.
    snprintf(szLine, sizeof szLine, "%*s Bg %d:%d %.16s", (int)strlen(szCell), "", b.bg_set, b.bg_sprite,
             ED_TypeName(LayerType(b, false)));
    ED_DrawString(LVLED_STATUS_X, LVLED_INFO_Y + 8, szLine);
    std::string sNote = ThingNote(bx, by, true);
    const std::string sBack = ThingNote(bx, by, false);
    if (!sBack.empty()) sNote = sNote.empty() ? sBack : sNote + "; " + sBack;
    // On a cell the check marked, what it found there comes first.
    if (const SCheckNote* pFound = LVCHECK_NoteAt(bx, by)) sNote = pFound->sText;
    snprintf(szLine, sizeof szLine, "%.45s", sNote.c_str());
    ED_DrawString(LVLED_STATUS_X, LVLED_INFO_Y + 16, szLine);
}

struct SMarker {
    const char* szLetter;   // null: no marker
    vxColor color;
    bool bShowId;
};

SMarker MarkerFor(int nType) {
    switch (nType) {
    case TYPE_HEROSTART: return {"H", vxColor(0, 255, 0), false};
    case TYPE_EXIT: return {"E", vxColor(255, 64, 64), false};
    case TYPE_KEY: return {"K", vxColor(255, 160, 0), true};
    case TYPE_DOOR: return {"D", vxColor(255, 160, 0), true};
    case TYPE_DOORACTIVATOR: return {"S", vxColor(255, 160, 0), true};
    case TYPE_TELEPORTER: return {"T", vxColor(0, 255, 255), true};
    default: return {nullptr, vxColor(0, 0, 0), false};
    }
}

// A line of single pixels on the overview, from one block's middle to another's.
void DrawOverviewLine(int x0, int y0, int x1, int y1, const vxColor& color) {
    x0 = x0 * 2 + 1;
    y0 = y0 * 2 + 1;
    x1 = x1 * 2 + 1;
    y1 = y1 * 2 + 1;
    ForEachPointOnLine(x0, y0, x1, y1, [&](int x, int y) { vxgPutPixel(pVisMain, x, y, color); });
}

// Hero start, exit, door/key/switch ids and teleporter pairs, on the overview and the
// detail view.
void DrawOverlay() {
    if (!s_bOverlay || !s_bHaveLevel) return;
    for (int y = 0; y < LEVEL_HEIGHT; ++y)
        for (int x = 0; x < LEVEL_WIDTH; ++x) {
            const SLevelBlock b = EditBlock(x, y);
            for (bool bFore : {true, false}) {
                const int nType = LayerType(b, bFore);
                const SMarker m = MarkerFor(nType);
                if (!m.szLetter) continue;
                vxgSetColorFore(pVisMain, m.color);
                vxgDrawBox(pVisMain, x * 2, y * 2, 2, 2);
                int tx, ty;
                if (nType == TYPE_TELEPORTER && TeleporterTarget(x, y, LayerExtra(b, bFore, 0), &tx, &ty))
                    DrawOverviewLine(x, y, tx, ty, m.color);
                if (!InDetailView(x, y)) continue;
                char szText[16];
                if (m.bShowId)
                    snprintf(szText, sizeof szText, "%s%d", m.szLetter, LayerExtra(b, bFore, 0));
                else
                    snprintf(szText, sizeof szText, "%s", m.szLetter);
                const int px = LVLED_VIEW_X + (x - levelview_x) * 16, py = LVLED_VIEW_Y + (y - levelview_y) * 16;
                // Cut to the view: ids of more digits stop at its edge.
                const int nRoom = (LVLED_VIEW_X + LVLED_VIEW_W * 16 - px) / 8;
                if ((int)strlen(szText) > nRoom) szText[nRoom] = '\0';
                ED_DrawStringClear(px, py + (bFore ? 0 : 8), szText);
                ED_DrawString(px, py + (bFore ? 0 : 8), szText);
            }
        }
}

// An outline of level blocks, cut to the detail view.
void DrawViewOutline(int x0, int y0, int w, int h, const vxColor& color) {
    const int vx0 = x0 > levelview_x ? x0 : levelview_x, vy0 = y0 > levelview_y ? y0 : levelview_y;
    const int vx1 = x0 + w < levelview_x + LVLED_VIEW_W ? x0 + w : levelview_x + LVLED_VIEW_W;
    const int vy1 = y0 + h < levelview_y + LVLED_VIEW_H ? y0 + h : levelview_y + LVLED_VIEW_H;
    if (vx0 >= vx1 || vy0 >= vy1) return;
    const int px0 = LVLED_VIEW_X + (vx0 - levelview_x) * 16, py0 = LVLED_VIEW_Y + (vy0 - levelview_y) * 16;
    const int pw = (vx1 - vx0) * 16, ph = (vy1 - vy0) * 16;
    vxgSetColorFore(pVisMain, color);
    if (y0 >= levelview_y) vxgDrawHLine(pVisMain, px0, py0, pw);
    if (y0 + h <= levelview_y + LVLED_VIEW_H) vxgDrawHLine(pVisMain, px0, py0 + ph - 1, pw);
    if (x0 >= levelview_x) vxgDrawVLine(pVisMain, px0, py0, ph);
    if (x0 + w <= levelview_x + LVLED_VIEW_W) vxgDrawVLine(pVisMain, px0 + pw - 1, py0, ph);
}

void DrawSelection() {
    if (!s_selection.bActive) return;
    const vxColor yellow(255, 255, 0);
    DrawViewOutline(s_selection.Left(), s_selection.Top(), s_selection.Width(), s_selection.Height(), yellow);
    vxgSetColorFore(pVisMain, yellow);
    vxgDrawRectangle(pVisMain, s_selection.Left() * 2, s_selection.Top() * 2, s_selection.Width() * 2, s_selection.Height() * 2);
}

void HandleArrows() {
    struct SArrow {
        int nKey;
        bool* pbNoted;
        int dx, dy;
    };
    const SArrow aArrows[] = {
        {VXKEY_LEFT, &bflagleft, -1, 0},
        {VXKEY_RIGHT, &bflagright, 1, 0},
        {VXKEY_UP, &bflagup, 0, -1},
        {VXKEY_DOWN, &bflagdown, 0, 1},
    };
    for (const SArrow& a : aArrows)
        if (vxiKeyDown(a.nKey)) {
            MoveMinimap(levelview_x + a.dx, levelview_y + a.dy);
            *a.pbNoted = true;
            vxTimeDelay(10);
        }
    // A tap that went up between two frames still moves a block more.
    for (const SArrow& a : aArrows)
        if (*a.pbNoted && !vxiKeyDown(a.nKey)) {
            MoveMinimap(levelview_x + a.dx, levelview_y + a.dy);
            *a.pbNoted = false;
        }
}

void HandleFillAndMacros() {
    const int mx = mouse_x, my = mouse_y;
    if (vxiKeyDown(VXKEY_F)) {
        LVLED_BeginStep();
        if (OnOverview(mx, my))
            LevelFill(mx / 2, my / 2);
        else if (OnDetailView(mx, my))
            LevelFill(DetailBlockX(mx), DetailBlockY(my));
        LVLED_EndStep();
    }
    if (OnDetailView(mx, my))
        for (int k = 0; k < MACRO_KEYS; ++k)
            if (vxiKeyDown(VXKEY_1 + k)) {
                LVLED_BeginStep();
                PlaceMacro(DetailBlockX(mx), DetailBlockY(my), k);
                LVLED_EndStep();
            }
}

// T: the level as it stands, unsaved edits and all, played from the cell under the
// pointer. The game runs inside this frame; the view, the undo steps and the selection
// wait for it unchanged.
void TestPlayAtPointer() {
    int bx, by;
    const CLevel* pLevel = g_pCurMission ? g_pCurMission->GetLevel(g_nEditLevel) : nullptr;
    if (!s_bHaveLevel || !pLevel) {
        ED_ShowStatus("No level to play");
        return;
    }
    if (!PointerBlock(&bx, &by)) {
        ED_ShowStatus("Test play: point at the cell to start on");
        return;
    }
    EndStroke();
    // The game draws only its own part of the window.
    ED_ClearScreen();
    ED_ShowPointer(false);
    vxiClearBuffer();
    const ETestPlayEnd eEnd = GameTestPlay(pLevel, bx, by, VXKEY_T);
    ED_ShowPointer(true);
    // Keys and clicks of the play are not the editor's; the pointer stays where it is.
    const int mx = mouse_x, my = mouse_y;
    vxiInit(pVisMain, 15);
    vxiClearBuffer();
    mouse_x = mx;
    mouse_y = my;
    static const char* const kEnds[] = {"Test play over", "Test play: the hero died",
                                        "Test play: the hero reached an exit", ""};
    ED_ShowStatus(kEnds[eEnd]);
}

// Ctrl+M / Ctrl+N: the next or previous level of the mission. Edits not yet saved
// would be lost by the switch, so it waits for F1 first.
void SwitchEditLevel(int nDelta) {
    if (LVLED_Modified()) {
        ED_ShowStatus("Unsaved changes: F1 saves them");
        return;
    }
    const int nBefore = g_nEditLevel;
    SelectLevel(g_nEditLevel + nDelta);
    if (g_nEditLevel != nBefore) LoadEditLevel();
}

// Ctrl+Z undoes, Ctrl+Y or Ctrl+Shift+Z redoes; Z alone still toggles the background.
void HandleUndoKeys() {
    const bool bZ = vxiKeyPressed(VXKEY_Z), bY = vxiKeyPressed(VXKEY_Y);
    if (!ED_CtrlDown()) {
        if (bZ) bShowBack = !bShowBack;
        return;
    }
    if (bZ && !ED_ShiftDown()) {
        if (!LVLED_Undo()) ED_ShowStatus("Nothing to undo");
    } else if (bY || bZ) {
        if (!LVLED_Redo()) ED_ShowStatus("Nothing to redo");
    }
}

// The level editor's own set change: the nearest existing set that way, wrapping.
void StepSpriteSet(int nStep) {
    const int nSet = ED_FindSpriteSet(ED_GetCurrSpriteSet() + nStep, nStep);
    if (nSet >= 0) ED_SetCurrSpriteSet(nSet);
}

}  // namespace

void SelectLevel(int level) {
    const int nLevels = g_pCurMission ? g_pCurMission->NumLevels() : 0;
    if (level > nLevels - 1) level = nLevels - 1;
    if (level < 0) level = 0;
    g_nEditLevel = level;
}

void LVLED_Init(int level) {
    SelectLevel(level);
    LoadEditLevel();
}

void LVLED_Kill() {}

bool LVLED_GetLevelFore() { return bLevelFore; }
bool LVLED_Modified() {
    return s_bHaveLevel && g_pLevel && s_aSaved.size() == (size_t)LEVEL_BYTES &&
           memcmp(g_pLevel, s_aSaved.data(), LEVEL_BYTES) != 0;
}

void LVLED_BeginStep() { ++s_nOpenDepth; }

void LVLED_EndStep() {
    if (s_nOpenDepth == 0 || --s_nOpenDepth > 0) return;
    if (s_open.empty()) return;
    s_aUndo.push_back(std::move(s_open));
    s_open.clear();
    while (s_aUndo.size() > (size_t)LVLED_UNDO_STEPS) s_aUndo.pop_front();
    s_aRedo.clear();
}

namespace {

void WriteBlock(int x, int y, const SLevelBlock& b) {
    unsigned char* p = level_pointer(0, x, y);
    if (!p) return;
    p[0] = b.fg_set;
    p[1] = b.fg_sprite;
    p[2] = b.bg_set;
    p[3] = b.bg_sprite;
}

// Moves the newest step of `from` to `to`, writing each block's state before (undo) or
// after (redo) it.
bool ReplayStep(std::deque<EditStep>& from, std::deque<EditStep>& to, bool bUndo) {
    // A stroke still being painted is a step of its own first.
    while (s_nOpenDepth > 0) LVLED_EndStep();
    if (from.empty() || !s_bHaveLevel) return false;
    EditStep step = std::move(from.back());
    from.pop_back();
    if (bUndo)
        for (auto it = step.rbegin(); it != step.rend(); ++it) WriteBlock(it->x, it->y, it->before);
    else
        for (const SBlockChange& c : step) WriteBlock(c.x, c.y, c.after);
    to.push_back(std::move(step));
    return true;
}

}  // namespace

bool LVLED_Undo() { return ReplayStep(s_aUndo, s_aRedo, true); }
bool LVLED_Redo() { return ReplayStep(s_aRedo, s_aUndo, false); }
int LVLED_UndoSteps() { return (int)s_aUndo.size(); }
bool LVLED_IsNewLevel() { return s_bNewLevel; }

void SetLevel(int x, int y, int set, int sprite, bool fore) {
    if (!InLevel(x, y) || !s_bHaveLevel) return;
    if (set < 0 || set > 255 || sprite < 0 || sprite >= SPRITES_PER_SET) return;
    unsigned char* pBlock = level_pointer(0, x, y);
    if (!pBlock) return;
    const int o = fore ? 0 : 2;
    if (pBlock[o] != set || pBlock[o + 1] != sprite) {
        const SLevelBlock before = EditBlock(x, y);
        pBlock[o] = (unsigned char)set;
        pBlock[o + 1] = (unsigned char)sprite;
        if (s_nOpenDepth > 0) s_open.push_back({x, y, before, EditBlock(x, y)});
    }
    if (!fore) DrawOverviewBlock(x, y);
    if (InDetailView(x, y))
        ED_DrawSprite(LVLED_VIEW_X + (x - levelview_x) * 16, LVLED_VIEW_Y + (y - levelview_y) * 16, set, sprite);
}

void LevelFill(int x, int y) {
    if (!InLevel(x, y) || !s_bHaveLevel) return;
    const SLevelBlock noted = EditBlock(x, y);
    auto Same = [&](int cx) {
        const SLevelBlock b = EditBlock(cx, y);
        return b.bg_set == noted.bg_set && b.bg_sprite == noted.bg_sprite;
    };
    for (int cx = x; cx >= 0 && Same(cx); --cx) SetLevel(cx, y, sprite0a, sprite0b, false);
    for (int cx = x + 1; cx < LEVEL_WIDTH && Same(cx); ++cx) SetLevel(cx, y, sprite0a, sprite0b, false);
}

void MoveMinimap(int x, int y) {
    if (x == levelview_x && y == levelview_y) return;
    if (x < 0) x = 0;
    if (x > LVLED_VIEW_MAX_X) x = LVLED_VIEW_MAX_X;
    if (y < 0) y = 0;
    if (y > LVLED_VIEW_MAX_Y) y = LVLED_VIEW_MAX_Y;
    levelview_x = x;
    levelview_y = y;
    DrawOutline();
}

namespace {

// The keys and mouse of one frame; returns the mode to leave for, or SWITCH_NONE to stay.
switch_e HandleFrame() {
    const bool bEscape = vxiKeyDown(VXKEY_ESCAPE);
    HandleMouse();
    HandleArrows();
    HandleFillAndMacros();
    if (vxiKeyPressed(VXKEY_F1)) SaveLevel();
    if (vxiKeyDown(VXKEY_F4) && ED_LeaveNow(VXKEY_F4, SWITCH_SPRED)) return SWITCH_SPRED;
    if (vxiKeyPressed(VXKEY_X) && !ED_CtrlDown()) bLevelFore = !bLevelFore;
    HandleUndoKeys();
    HandleSelectionKeys();
    if (vxiKeyPressed(VXKEY_O)) s_bOverlay = !s_bOverlay;
    if (vxiKeyPressed(VXKEY_T)) TestPlayAtPointer();
    if (vxiKeyPressed(VXKEY_C) && !ED_CtrlDown()) {
        if (LVCHECK_Shown())
            LVCHECK_Hide();
        else
            LVCHECK_Run();
    }

    if (ED_CtrlDown()) {
        if (vxiKeyPressed(VXKEY_M))
            SwitchEditLevel(1);
        else if (vxiKeyPressed(VXKEY_N))
            SwitchEditLevel(-1);
    } else {
        if (vxiKeyPressed(VXKEY_N)) StepSpriteSet(-1);
        if (vxiKeyPressed(VXKEY_M)) StepSpriteSet(1);
    }
    if (bEscape && ED_LeaveNow(VXKEY_ESCAPE, SWITCH_QUIT)) return SWITCH_QUIT;
    return SWITCH_NONE;
}

}  // namespace

switch_e LVLED_MainLoop() {
    s_stroke = SStroke();
    static const SEditorSteps kSteps = {RedrawView, HandleFrame, LVLED_Modified, SaveLevel, nullptr,
                                        KeepUnsavedLevel, SWITCH_SPRED};
    return ED_EditorLoop(kSteps);
}
