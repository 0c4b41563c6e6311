// Thing model, factory and spawning.
#include "thing.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "block.h"
#include "bullet.h"
#include "graph.h"
#include "hero.h"
#include "level.h"
#include "mission.h"
#include "sys_error.h"
#include "vximage.h"

CThingFactory g_ThingFactory;
std::vector<CThing*> g_apThings;

// ---- CThing -------------------------------------------------------------------------

CThing::CThing()
    : m_bHeroInside(false), m_nSpriteSet(0), m_nSprite(0), m_x(0), m_y(0), m_bFalls(false),
      m_bSolid(false), m_SolidBounds{-1, -1, -1, -1}, m_ShootBounds{-1, -1, -1, -1}, m_nID(0),
      m_nOffsetX(0), m_nOffsetY(0), m_nWidth(1), m_nHeight(1), m_ActionBounds{-1, -1, -1, -1},
      m_eLayer(LAYER_0), m_VisibleBounds(CELL_BOX), m_nType(-1), m_bShootable(false) {}

CThing::~CThing() { UnindexSolid(this); }

int CThing::Tick() { return 0; }
void CThing::Draw() {}
void CThing::Action() {}
void CThing::HeroEnter() { m_bHeroInside = true; }
void CThing::HeroLeave() { m_bHeroInside = false; }
int CThing::HeroOverlaps() { return 0; }
void CThing::Initialize(int, int) {}
void CThing::OnAdded() {}
int CThing::OnHeroShot() { return 0; }
bool CThing::OnInventoryClear() { return true; }
void CThing::OnInventoryLoad() {}

// Closed intervals [a1, a2] and [b1, b2] share a point.
static bool Overlap1D(int a1, int a2, int b1, int b2) { return a1 <= b2 && b1 <= a2; }

// A box of the thing in level pixels.
static void ToLevel(const CThing* pThing, const SBounds& b, int* px1, int* py1, int* px2,
                    int* py2) {
    *px1 = pThing->m_x * 16 + b.x1;
    *py1 = pThing->m_y * 16 + b.y1;
    *px2 = pThing->m_x * 16 + b.x2;
    *py2 = pThing->m_y * 16 + b.y2;
}

static bool BoxOverlaps(const CThing* pThing, const SBounds& b, int x1, int y1, int x2, int y2) {
    // All -1s is no box, not the pixel up and left of the thing's cell.
    if (b.IsNone()) return false;
    int bx1, by1, bx2, by2;
    ToLevel(pThing, b, &bx1, &by1, &bx2, &by2);
    return Overlap1D(x1, x2, bx1, bx2) && Overlap1D(y1, y2, by1, by2);
}

void CThing::DrawActionBounds(const vxColor& color) {
    if (!pVisView || m_ActionBounds.IsNone()) return;
    const SBounds& b = m_ActionBounds;
    vxgSetColorFore(pVisView, color);
    vxgDrawRectangle(pVisView, ViewX(m_x * 16) + b.x1, ViewY(m_y * 16) + b.y1, b.x2 - b.x1 + 1,
                     b.y2 - b.y1 + 1);
}

bool CThing::OverlapsBounds(int px, int py) {
    return BoxOverlaps(this, m_ActionBounds, px, py, px + 15, py + 31);
}

void CThing::SetLocation(int nx, int ny, int nOffsetX, int nOffsetY, int nWidth, int nHeight) {
    m_x = nx;
    m_y = ny;
    m_nOffsetX = nOffsetX;
    m_nOffsetY = nOffsetY;
    m_nWidth = nWidth;
    m_nHeight = nHeight;
    ReindexSolid(this);
}

void CThing::SetPosition(int nx, int ny) {
    m_x = nx;
    m_y = ny;
    ReindexSolid(this);
}

void CThing::SetSprite(int nSpriteSet, int nSprite) {
    m_nSpriteSet = nSpriteSet;
    m_nSprite = nSprite;
}

void CThing::SetActionBounds(int x1, int y1, int x2, int y2) { m_ActionBounds = {x1, y1, x2, y2}; }
void CThing::SetSolidBounds(int x1, int y1, int x2, int y2) {
    m_SolidBounds = {x1, y1, x2, y2};
    ReindexSolid(this);
}
void CThing::SetShootBounds(int x1, int y1, int x2, int y2) { m_ShootBounds = {x1, y1, x2, y2}; }
void CThing::SetVisibleBounds(int x1, int y1, int x2, int y2) {
    m_VisibleBounds = {x1, y1, x2, y2};
}

bool CThing::IsInView() const {
    int x1, y1, x2, y2;
    ToLevel(this, m_VisibleBounds, &x1, &y1, &x2, &y2);
    // Both edges past a side: a box given the wrong way round still counts as in view.
    return !ViewBox().Outside(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
}

bool CThing::InBounds(int px, int py) const {
    if (m_ActionBounds.IsNone()) return false;
    int x1, y1, x2, y2;
    ToLevel(this, m_ActionBounds, &x1, &y1, &x2, &y2);
    return x1 <= px && px + 15 <= x2 && y1 <= py && py + 31 <= y2;
}

bool CThing::OverlapsShootArea(int x1, int y1, int x2, int y2) const {
    return BoxOverlaps(this, m_ShootBounds, x1, y1, x2, y2);
}

bool CThing::OverlapsSolidArea(int x1, int y1, int x2, int y2) const {
    return BoxOverlaps(this, m_SolidBounds, x1, y1, x2, y2);
}

void CThing::DrawSelf(int nFrame, int dx, int dy, bool bOpaque) const {
    DrawSpriteAtCell(m_nSpriteSet, m_nSprite + nFrame, m_x, m_y, dx, dy, bOpaque);
}

// ---- CThingFactory ------------------------------------------------------------------

namespace {

// The order the registry lists the game's classes in: allocation and the per-level
// resets walk it from the front.
const int kRegistryOrder[] = {
    TYPE_SPIKEBALL, TYPE_TESTBLOCK, TYPE_EXIT,     TYPE_LETTER,        TYPE_BOX,
    TYPE_TELEPORTER, TYPE_DOOR,     TYPE_KEY,      TYPE_DOORACTIVATOR, TYPE_SOFTBLOCK,
    TYPE_CAMERA,    TYPE_BANANA,    TYPE_COKE,     TYPE_CRAWLERMONSTER, TYPE_SPIKE,
    TYPE_BALLOON,   TYPE_ACME,      TYPE_PICKUP,   TYPE_POWERBOOTS,    TYPE_ROBOT,
    TYPE_LIFT,      TYPE_CONVEYOR,  TYPE_FLAMETHROW, TYPE_DYNAMITE,    TYPE_FAN,
    TYPE_FIREPOWER, TYPE_DUST};
const int kRegistryOrderSize = (int)(sizeof kRegistryOrder / sizeof kRegistryOrder[0]);

}  // namespace

int RegistryRank(int nType) {
    for (int i = 0; i < kRegistryOrderSize; i++)
        if (kRegistryOrder[i] == nType) return i;
    return kRegistryOrderSize;
}

CThingFactory::~CThingFactory() {
    delete m_pDescriptors;
    m_pDescriptors = nullptr;
    delete m_pDuplicates;
    m_pDuplicates = nullptr;
    delete m_pPlaceOfType;
    m_pPlaceOfType = nullptr;
}

int CThingFactory::Register(int nType, PAllocator pAllocate, PInitializer pPerLevelInit) {
    if (!m_pDescriptors) m_pDescriptors = new std::vector<SDescriptor>();
    if (IsRegistered(nType)) {
        // Static initialisation runs before the log is open: noted now, logged later.
        if (!m_pDuplicates) m_pDuplicates = new std::vector<int>();
        m_pDuplicates->push_back(nType);
        return -1;
    }
    const int nRank = RegistryRank(nType);
    size_t nAt = 0;
    while (nAt < m_pDescriptors->size() && RegistryRank((*m_pDescriptors)[nAt].nType) <= nRank) nAt++;
    m_pDescriptors->insert(m_pDescriptors->begin() + (long)nAt, SDescriptor{nType, pAllocate, pPerLevelInit});
    IndexTypes();
    return (int)nAt;
}

namespace {
// Types past this are looked for along the list; the game's own are far below it.
const int kIndexedTypes = 1024;
}  // namespace

void CThingFactory::IndexTypes() {
    if (!m_pPlaceOfType) m_pPlaceOfType = new std::vector<int>();
    std::vector<int>& anPlace = *m_pPlaceOfType;
    anPlace.clear();
    for (size_t i = 0; i < m_pDescriptors->size(); i++) {
        const int nType = (*m_pDescriptors)[i].nType;
        if (nType < 0 || nType >= kIndexedTypes) continue;
        if (nType >= (int)anPlace.size()) anPlace.resize((size_t)nType + 1, -1);
        anPlace[(size_t)nType] = (int)i;
    }
}

void CThingFactory::ReportDuplicates() {
    if (!m_pDuplicates) return;
    for (int nType : *m_pDuplicates)
        SYS_ERROR("Thing type %d has a second class; the first one is kept\n", nType);
    m_pDuplicates->clear();
}

const CThingFactory::SDescriptor* CThingFactory::Find(int nType) const {
    if (!m_pDescriptors) return nullptr;
    if (nType >= 0 && nType < kIndexedTypes) {
        if (!m_pPlaceOfType || nType >= (int)m_pPlaceOfType->size()) return nullptr;
        const int nAt = (*m_pPlaceOfType)[(size_t)nType];
        return nAt < 0 ? nullptr : &(*m_pDescriptors)[(size_t)nAt];
    }
    for (const SDescriptor& d : *m_pDescriptors)
        if (d.nType == nType) return &d;
    return nullptr;
}

CThing* CThingFactory::Allocate(int nType) const {
    const SDescriptor* d = Find(nType);
    if (!d || !d->pAllocate) return nullptr;
    CThing* pThing = d->pAllocate();
    if (pThing) pThing->SetType(nType);
    return pThing;
}

void CThingFactory::PerLevelInitialize() const {
    if (!m_pDescriptors) return;
    for (const SDescriptor& d : *m_pDescriptors)
        if (d.pPerLevelInit) d.pPerLevelInit();
}

bool CThingFactory::IsRegistered(int nType) const { return Find(nType) != nullptr; }

int CThingFactory::Count() const { return m_pDescriptors ? (int)m_pDescriptors->size() : 0; }

const CThingFactory::SDescriptor* CThingFactory::Descriptor(int nIndex) const {
    if (nIndex < 0 || nIndex >= Count()) return nullptr;
    return &(*m_pDescriptors)[nIndex];
}

// ---- Solid things by cell -------------------------------------------------------------
// Crawlers and robots ask check_solid about the cells ahead of them every tick; walking
// the whole list for each question made a tick cost the square of the things. Every
// thing in the list that has a solid box, or is solid, is kept under the cells its box
// covers, and is moved there again whenever its position or box is set.

namespace {

struct SCellSpan {
    int cx1, cy1, cx2, cy2;
};

std::unordered_map<int, std::vector<CThing*>> s_mSolidCells;
std::unordered_map<const CThing*, SCellSpan> s_mSolidSpans;

int CellOf(int nPixel) { return nPixel >= 0 ? nPixel / 16 : -((15 - nPixel) / 16); }

// The cells of the level that a box in level pixels touches; false when none.
bool CellSpan(int x1, int y1, int x2, int y2, SCellSpan& span) {
    if (x2 < x1 || y2 < y1) return false;
    span.cx1 = std::max(CellOf(x1), 0);
    span.cy1 = std::max(CellOf(y1), 0);
    span.cx2 = std::min(CellOf(x2), LEVEL_WIDTH - 1);
    span.cy2 = std::min(CellOf(y2), LEVEL_HEIGHT - 1);
    return span.cx1 <= span.cx2 && span.cy1 <= span.cy2;
}

int CellKey(int cx, int cy) { return cy * LEVEL_WIDTH + cx; }

void IndexSolid(CThing* pThing) {
    if (!pThing->IsSolid() && pThing->m_SolidBounds.IsNone()) return;
    const SBounds& b = pThing->m_SolidBounds;
    SCellSpan span;
    if (!CellSpan(pThing->m_x * 16 + b.x1, pThing->m_y * 16 + b.y1, pThing->m_x * 16 + b.x2,
                  pThing->m_y * 16 + b.y2, span))
        return;
    s_mSolidSpans[pThing] = span;
    for (int cy = span.cy1; cy <= span.cy2; cy++)
        for (int cx = span.cx1; cx <= span.cx2; cx++) s_mSolidCells[CellKey(cx, cy)].push_back(pThing);
}

}  // namespace

void UnindexSolid(const CThing* pThing) {
    const auto it = s_mSolidSpans.find(pThing);
    if (it == s_mSolidSpans.end()) return;
    const SCellSpan span = it->second;
    s_mSolidSpans.erase(it);
    for (int cy = span.cy1; cy <= span.cy2; cy++) {
        for (int cx = span.cx1; cx <= span.cx2; cx++) {
            const auto cell = s_mSolidCells.find(CellKey(cx, cy));
            if (cell == s_mSolidCells.end()) continue;
            std::vector<CThing*>& ap = cell->second;
            ap.erase(std::remove(ap.begin(), ap.end(), pThing), ap.end());
            if (ap.empty()) s_mSolidCells.erase(cell);
        }
    }
}

void ReindexSolid(CThing* pThing) {
    // Only things in the list are kept; one being made is indexed when it is added.
    if (!pThing->m_bListed) return;
    UnindexSolid(pThing);
    IndexSolid(pThing);
}

bool SolidThingOverlaps(int x1, int y1, int x2, int y2) {
    if (s_mSolidCells.empty()) return false;
    SCellSpan span;
    if (!CellSpan(x1, y1, x2, y2, span)) return false;
    for (int cy = span.cy1; cy <= span.cy2; cy++) {
        for (int cx = span.cx1; cx <= span.cx2; cx++) {
            const auto cell = s_mSolidCells.find(CellKey(cx, cy));
            if (cell == s_mSolidCells.end()) continue;
            for (const CThing* pThing : cell->second)
                if (pThing->IsSolid() && pThing->OverlapsSolidArea(x1, y1, x2, y2)) return true;
        }
    }
    return false;
}

// ---- The thing list -----------------------------------------------------------------

void AddThing(CThing* pThing) {
    if (!pThing) return;
    g_apThings.push_back(pThing);
    pThing->m_bListed = true;
    IndexSolid(pThing);
    pThing->OnAdded();
}

void DeleteAllThings() {
    // Detach the list first, so a destructor that looks at g_apThings sees it empty.
    std::vector<CThing*> apOld;
    apOld.swap(g_apThings);
    s_mSolidCells.clear();
    s_mSolidSpans.clear();
    for (CThing* pThing : apOld) {
        pThing->m_bListed = false;
        // One that went to the inventory in an unswept pass is the inventory's now.
        if (pThing->m_nRemoval != THING_DETACH) delete pThing;
    }
}

int FindThing(const CThing* pThing) {
    for (size_t i = 0; i < g_apThings.size(); i++)
        if (g_apThings[i] == pThing) return (int)i;
    return -1;
}

CThing* DetachThingAt(int nIndex) {
    if (nIndex < 0 || nIndex >= (int)g_apThings.size()) return nullptr;
    CThing* pThing = g_apThings[nIndex];
    g_apThings.erase(g_apThings.begin() + nIndex);
    pThing->m_bListed = false;
    UnindexSolid(pThing);
    return pThing;
}

void DeleteThingAt(int nIndex) { delete DetachThingAt(nIndex); }

// ---- Lazy removal (see CWorldPass in thing.h) -------------------------------------------

namespace {
int s_nWorldPasses = 0;
size_t s_nMarkedForSweep = 0;   // things marked in passes since the last sweep
}

CWorldPass::CWorldPass() { ++s_nWorldPasses; }

CWorldPass::~CWorldPass() {
    if (--s_nWorldPasses == 0) SweepWorld();
}

bool InWorldPass() { return s_nWorldPasses > 0; }

void RemoveThing(CThing* pThing, int nHow) {
    if (!pThing || pThing->IsRemoved() || (nHow != THING_DELETE && nHow != THING_DETACH)) return;
    if (!InWorldPass()) {
        const int nIndex = FindThing(pThing);
        if (nHow == THING_DELETE) DeleteThingAt(nIndex);
        else DetachThingAt(nIndex);
        return;
    }
    // No longer a wall from now on, as if it had gone at once.
    pThing->m_nRemoval = nHow;
    ++s_nMarkedForSweep;
    pThing->m_bListed = false;
    UnindexSolid(pThing);
}

void SweepWorld() {
    // Most passes remove nothing: then the list stays as it is, untouched.
    if (s_nMarkedForSweep > 0) {
        s_nMarkedForSweep = 0;
        size_t nKept = 0;
        for (CThing* pThing : g_apThings) {
            if (!pThing->IsRemoved()) {
                g_apThings[nKept++] = pThing;
            } else if (pThing->m_nRemoval == THING_DELETE) {
                delete pThing;
            } else {
                pThing->m_nRemoval = 0;  // the inventory's, as a thing out of any list
            }
        }
        g_apThings.resize(nKept);
    }
    SweepBullets();
}

void DrawThingsAtLayer(EvxLayer eLayer) {
    CThingsInView things;
    things.Take();
    things.Draw(eLayer);
}

void CThingsInView::Take() {
    for (std::vector<CThing*>& a : m_aapLayers) a.clear();
    ForEachThing([this](CThing* pThing) {
        const int nLayer = pThing->Layer();
        if (nLayer >= 0 && nLayer < LAYER_COUNT && pThing->IsInView()) m_aapLayers[nLayer].push_back(pThing);
        return true;
    });
}

void CThingsInView::Draw(EvxLayer eLayer) const {
    if (eLayer < 0 || eLayer >= LAYER_COUNT) return;
    for (CThing* pThing : m_aapLayers[eLayer]) pThing->Draw();
}

// ---- Spawning -----------------------------------------------------------------------

namespace {

// What the sprite becomes: a thing, the hero's start, or (a set the mission lacks)
// nothing at all; then the level's pair, if given, is cleared. False when it is a plain
// block that stays as it is.
bool Spawn(unsigned char nSpriteSet, unsigned char nSprite, int cx, int cy, int nLayer, unsigned char* pPair) {
    if (!BlockSpriteSet(nSpriteSet)) {
        SYS_DEBUG("WARNING: INVALID SPRITESET ID FOUND (%d,%d) AT (%d,%d,%d)\n", nSpriteSet,
                  nSprite, cx, cy, nLayer);
        if (pPair) pPair[0] = pPair[1] = 0;
        return true;
    }
    // A sprite index beyond the set reads as type 0 and spawns nothing.
    const int nType = BlockSpriteType(nSpriteSet, nSprite);
    CThing* pThing = g_ThingFactory.Allocate(nType);
    if (pThing) {
        pThing->SetLocation(cx, cy, 0, 0, 1, 1);
        pThing->SetSprite(nSpriteSet, nSprite);
        pThing->Initialize(nSpriteSet, nSprite);
        AddThing(pThing);
    } else if (nType == TYPE_HEROSTART) {
        relocate_hero(cx, cy);
        hero_dir = 1;
    } else {
        return false;
    }
    // The seed sprite is now a thing (or the hero): the level no longer shows or blocks it.
    if (pPair) pPair[0] = pPair[1] = 0;
    return true;
}

// The set and sprite of one layer of the level's block at (cx, cy); null outside.
unsigned char* LevelPair(int cx, int cy, int nLayer) {
    unsigned char* pBlock = BlockAt(cx, cy);
    if (!pBlock || (nLayer != 0 && nLayer != 1)) return nullptr;
    return pBlock + (nLayer == 0 ? 0 : 2);
}

}  // namespace

void sprite_factory(unsigned char nSpriteSet, unsigned char nSprite, int cx, int cy, int nLayer,
                    bool bFromLevel) {
    unsigned char* pPair = nullptr;
    if (bFromLevel) {
        pPair = LevelPair(cx, cy, nLayer);
        if (!pPair) return;
        nSpriteSet = pPair[0];
        nSprite = pPair[1];
    }
    Spawn(nSpriteSet, nSprite, cx, cy, nLayer, pPair);
}

void parse_level() {
    if (!g_pLevel) return;
    // Nearly all of a level is plain blocks of a few kinds: each kind is asked about once.
    std::vector<bool> abPlain(256 * 256, false);
    for (int cy = 0; cy < LEVEL_HEIGHT; cy++) {
        for (int cx = 0; cx < LEVEL_WIDTH; cx++) {
            for (int nLayer = 0; nLayer < 2; nLayer++) {
                unsigned char* pPair = LevelPair(cx, cy, nLayer);
                if (!pPair) continue;
                const int nKind = pPair[0] << 8 | pPair[1];
                if (!abPlain[(size_t)nKind] && !Spawn(pPair[0], pPair[1], cx, cy, nLayer, pPair))
                    abPlain[(size_t)nKind] = true;
            }
        }
    }
}

// ---- Sprite drawing -----------------------------------------------------------------

void DrawSpriteAtView(int nSet, int nSprite, int vx, int vy, bool bOpaque) {
    if (!pVisView || nSprite < 0 || nSprite >= SPRITES_PER_SET) return;
    const CSpriteData* pData = BlockSpriteSet(nSet);
    if (!pData || !pData->m_pImage) return;
    vxImage* pImage = pData->m_pImage;
    const int sx = (nSprite % 16) * 16, sy = (nSprite / 16) * 16;
    // A sheet smaller than the usual 256 x 128 simply lacks the sprites beyond it.
    if (sx + 16 > pImage->Width() || sy + 16 > pImage->Height()) return;
    if (bOpaque) vxgDrawImage(pVisView, pImage, sx, sy, vx, vy, 16, 16);
    else vxgDrawImageAlpha(pVisView, pImage, sx, sy, vx, vy, 16, 16);
}

void DrawSpriteAtCell(int nSet, int nSprite, int cx, int cy, int dx, int dy, bool bOpaque) {
    DrawSpriteAtView(nSet, nSprite, ViewX(cx * 16) + dx, ViewY(cy * 16) + dy, bOpaque);
}
