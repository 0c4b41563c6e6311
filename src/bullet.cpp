// Bullets and shot collision.
#include "bullet.h"

#include "game.h"
#include "hero.h"
#include "mission.h"
#include "thing.h"
#include "vxsound.h"

std::vector<CBullet*> g_apBullets;

CBullet::CBullet()
    : m_x(0), m_y(0), m_dx(0), m_dy(0), m_bStarted(false), m_bDrawn(false), m_nAnim(0),
      m_eType(BULLET_HERO) {}

void CBullet::Tick() {
    // A bullet stays on its firing spot for the tick it was fired in, and is tested there.
    if (m_bStarted) {
        m_x += m_dx;
        m_y += m_dy;
        m_nAnim = (m_nAnim + 1) % 4;
    }
    m_bStarted = true;
}

void CBullet::Draw() {
    int nSprite;
    if (m_eType == BULLET_MONSTER) nSprite = !m_bDrawn ? (m_dx < 0 ? 36 : 37) : 32;
    else nSprite = !m_bDrawn ? (m_dx < 0 ? 4 : 5) : m_nAnim;
    // The picture sits 4 pixels above the hit box.
    DrawSpriteAtView(SPRITESET_EFFECTS, nSprite, ViewX(m_x), ViewY(m_y) - 4);
    m_bDrawn = true;
}

static void Shoot(int nType, int bx, int by, int dx, int dy) {
    CBullet* pBullet = new CBullet;
    pBullet->m_x = bx;
    pBullet->m_y = by;
    pBullet->m_dx = dx;
    pBullet->m_dy = dy;
    pBullet->m_eType = nType;
    g_apBullets.push_back(pBullet);
    vxSoundPlay((unsigned int)g_iSounds[SOUND_LASER]);
}

void HeroShoot(int bx, int by, int dx, int dy) { Shoot(BULLET_HERO, bx, by, dx, dy); }
void MonsterShoot(int bx, int by, int dx, int dy) { Shoot(BULLET_MONSTER, bx, by, dx, dy); }

int CountHeroBullets() {
    int n = 0;
    ForEachBullet([&n](const CBullet* pBullet) {
        if (pBullet->m_eType == BULLET_HERO) n++;
        return true;
    });
    return n;
}

void DrawBullets() {
    const SViewBox view = ViewBox();
    ForEachBullet([&view](CBullet* pBullet) {
        if (!view.Outside(pBullet->m_x, pBullet->m_y, pBullet->m_x + 16, pBullet->m_y + 8)) pBullet->Draw();
        return true;
    });
}

void DeleteAllBullets() {
    for (CBullet* pBullet : g_apBullets) delete pBullet;
    g_apBullets.clear();
}

void RemoveBullet(CBullet* pBullet) {
    if (!pBullet || pBullet->m_bRemoved) return;
    pBullet->m_bRemoved = true;
    if (!InWorldPass()) SweepBullets();
}

void SweepBullets() {
    size_t nKept = 0;
    for (CBullet* pBullet : g_apBullets) {
        if (pBullet->m_bRemoved) delete pBullet;
        else g_apBullets[nKept++] = pBullet;
    }
    g_apBullets.resize(nKept);
}

static bool Overlap1D(int a1, int a2, int b1, int b2) { return a1 <= b2 && b1 <= a2; }

// Cell of a pixel, rounding down: left of or above the level is cell -1 and less,
// where rounding toward zero would test a cell the box does not reach.
static int CellOf(int p) { return p >= 0 ? p / 16 : -((15 - p) / 16); }

bool CheckCollision(int x1, int y1, int x2, int y2, CBullet* pBullet) {
    // Cells outside the level count as walls, so the first one met ends the walk:
    // the loops never run far beyond the level whatever the box.
    for (int cx = CellOf(x1); cx <= CellOf(x2); cx++) {
        for (int cy = CellOf(y1); cy <= CellOf(y2); cy++) {
            if (check_solid(cx, cy, false) && Overlap1D(x1, x2, cx * 16, cx * 16 + 15) &&
                Overlap1D(y1, y2, cy * 16, cy * 16 + 15))
                return true;
        }
    }
    const bool bHeroBullet = pBullet && pBullet->m_eType == BULLET_HERO;
    // A solid thing is a wall where it is solid for the hero too: doors, lifts and
    // conveyors have no shoot box, and shots and falling things went through them.
    return !ForEachThing([&](CThing* pThing) {
        if (!pThing->IsSolid() || !pThing->OverlapsSolidArea(x1, y1, x2, y2)) return true;
        // A solid thing stops every bullet; only hero bullets damage it.
        if (bHeroBullet && pThing->IsShootable()) {
            const CLevelWatch watch;
            const int nResult = pThing->OnHeroShot();
            if (!watch.Replaced()) RemoveThing(pThing, nResult);
        }
        return false;
    });
}
