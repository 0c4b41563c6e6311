// The hero's inventory. Items are things taken out of the level; the inventory owns
// them until they are dropped at a level start, used up, or the game ends.
#include "inventory.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "block.h"
#include "graph.h"
#include "mission.h"
#include "sys_error.h"
#include "thing.h"
#include "vximage.h"

std::vector<SInvItem> g_apInventory;

namespace {

enum { INV_X = 224, INV_Y_TOP = 136, INV_Y_BOTTOM = 152, INV_SLOT = 16, INV_COLUMNS = 5 };
enum { EMPTY_SLOT_SPRITE = 1 };
// Longest word InvReadInt looks at: a sign, ten digits and room for leading zeros.
enum { MAX_NUMBER_CHARS = 24 };
// How far a refused word is skipped before the file counts as damaged.
enum { MAX_WORD_SCAN = 4096 };

void DrawSprite(int nSet, int nSprite, int px, int py, bool bOpaque) {
    CSpriteData* pData = BlockSpriteSet(nSet);
    if (!pVisBack || !pData || !pData->m_pImage || nSprite < 0 || nSprite >= SPRITES_PER_SET)
        return;
    const int sx = (nSprite % 16) * 16, sy = (nSprite / 16) * 16;
    if (bOpaque)
        vxgDrawImage(pVisBack, pData->m_pImage, sx, sy, px, py, 16, 16);
    else
        vxgDrawImageAlpha(pVisBack, pData->m_pImage, sx, sy, px, py, 16, 16);
}

void DeleteEntry(size_t nIndex) {
    delete g_apInventory[nIndex].pThing;
    g_apInventory.erase(g_apInventory.begin() + (long)nIndex);
}

}  // namespace

int InvGetSize() { return (int)g_apInventory.size(); }

CThing* InvGetItem(int nIndex) {
    if (nIndex < 0 || nIndex >= InvGetSize()) return nullptr;
    return g_apInventory[(size_t)nIndex].pThing;
}

bool InvAdd(CThing* pThing) {
    if (!pThing || InvGetSize() >= INV_MAX_ITEMS) return false;
    g_apInventory.push_back(SInvItem{pThing, false});
    InvDraw();
    return true;
}

void InvRemove(CThing* pThing) {
    for (size_t i = 0; i < g_apInventory.size(); ++i) {
        if (g_apInventory[i].pThing == pThing) {
            g_apInventory.erase(g_apInventory.begin() + (long)i);
            InvDraw();
            return;
        }
    }
}

void InvMakeAllPersistent() {
    for (SInvItem& item : g_apInventory) item.bPersistent = true;
}

void InvClear() {
    for (size_t i = 0; i < g_apInventory.size();) {
        const SInvItem& item = g_apInventory[i];
        if (!item.bPersistent || item.pThing->OnInventoryClear())
            DeleteEntry(i);
        else
            ++i;
    }
}

void InvEmpty() {
    for (SInvItem& item : g_apInventory) delete item.pThing;
    g_apInventory.clear();
}

void InvDraw() {
    for (int i = 0; i < INV_COLUMNS; ++i) {
        const int px = INV_X + INV_SLOT * i;
        DrawSprite(SPRITESET_LEVEL, EMPTY_SLOT_SPRITE, px, INV_Y_TOP, true);
        DrawSprite(SPRITESET_LEVEL, EMPTY_SLOT_SPRITE, px, INV_Y_BOTTOM, true);
        if (CThing* pTop = InvGetItem(i))
            DrawSprite(pTop->m_nSpriteSet, pTop->m_nSprite, px, INV_Y_TOP, false);
        if (CThing* pBottom = InvGetItem(i + INV_COLUMNS))
            DrawSprite(pBottom->m_nSpriteSet, pBottom->m_nSprite, px, INV_Y_BOTTOM, false);
    }
}

// ---- Saved game --------------------------------------------------------------------------

void InvSave(FILE* pFile) {
    if (!pFile) return;
    // Items taken on the current level are not written: the saved game is the state at
    // the level's start.
    int nCount = 0;
    for (const SInvItem& item : g_apInventory) nCount += item.bPersistent ? 1 : 0;
    fprintf(pFile, "%d\n", nCount);
    for (const SInvItem& item : g_apInventory) {
        if (!item.bPersistent) continue;
        fprintf(pFile, "%d %d %d\n", item.pThing->GetTypeID(), item.pThing->m_nSpriteSet,
                item.pThing->m_nSprite);
    }
}

bool InvReadInt(FILE* pFile, int& nValue) {
    if (!pFile) return false;
    int c = fgetc(pFile);
    while (c != EOF && isspace(c)) c = fgetc(pFile);
    if (c == EOF) return false;

    char szWord[MAX_NUMBER_CHARS + 1];
    size_t nLength = 0;
    bool bRefused = false;
    // The whole word is consumed even when it is refused, so that a later read does not
    // start in its middle. A zero byte would end the text early and hide what follows.
    size_t nSeen = 0;
    for (; c != EOF && !isspace(c); c = fgetc(pFile)) {
        // A word with no end (a link to /dev/zero) is not a number; stop looking.
        if (++nSeen > MAX_WORD_SCAN) return false;
        if (nLength < MAX_NUMBER_CHARS && c != 0)
            szWord[nLength++] = (char)c;
        else
            bRefused = true;
    }
    szWord[nLength] = 0;
    if (bRefused) return false;

    size_t i = (szWord[0] == '-' || szWord[0] == '+') ? 1 : 0;
    if (szWord[i] == 0) return false;
    for (; szWord[i]; ++i)
        if (!isdigit((unsigned char)szWord[i])) return false;
    errno = 0;
    const long long nRead = strtoll(szWord, nullptr, 10);
    if (errno != 0 || nRead < INT_MIN || nRead > INT_MAX) return false;
    nValue = (int)nRead;
    return true;
}

bool InvReadCount(FILE* pFile, int& nCount) {
    int n = 0;
    if (!InvReadInt(pFile, n) || n < 0) {
        SYS_DEBUG("ERROR: InvLoad: No item count\n");
        return false;
    }
    SYS_DEBUG("LOADGAME: InvLoad: %d items\n", n);
    nCount = n;
    return true;
}

void InvLoadItems(FILE* pFile, int nCount) {
    InvEmpty();
    for (int i = 0; i < nCount; ++i) {
        int nType = 0, nSet = 0, nSprite = 0;
        if (!InvReadInt(pFile, nType) || !InvReadInt(pFile, nSet) || !InvReadInt(pFile, nSprite)) {
            // The section ended early or holds something other than numbers: what was
            // read so far is kept.
            SYS_DEBUG("ERROR: InvLoad: Item %d of %d unreadable, stopped\n", i + 1, nCount);
            break;
        }
        if (InvGetSize() >= INV_MAX_ITEMS) {
            // Refused without being made: a refused pair of boots must not give its jump.
            SYS_DEBUG("ERROR: InvLoad: Inventory full, object with type %d (%d,%d) not loaded\n",
                      nType, nSet, nSprite);
            break;
        }
        if (nSet < 0 || nSet >= MAX_SPRITE_SETS || nSprite < 0 || nSprite >= SPRITES_PER_SET) {
            SYS_DEBUG("ERROR: InvLoad: Invalid sprite (%d,%d) for object with type %d\n", nSet,
                      nSprite, nType);
            continue;
        }
        CThing* pThing = g_ThingFactory.Allocate(nType);
        if (!pThing) {
            SYS_DEBUG("ERROR: InvLoad: Unable to allocate object with type %d (%d,%d)\n", nType,
                      nSet, nSprite);
            continue;
        }
        pThing->SetSprite(nSet, nSprite);
        pThing->Initialize(nSet, nSprite);
        pThing->OnInventoryLoad();
        if (!InvAdd(pThing)) delete pThing;
    }
    InvMakeAllPersistent();
}

void InvLoad(FILE* pFile) {
    int nCount = 0;
    if (!InvReadCount(pFile, nCount)) return;
    InvLoadItems(pFile, nCount);
}
