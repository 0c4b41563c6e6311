// Services both editors share. The editors draw straight into the window and flip it;
// the game's back buffer is left alone, so the game screen comes back as it was.
#include "ed_common.h"

#include <SDL.h>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "block.h"
#include "ed_macros.h"
#include "graph.h"
#include "mission.h"
#include "paths.h"
#include "sys_error.h"
#include "thing.h"
#include "vximage.h"
#include "vxinput.h"
#include "vxtime.h"

int g_iSpriteset = 0;
int g_iSprite = 0;
vxImage* pFont = nullptr;

namespace {

std::string s_sStatus;
unsigned int s_nStatusSince = 0;
bool s_bStatusStays = false;

inline bool ValidSprite(int n) { return n >= 0 && n < SPRITES_PER_SET; }

// Brings a value into 0 .. range - 1, also from far below zero.
int Wrap(int value, int range) {
    const int m = value % range;
    return m < 0 ? m + range : m;
}

}  // namespace

void ED_CommonInit() {
    if (!LoadMacros()) SYS_WARNING_AT("src/ed_common", 54, "Failed to load macros!\n");
    delete pFont;
    pFont = new vxImage;
    pFont->Load(M_ReadPath("data/simplefont.tga").c_str());
    ED_ShowPointer(true);
    if (!vxiInit(pVisMain, 15)) {
        puts("failed init input stuff");
        fflush(stdout);
    }
    // A mission chosen since the last visit may lack the set left current then; both
    // editors only ever step between existing sets, so start them on one.
    if (!ED_SpriteSetExists(g_iSpriteset)) {
        const int nSet = ED_FindSpriteSet(0, 1);
        if (nSet >= 0) g_iSpriteset = nSet;
    }
    g_iSprite = Wrap(g_iSprite, SPRITES_PER_SET);
    s_sStatus.clear();
}

void ED_ShowPointer(bool bShow) { SDL_ShowCursor(bShow ? 1 : 0); }

void ED_CommonKill() {
    vxiInit(pVisMain, 14);
    ED_ShowPointer(false);
    delete pFont;
    pFont = nullptr;
    DeleteMacros();
    // Keys held while leaving must not act in the game.
    vxiClearBuffer();
}

// ---- Current sprite and set ----------------------------------------------------------

int ED_GetCurrSprite() { return g_iSprite; }
int ED_GetCurrSpriteSet() { return g_iSpriteset; }
void ED_SetCurrSpriteSet(int set) { g_iSpriteset = set; }
int ED_IncCurrSprite(int delta) { return g_iSprite += delta; }
int ED_IncCurrSpriteSet(int delta) { return g_iSpriteset += delta; }

CSpriteData* ED_SpriteData(int set) {
    if (!g_pCurMission) return nullptr;
    return g_pCurMission->GetSpriteData(set);
}

bool ED_SpriteSetExists(int set) { return ED_SpriteData(set) != nullptr; }

int ED_FindSpriteSet(int from, int step) {
    step = step < 0 ? -1 : 1;
    int nSet = Wrap(from, MAX_SPRITE_SETS);
    // Every number once at most: a mission without sets must not hang the editor.
    for (int i = 0; i < MAX_SPRITE_SETS; ++i) {
        if (ED_SpriteSetExists(nSet)) return nSet;
        nSet = Wrap(nSet + step, MAX_SPRITE_SETS);
    }
    return -1;
}

void ED_SetSpriteSet(int wanted) {
    if (wanted == g_iSpriteset) return;
    ED_SpriteShowType(false);
    const int nStep = wanted < g_iSpriteset ? -1 : 1;
    const int nSet = ED_FindSpriteSet(wanted, nStep);
    if (nSet >= 0) g_iSpriteset = nSet;
}

void ED_SetSprite(int sprite, int x0, int y0) {
    sprite = Wrap(sprite, SPRITES_PER_SET);

    const int p = Wrap(g_iSprite, SPRITES_PER_SET);
    ED_DrawStringClear((p % 16) * 16, y0 - 8, "VV");
    ED_DrawStringClear(x0 + 256, y0 + (p / 16) * 16, "<");
    ED_DrawStringClear(x0 + 256, y0 + (p / 16) * 16 + 8, "<");

    g_iSprite = sprite;
    char szNumber[16];
    snprintf(szNumber, sizeof szNumber, "%3d", sprite);
    ED_DrawStringClear(0, 472, szNumber);
    ED_DrawString(0, 472, szNumber);

    vxgSetColor(pVisMain, vxColor(255, 255, 0), vxColor(0, 0, 0));
    ED_DrawString((sprite % 16) * 16, y0 - 8, "VV");
    ED_DrawString(x0 + 256, y0 + (sprite / 16) * 16, "<");
    ED_DrawString(x0 + 256, y0 + (sprite / 16) * 16 + 8, "<");
}

// ---- Sprite attributes --------------------------------------------------------------

int ED_GetSpriteType(int set, int n) {
    CSpriteData* pData = ED_SpriteData(set);
    return (pData && ValidSprite(n)) ? pData->m_anType[n] : 0;
}

void ED_SetSpriteType(int set, int n, int type) {
    CSpriteData* pData = ED_SpriteData(set);
    if (pData && ValidSprite(n)) pData->m_anType[n] = type;
}

int ED_GetSpriteExtra(int set, int n, int i) {
    CSpriteData* pData = ED_SpriteData(set);
    if (!pData || !ValidSprite(n) || i < 0 || i >= SPRITE_EXTRAS) return 0;
    return pData->m_anExtras[n][i];
}

void ED_SetSpriteExtra(int set, int n, int i, int value) {
    CSpriteData* pData = ED_SpriteData(set);
    if (!pData || !ValidSprite(n) || i < 0 || i >= SPRITE_EXTRAS) return;
    pData->m_anExtras[n][i] = value < 0 ? 0 : value;
    ED_SpriteShowExtra(i);
}

vxColor ED_GetSpriteColor(int set, int n) {
    CSpriteData* pData = ED_SpriteData(set);
    if (!pData || !ValidSprite(n)) return vxColor(0, 0, 0);
    return pData->m_aAverage[n];
}

// ---- What the extras mean ----------------------------------------------------------------

namespace {

struct SExtraLabel {
    int nType, nExtra;
    const char* szLabel;
};

// The extras each thing reads when it is made, and the flags every sprite has.
const SExtraLabel kExtraLabels[] = {
    {TYPE_TELEPORTER, 0, "pair id"},
    {TYPE_CONVEYOR, 0, "runs: 0 left, else right"},
    {TYPE_LETTER, 11, "place in the word, 0-5"},
    {TYPE_BOX, 10, "contents: set"},
    {TYPE_BOX, 11, "contents: sprite"},
    {TYPE_PICKUP, 0, "health"},
    {TYPE_PICKUP, 1, "score"},
    {TYPE_PICKUP, 2, "score x 100"},
    {TYPE_POWERBOOTS, 0, "health"},
    {TYPE_POWERBOOTS, 1, "score"},
    {TYPE_POWERBOOTS, 2, "score x 100"},
    {TYPE_COKE, 0, "health"},
    {TYPE_COKE, 1, "score"},
    {TYPE_COKE, 2, "score x 100"},
    {TYPE_FLAMETHROW, 0, "flames: 0 left, else right"},
    {TYPE_KEY, 0, "door id"},
    {TYPE_DOOR, 0, "door id"},
    {TYPE_DOORACTIVATOR, 0, "door id"},
    {TYPE_FAN, 0, "blows: 0 left, else right"},
    {TYPE_FAN, 1, "ticks a frame, 0 off"},
    {TYPE_SPIKE, 0, "kind: 1 small"},
    {TYPE_CRAWLERMONSTER, 0, "wall: 0 left, else right"},
    {TYPE_SPIKEBALL, 0, "bounce steps at start"},
    {TYPE_SPIKEBALL, 1, "0 bounces, 1 bursts"},
    {TYPE_ROBOT, 0, "walks: 0 left, else right"},
    {TYPE_ROBOT, 2, "kind: 0 shoots, 1 tall"},
};

}  // namespace

const char* ED_ExtraLabel(int type, int i) {
    if (i == SPRITE_EXTRA_FLAGS) return "flags";
    for (const SExtraLabel& l : kExtraLabels)
        if (l.nType == type && l.nExtra == i) return l.szLabel;
    return nullptr;
}

const char* ED_TypeName(int type) {
    if (type < 0 || type >= BLOCK_TYPE_COUNT) return "";
    const char* szName = block_type_names[type];
    // Each name starts with its number in two characters and a space.
    return strlen(szName) > 3 ? szName + 3 : "";
}

// ---- Drawing --------------------------------------------------------------------------

void ED_ClearScreen() {
    vxgSetColorFore(pVisMain, vxColor(0, 0, 0));
    vxgClear(pVisMain);
}

void ED_FlipBuffers() { vxgFlip(pVisMain, nullptr); }

void ED_DrawString(int x, int y, const char* text) {
    if (!pFont || !text) return;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p, x += 8)
        vxgDrawImageAlpha(pVisMain, pFont, (*p % 32) * 8, (*p / 32) * 8, x, y, 8, 8);
}

void ED_DrawStringClear(int x, int y, const char* text) {
    if (!pFont || !text) return;
    vxgSetColorFore(pVisMain, vxColor(0, 0, 0));
    for (const char* p = text; *p; ++p, x += 8) vxgDrawBox(pVisMain, x, y, 8, 8);
}

void ED_DrawSprite(int x, int y, int set, int n) {
    CSpriteData* pData = ED_SpriteData(set);
    // Levels and box extras may name sets the mission lacks or sprites past a set.
    if (!pData || !ValidSprite(n)) return;
    vxgDrawImage(pVisMain, pData->m_pImage, (n % 16) * 16, (n / 16) * 16, x, y, 16, 16);
    if (pData->m_anType[n] != 15) return;   // TYPE_BOX
    const int nSet = pData->m_anExtras[n][10], nSprite = pData->m_anExtras[n][11];
    if (nSet == 0 && nSprite == 0) return;
    CSpriteData* pInside = ED_SpriteData(nSet);
    if (!pInside || !ValidSprite(nSprite)) return;
    vxgDrawImageAlpha(pVisMain, pInside->m_pImage, (nSprite % 16) * 16, (nSprite / 16) * 16, x, y + 1, 16, 15);
}

void ED_SpriteShowExtra(int i) {
    if (i < 0 || i >= SPRITE_EXTRAS) return;
    char szLine[32];
    snprintf(szLine, sizeof szLine, "%2d:[%4d]", i, ED_GetSpriteExtra(g_iSpriteset, g_iSprite, i));
    ED_DrawStringClear(296, (i + 47) * 8, szLine);
    ED_DrawString(296, (i + 47) * 8, szLine);
}

void ED_SpriteShowType(bool show) {
    const int nType = ED_GetSpriteType(g_iSpriteset, g_iSprite);
    // A type read from a file may be anything; only the listed lines have a place.
    if (nType >= 0 && nType < BLOCK_TYPE_COUNT) {
        if (show)
            ED_DrawString(288, nType * 8, ">");
        else
            ED_DrawStringClear(288, nType * 8, ">");
    }
    DBC_DrawBoxContents();
}

// ---- Edits not yet saved ----------------------------------------------------------------

std::string ED_UnsavedName(const char* szFile) { return std::string(szFile ? szFile : "") + ".unsaved"; }

// ---- Status line ------------------------------------------------------------------------

void ED_ShowStatus(const char* text) {
    s_sStatus = text ? text : "";
    s_nStatusSince = vxTimeGetTicks();
    s_bStatusStays = false;
}

void ED_ShowStatusUntilReplaced(const char* text) {
    ED_ShowStatus(text);
    s_bStatusStays = true;
}

const char* ED_StatusText() {
    if (!s_sStatus.empty() && !s_bStatusStays && vxTimeGetTicks() - s_nStatusSince >= (unsigned)ED_STATUS_MS)
        s_sStatus.clear();
    return s_sStatus.c_str();
}

void ED_DrawStatus(int x, int y) {
    const char* szText = ED_StatusText();
    if (!*szText) return;
    ED_DrawStringClear(x, y, szText);
    ED_DrawString(x, y, szText);
}

// ---- The editor loop and leaving with unsaved edits ----------------------------------

const char* const ED_LEAVE_PROMPT = "Unsaved! F1 save+leave ESC discard, else stay";

namespace {

const SEditorSteps* s_pRunning = nullptr;   // the editor in ED_EditorLoop
switch_e s_eLeaveTo = SWITCH_NONE;          // the prompt to leave for this mode is up

enum ELeaveAnswer { LEAVE_WAIT, LEAVE_SAVE, LEAVE_DISCARD, LEAVE_STAY };

// The answer given by the keys pressed at the latest poll; clears the prompt unless
// it is LEAVE_WAIT.
ELeaveAnswer LeaveAnswer() {
    ELeaveAnswer eAnswer = LEAVE_WAIT;
    if (vxiKeyPressed(VXKEY_F1)) {
        eAnswer = LEAVE_SAVE;
    } else if (vxiKeyPressed(VXKEY_ESCAPE)) {
        eAnswer = LEAVE_DISCARD;
    } else {
        for (int nCode = 0; nCode < 256; ++nCode)
            if (vxiKeyPressed(nCode)) eAnswer = LEAVE_STAY;
    }
    if (eAnswer != LEAVE_WAIT) ED_ShowStatus("");
    return eAnswer;
}

// While the prompt is up, a frame only waits for its answer.
switch_e AnswerLeavePrompt(const SEditorSteps& steps) {
    const switch_e eTo = s_eLeaveTo;
    const ELeaveAnswer eAnswer = LeaveAnswer();
    if (eAnswer == LEAVE_WAIT) return SWITCH_NONE;
    s_eLeaveTo = SWITCH_NONE;
    if (eAnswer == LEAVE_SAVE) {
        steps.pfnSave();
        // A failed save stays, with its message up.
        return steps.pfnModified() ? SWITCH_NONE : eTo;
    }
    if (eAnswer == LEAVE_DISCARD) {
        if (steps.pfnDiscard) steps.pfnDiscard();
        // The other editor leaves on a held Escape: it must not take this one.
        if (eTo != SWITCH_QUIT) vxiWaitForKeyUp(VXKEY_ESCAPE);
        return eTo;
    }
    return SWITCH_NONE;
}

}  // namespace

bool ED_LeaveNow(int nKey, switch_e eTo) {
    if (!s_pRunning || !s_pRunning->pfnModified()) return true;
    if (vxiKeyPressed(nKey)) s_eLeaveTo = eTo;
    return false;
}

switch_e ED_EditorLoop(const SEditorSteps& steps) {
    const SEditorSteps* const pOuter = s_pRunning;
    s_pRunning = &steps;
    s_eLeaveTo = SWITCH_NONE;
    switch_e eNext = SWITCH_NONE;
    for (;;) {
        steps.pfnRedraw();
        // One frame at a time, not as fast as the machine goes.
        vxTimeDelay(10);
        vxiPoll();
        if (vxiQuitRequested()) {
            steps.pfnKeepUnsaved();
            eNext = SWITCH_QUIT;
            break;
        }
        const bool bAsking = s_eLeaveTo != SWITCH_NONE;
        eNext = bAsking ? AnswerLeavePrompt(steps) : steps.pfnFrame();
        // Put up last, so that nothing else the frame showed covers it.
        if (!bAsking && s_eLeaveTo != SWITCH_NONE) ED_ShowStatusUntilReplaced(ED_LEAVE_PROMPT);
        if (eNext == steps.eOther || eNext == SWITCH_QUIT) break;
    }
    s_pRunning = pOuter;
    s_eLeaveTo = SWITCH_NONE;
    if (eNext == SWITCH_QUIT) ED_ClearScreen();
    return eNext;
}

// ---- Modifiers ------------------------------------------------------------------------------

bool ED_CtrlDown() { return vxiKeyDown(VXKEY_CTRL) || (vxiGetModState() & KMOD_CTRL) != 0; }
bool ED_ShiftDown() { return (vxiGetModState() & KMOD_SHIFT) != 0; }
bool ED_AltDown() { return vxiKeyDown(VXKEY_ALT) || (vxiGetModState() & KMOD_ALT) != 0; }
