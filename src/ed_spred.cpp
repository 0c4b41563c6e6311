// The sprite editor. Changes go straight into the mission's sprite sets in memory, so the
// level editor sees them at once; F1 writes every set's attribute file.
#include "ed_spred.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <deque>
#include <vector>

#include "block.h"
#include "ed_common.h"
#include "graph.h"
#include "mission.h"
#include "paths.h"
#include "sys_error.h"
#include "sys_log.h"
#include "vxinput.h"
#include "vxtime.h"

const char* const szFlags[SPRED_FLAG_COUNT] = {"solid", "animated", "falls", "inventory", "persistent"};
bool bLastL = false, bLastR = false;

namespace {

const char* const kInstructions[] = {
    "- Instructions: ----------",
    "Arrows  Select sprite",
    "L       Lift color",
    "X       Swap colors",
    "C       Copy",
    "P       Paste",
    "F1      Save sprites",
    "M       Next spriteset",
    "N       Previous spriteset",
    "F5      Level editor",
    "ESC     Quit",
    "--------------------------",
    "^Z ^Y   Undo, redo",
    "0-9     Type extra value",
    "        at pointer, Enter",
    "--------------------------",
};

// C copies the current sprite's attributes, P gives them to the current sprite: the
// quick way to make a row of sprites alike.
struct SClipboard {
    bool bFull = false;
    int nType = 0;
    int anExtras[SPRITE_EXTRAS] = {};
} s_clip;

// Every set's attributes as the files hold them (as of entry or the latest save): what
// leaving without saving goes back to.
struct SSetAttributes {
    int nSet;
    int anType[SPRITES_PER_SET];
    int anExtras[SPRITES_PER_SET][SPRITE_EXTRAS];
};
std::vector<SSetAttributes> s_aSaved;

// One sprite's type and extras, and one undo step: a sprite before and after a change.
struct SAttributes {
    int nType;
    int anExtras[SPRITE_EXTRAS];
    bool operator==(const SAttributes& o) const {
        return nType == o.nType && memcmp(anExtras, o.anExtras, sizeof anExtras) == 0;
    }
};
struct SAttributeStep {
    int nSet, nSprite;
    SAttributes before, after;
};
enum { SPRED_UNDO_STEPS = 256 };
std::deque<SAttributeStep> s_aUndo, s_aRedo;
// A button held on from the frame that made the newest step: its changes join that step.
bool s_bStepGoesOn = false;

SAttributes ReadAttributes(int nSet, int nSprite) {
    SAttributes a;
    a.nType = ED_GetSpriteType(nSet, nSprite);
    for (int i = 0; i < SPRITE_EXTRAS; ++i) a.anExtras[i] = ED_GetSpriteExtra(nSet, nSprite, i);
    return a;
}

void WriteAttributes(int nSet, int nSprite, const SAttributes& a) {
    CSpriteData* pData = ED_SpriteData(nSet);
    if (!pData || nSprite < 0 || nSprite >= SPRITES_PER_SET) return;
    pData->m_anType[nSprite] = a.nType;
    memcpy(pData->m_anExtras[nSprite], a.anExtras, sizeof a.anExtras);
}

inline bool Between(int v, int lo, int hi) { return v >= lo && v <= hi; }
inline int CurSet() { return ED_GetCurrSpriteSet(); }
inline int CurSprite() { return ED_GetCurrSprite(); }

void DrawText(int x, int y, const char* szText) {
    ED_DrawStringClear(x, y, szText);
    ED_DrawString(x, y, szText);
}

void SpriteDrawFlags() {
    const int nFlags = ED_GetSpriteExtra(CurSet(), CurSprite(), SPRITE_EXTRA_FLAGS);
    for (int b = 0; b < SPRED_FLAG_COUNT; ++b) {
        char szLine[32];
        snprintf(szLine, sizeof szLine, "[ ] %s", szFlags[b]);
        szLine[1] = (nFlags & (1 << b)) ? 'X' : (char)255;
        DrawText(0, 408 + b * 8, szLine);
    }
}

// A value being typed for an extra: digits, Backspace, Enter stores, Escape drops it.
struct SEntry {
    int nExtra = -1;    // -1: no entry under way
    std::string sDigits;
} s_entry;

enum { SPRED_LABEL_X = 376, SPRED_ENTRY_DIGITS = 9 };

// Beside each extra, what it means for the current sprite's type.
void SpriteShowExtraLabels() {
    const int nType = ED_GetSpriteType(CurSet(), CurSprite());
    for (int i = 0; i < SPRITE_EXTRAS; ++i) {
        const char* szLabel = ED_ExtraLabel(nType, i);
        if (szLabel) ED_DrawString(SPRED_LABEL_X, (i + 47) * 8, szLabel);
    }
}

void SpriteShowExtras() {
    for (int i = 0; i < SPRITE_EXTRAS; ++i) ED_SpriteShowExtra(i);
    if (s_entry.nExtra >= 0) {
        char szLine[32];
        snprintf(szLine, sizeof szLine, "%2d:[%s_]", s_entry.nExtra, s_entry.sDigits.c_str());
        DrawText(296, (s_entry.nExtra + 47) * 8, szLine);
    }
    SpriteShowExtraLabels();
}

void SetSprite(int n) {
    ED_SetSprite(n, 0, SPRED_PALETTE_Y);
    ED_SpriteShowType(true);
    SpriteShowExtras();
    SpriteDrawFlags();
}

void SpriteSetType(int nType) {
    if (nType == ED_GetSpriteType(CurSet(), CurSprite())) return;
    ED_SpriteShowType(false);
    ED_SetSpriteType(CurSet(), CurSprite(), nType);
    ED_SpriteShowType(true);
}

void ShowBlockTypes() {
    for (int t = 0; t < BLOCK_TYPE_COUNT; ++t) ED_DrawString(296, t * 8, block_type_names[t]);
}

void ShowInstructions() {
    int y = 248;
    for (const char* szLine : kInstructions) {
        ED_DrawString(420, y, szLine);
        y += 8;
    }
}

void ShowSetTitle() {
    const CSpriteData* pData = ED_SpriteData(CurSet());
    const char* szSheet = (pData && pData->m_szImageFile) ? pData->m_szImageFile : "";
    char szTitle[64];
    snprintf(szTitle, sizeof szTitle, "%d,%-15.15s", CurSet(), szSheet);
    DrawText(120, 264, szTitle);
}

void DrawSprites() {
    for (int n = 0; n < SPRITES_PER_SET; ++n)
        ED_DrawSprite((n % 16) * 16, SPRED_PALETTE_Y + (n / 16) * 16, CurSet(), n);
}

void RedrawView() {
    ED_ClearScreen();
    ShowInstructions();
    ShowBlockTypes();
    ShowSetTitle();
    DrawSprites();
    SetSprite(CurSprite());
    ED_DrawStatus(SPRED_STATUS_X, SPRED_STATUS_Y);
    ED_FlipBuffers();
}

void StepExtra(int i, int nDelta) {
    const int nValue = ED_GetSpriteExtra(CurSet(), CurSprite(), i);
    // No upper limit, but no wrap-around into negative numbers either.
    const int nNew = (nDelta > 0 && nValue == INT_MAX) ? nValue : nValue + nDelta;
    ED_SetSpriteExtra(CurSet(), CurSprite(), i, nNew);
    if (i == SPRITE_EXTRA_FLAGS)
        SpriteDrawFlags();
    else
        vxTimeDelay(10);
}

void HandleMouse(bool bCtrl) {
    const int nButtons = vxiMouseButtons();
    const bool bLeft = (nButtons & 1) != 0, bRight = (nButtons & 2) != 0;
    const int mx = mouse_x, my = mouse_y;
    if (Between(mx, 288, 424) && Between(my, 0, 367)) {
        if (bLeft) SpriteSetType(my / 8);
    } else if (Between(mx, 296, 367) && Between(my, 376, 471)) {
        const int i = (my - 376) / 8;
        // Once per click, or every frame while Ctrl is held.
        if (bLeft && (bCtrl || !bLastL)) StepExtra(i, -1);
        if (bRight && (bCtrl || !bLastR)) StepExtra(i, 1);
    } else if (Between(mx, 0, 79) && Between(my, 408, 447)) {
        const int nBit = 1 << ((my - 408) / 8);
        const int nFlags = ED_GetSpriteExtra(CurSet(), CurSprite(), SPRITE_EXTRA_FLAGS);
        if (bLeft)
            ED_SetSpriteExtra(CurSet(), CurSprite(), SPRITE_EXTRA_FLAGS, nFlags | nBit);
        else if (bRight)
            ED_SetSpriteExtra(CurSet(), CurSprite(), SPRITE_EXTRA_FLAGS, nFlags & ~nBit);
        if (bLeft || bRight) SpriteDrawFlags();
    } else if (Between(mx, 0, 255) && Between(my, SPRED_PALETTE_Y, SPRED_PALETTE_Y + 127)) {
        if (bLeft || bRight) SetSprite(mx / 16 + ((my - SPRED_PALETTE_Y) / 16) * 16);
    }
    // The buttons as they are now: a click that was over within the frame is no hold.
    bLastL = (mouse_b & 1) != 0;
    bLastR = (mouse_b & 2) != 0;
}

void NoteSavedAttributes() {
    s_aSaved.clear();
    for (int nSet = 0; nSet < MAX_SPRITE_SETS; ++nSet) {
        const CSpriteData* pData = ED_SpriteData(nSet);
        if (!pData) continue;
        s_aSaved.emplace_back();
        SSetAttributes& a = s_aSaved.back();
        a.nSet = nSet;
        memcpy(a.anType, pData->m_anType, sizeof a.anType);
        memcpy(a.anExtras, pData->m_anExtras, sizeof a.anExtras);
    }
}

bool SetModified(const SSetAttributes& a) {
    const CSpriteData* pData = ED_SpriteData(a.nSet);
    return pData && (memcmp(a.anType, pData->m_anType, sizeof a.anType) != 0 ||
                     memcmp(a.anExtras, pData->m_anExtras, sizeof a.anExtras) != 0);
}

bool AttributesModified() {
    for (const SSetAttributes& a : s_aSaved)
        if (SetModified(a)) return true;
    return false;
}

// The editor closes on a quit without asking; each set with unsaved edits goes beside
// its attribute file instead.
void KeepUnsavedSets() {
    for (const SSetAttributes& a : s_aSaved) {
        CSpriteData* pData = ED_SpriteData(a.nSet);
        if (!SetModified(a)) continue;
        if (!pData->m_szDataFile || !pData->m_szDataFile[0]) {
            SYS_ERROR("Sprite editor: set %d has no attribute file; its edits are lost\n", a.nSet);
            continue;
        }
        const std::string sKept = M_DataName(ED_UnsavedName(pData->m_szDataFile).c_str());
        if (pData->SaveData(M_WritePath(sKept).c_str()) == 0)
            Log("Sprite editor: unsaved edits of set %d kept in %s\n", a.nSet, sKept.c_str());
        else
            SYS_ERROR("Sprite editor: could not keep the unsaved edits of set %d in %s\n", a.nSet,
                      sKept.c_str());
    }
}

void RestoreSavedAttributes() {
    for (const SSetAttributes& a : s_aSaved) {
        CSpriteData* pData = ED_SpriteData(a.nSet);
        if (!pData) continue;
        memcpy(pData->m_anType, a.anType, sizeof a.anType);
        memcpy(pData->m_anExtras, a.anExtras, sizeof a.anExtras);
    }
}

void SaveSprites() {
    SYS_DEBUG_AT("src/ed_spred", 351, "SaveSprites() called\n");
    const int nResult = g_pCurMission ? g_pCurMission->SaveSprites() : -1;
    if (nResult == 0) {
        NoteSavedAttributes();
        Log("Sprite editor: sprite sets saved\n");
        ED_ShowStatus("Sprite sets saved");
    } else {
        SYS_ERROR("SaveSprites(): saving the sprite sets failed\n");
        ED_ShowStatus("SAVE FAILED: sprite sets");
    }
}

void CopyAttributes() {
    s_clip.bFull = true;
    s_clip.nType = ED_GetSpriteType(CurSet(), CurSprite());
    for (int i = 0; i < SPRITE_EXTRAS; ++i) s_clip.anExtras[i] = ED_GetSpriteExtra(CurSet(), CurSprite(), i);
    ED_ShowStatus("Attributes copied");
}

void PasteAttributes() {
    if (!s_clip.bFull) {
        ED_ShowStatus("Nothing copied yet (C copies)");
        return;
    }
    SpriteSetType(s_clip.nType);
    for (int i = 0; i < SPRITE_EXTRAS; ++i) ED_SetSpriteExtra(CurSet(), CurSprite(), i, s_clip.anExtras[i]);
    SpriteDrawFlags();
    ED_ShowStatus("Attributes pasted");
}

}  // namespace

void SPRED_Init() {
    // A button still held from the level editor is not a fresh click here.
    bLastL = (mouse_b & 1) != 0;
    bLastR = (mouse_b & 2) != 0;
    NoteSavedAttributes();
    s_entry = SEntry();
    s_aUndo.clear();
    s_aRedo.clear();
    s_bStepGoesOn = false;
    RedrawView();
}

void SPRED_Kill() {}

bool SPRED_Modified() { return AttributesModified(); }

namespace {

// Notes what a frame changed on the sprite that was current when it began.
void NoteChange(int nSet, int nSprite, const SAttributes& before, bool bButtonHeld) {
    const SAttributes after = ReadAttributes(nSet, nSprite);
    if (after == before) {
        if (!bButtonHeld) s_bStepGoesOn = false;
        return;
    }
    if (s_bStepGoesOn && !s_aUndo.empty() && s_aUndo.back().nSet == nSet && s_aUndo.back().nSprite == nSprite) {
        s_aUndo.back().after = after;
    } else {
        s_aUndo.push_back({nSet, nSprite, before, after});
        while (s_aUndo.size() > (size_t)SPRED_UNDO_STEPS) s_aUndo.pop_front();
    }
    s_aRedo.clear();
    s_bStepGoesOn = bButtonHeld;
}

// Takes the newest step of `from` back (or forward) and shows the sprite it was on.
void ReplayStep(std::deque<SAttributeStep>& from, std::deque<SAttributeStep>& to, bool bUndo) {
    s_bStepGoesOn = false;
    if (from.empty()) {
        ED_ShowStatus(bUndo ? "Nothing to undo" : "Nothing to redo");
        return;
    }
    const SAttributeStep step = from.back();
    from.pop_back();
    WriteAttributes(step.nSet, step.nSprite, bUndo ? step.before : step.after);
    to.push_back(step);
    ED_SpriteShowType(false);
    ED_SetCurrSpriteSet(step.nSet);
    SetSprite(step.nSprite);
}

inline bool OnExtras(int x, int y) { return Between(x, 296, 367) && Between(y, 376, 471); }

// Digits type a value for the extra under the pointer; Enter stores it as one change.
// True while an entry is under way, so that its keys do nothing else.
bool HandleEntryKeys() {
    int nDigit = -1;
    for (int d = 0; d <= 9; ++d)
        if (vxiKeyPressed(VXKEY_0 + d)) nDigit = d;
    if (s_entry.nExtra < 0) {
        if (nDigit < 0) return false;
        if (!OnExtras(mouse_x, mouse_y)) {
            ED_ShowStatus("Point at an extra to type its value");
            return false;
        }
        s_entry.nExtra = (mouse_y - 376) / 8;
        s_entry.sDigits.clear();
    }
    if (nDigit >= 0 && (int)s_entry.sDigits.size() < SPRED_ENTRY_DIGITS) s_entry.sDigits += (char)('0' + nDigit);
    if (vxiKeyPressed(VXKEY_BACKSPACE) && !s_entry.sDigits.empty()) s_entry.sDigits.pop_back();
    if (vxiKeyPressed(VXKEY_ESCAPE)) {
        s_entry = SEntry();
        // A held Escape would go on to leave the editor.
        vxiWaitForKeyUp(VXKEY_ESCAPE);
        return true;
    }
    if (vxiKeyPressed(VXKEY_ENTER)) {
        if (!s_entry.sDigits.empty()) {
            const SAttributes before = ReadAttributes(CurSet(), CurSprite());
            ED_SetSpriteExtra(CurSet(), CurSprite(), s_entry.nExtra, atoi(s_entry.sDigits.c_str()));
            NoteChange(CurSet(), CurSprite(), before, false);
        }
        s_entry = SEntry();
    }
    return true;
}

// Ctrl+Z undoes an attribute change, Ctrl+Y or Ctrl+Shift+Z redoes it.
void HandleUndoKeys() {
    if (!ED_CtrlDown()) return;
    const bool bZ = vxiKeyPressed(VXKEY_Z), bY = vxiKeyPressed(VXKEY_Y);
    if (bZ && !ED_ShiftDown())
        ReplayStep(s_aUndo, s_aRedo, true);
    else if (bY || bZ)
        ReplayStep(s_aRedo, s_aUndo, false);
}

// The keys and mouse of one frame; returns the mode to leave for, or SWITCH_NONE to stay.
switch_e HandleFrame() {
    // Typing a value: Escape drops the value, not the editor.
    if (HandleEntryKeys()) return SWITCH_NONE;
    const bool bEscape = vxiKeyDown(VXKEY_ESCAPE);
    const int nSet = CurSet(), nSprite = CurSprite();
    const SAttributes before = ReadAttributes(nSet, nSprite);
    HandleMouse(ED_CtrlDown());
    NoteChange(nSet, nSprite, before, mouse_b != 0);
    if (vxiKeyDown(VXKEY_F5) && ED_LeaveNow(VXKEY_F5, SWITCH_LVLED)) return SWITCH_LVLED;

    struct SArrow {
        int nKey, nDelta;
    };
    const SArrow aArrows[] = {{VXKEY_RIGHT, 1}, {VXKEY_LEFT, -1}, {VXKEY_UP, -16}, {VXKEY_DOWN, 16}};
    for (const SArrow& a : aArrows)
        if (vxiKeyDown(a.nKey)) {
            SetSprite(CurSprite() + a.nDelta);
            vxTimeDelay(50);
        }

    if (vxiKeyPressed(VXKEY_F1)) SaveSprites();
    if (vxiKeyPressed(VXKEY_N)) ED_SetSpriteSet(CurSet() - 1);
    if (vxiKeyPressed(VXKEY_M)) ED_SetSpriteSet(CurSet() + 1);
    if (vxiKeyPressed(VXKEY_C)) CopyAttributes();
    if (vxiKeyPressed(VXKEY_P)) {
        const SAttributes beforePaste = ReadAttributes(CurSet(), CurSprite());
        PasteAttributes();
        NoteChange(CurSet(), CurSprite(), beforePaste, false);
    }
    HandleUndoKeys();

    if (bEscape && ED_LeaveNow(VXKEY_ESCAPE, SWITCH_QUIT)) return SWITCH_QUIT;
    return SWITCH_NONE;
}

}  // namespace

switch_e SPRED_MainLoop() {
    static const SEditorSteps kSteps = {RedrawView, HandleFrame, AttributesModified, SaveSprites,
                                        RestoreSavedAttributes, KeepUnsavedSets, SWITCH_LVLED};
    return ED_EditorLoop(kSteps);
}
