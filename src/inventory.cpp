// The hero's inventory. Items are things taken out of the level; the inventory owns
// them until they are dropped at a level start, used up, or the game ends.
#include "inventory.h"

#include "block.h"
#include "graph.h"
#include "mission.h"
#include "thing.h"
#include "vximage.h"

std::vector<SInvItem> g_apInventory;

namespace {

enum { INV_X = 224, INV_Y_TOP = 136, INV_Y_BOTTOM = 152, INV_SLOT = 16, INV_COLUMNS = 5 };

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
        DrawSprite(0, 1, px, INV_Y_TOP, true);
        DrawSprite(0, 1, px, INV_Y_BOTTOM, true);
        if (CThing* pTop = InvGetItem(i))
            DrawSprite(pTop->m_nSpriteSet, pTop->m_nSprite, px, INV_Y_TOP, false);
        if (CThing* pBottom = InvGetItem(i + INV_COLUMNS))
            DrawSprite(pBottom->m_nSpriteSet, pBottom->m_nSprite, px, INV_Y_BOTTOM, false);
    }
}
