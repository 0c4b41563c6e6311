// Hazards and monsters.
#include "thing_hazards.h"

#include <cstdlib>

#include "block.h"
#include "bullet.h"
#include "game.h"
#include "graph.h"
#include "hero.h"
#include "sys_error.h"
#include "vxsound.h"

namespace {

// Points for what the hero shoots.
enum {
    MONSTER_SCORE = 100,    // a crawler or a robot
    ACME_SCORE = 500,
    CAMERA_SCORE = 100,
    SOFTBLOCK_SCORE = 10
};

// Extra n of the thing's own sprite; a missing set or a bad index reads as 0.
int Extra(int nSpriteSet, int nSprite, int nExtra) {
    return BlockSpriteExtra(nSpriteSet, nSprite, nExtra);
}

// Direction extras: non-zero means right (or down), zero left.
int DirFromExtra(int nSpriteSet, int nSprite, int nExtra) {
    return Extra(nSpriteSet, nSprite, nExtra) != 0 ? 1 : -1;
}


// One health off, without looking at the protection. bProtect starts a new protection
// period. False when the hit ended the level.
bool HitHero(bool bProtect) {
    if (HealthChangeEndsLevel(-1)) return false;
    if (bProtect) HeroSetHurting(false);
    return true;
}

// One health off unless the hero is still protected from his last hurt. False when the
// hurt ended the level.
bool HurtHero() {
    // A hero still in his protection period counts as a survivor, so callers take true as "the
    // level goes on" and not as "he lost health".
    if (HeroIsHurting()) return true;
    return HitHero(true);
}

// Takes cells and hands CreateExplosion pixels, at 16 pixels a cell.
void ExplodeAt(int cx, int cy) { AddThing(CreateExplosion(cx * 16, cy * 16)); }

// Zero counts as positive, so the result can be used as a factor that never cancels a product.
int Sign(int n) { return n < 0 ? -1 : 1; }

// Both ranges include their end points: 0..15 and 15..30 overlap, 0..15 and 16..31 do not.
bool Overlap1D(int a1, int a2, int b1, int b2) { return a1 <= b2 && b1 <= a2; }

}  // namespace

// ---- CSpike ---------------------------------------------------------------------------

CSpike::CSpike() : m_nKind(0), m_nHitTimer(0) { SetActionBounds(CELL_BOX); }

// Kind 1 trades the whole-cell box for one that starts 4 pixels in from the left, right and top
// but still reaches the bottom of the cell. Other kinds keep the box from the constructor.
void CSpike::Initialize(int nSpriteSet, int nSprite) {
    m_nKind = Extra(nSpriteSet, nSprite, 0);
    if (m_nKind == 1) {
        SetActionBounds(4, 4, 11, 15);
        SetVisibleBounds(4, 4, 11, 15);
    }
}

// The timer restarts even while the hero is protected, because HurtHero also returns true then.
// The touched look therefore lasts until HIT_TICKS after his last contact and not after his last
// loss of health. When the hurt ends the level, the method leaves without touching the spike
// again.
int CSpike::HeroOverlaps() {
    if (!HurtHero()) return 0;
    if (m_nKind == 1) m_nHitTimer = HIT_TICKS;
    return 0;
}

int CSpike::Tick() {
    if (m_nHitTimer > 0) m_nHitTimer--;
    return 0;
}

void CSpike::Draw() { DrawSelf(m_nHitTimer > 0 ? 1 : 0); }

// ---- CSpikeBall -----------------------------------------------------------------------

CSpikeBall::CSpikeBall() : m_nBounce(0), m_nBounceIndex(-1), m_nPhase(0), m_nMode(0) {
    SetActionBounds(CELL_BOX);
}

// Only stores the extras. The phase is worked off in the first Tick, so the ball is still at rest,
// with m_nBounce 0, until then.
void CSpikeBall::Initialize(int nSpriteSet, int nSprite) {
    m_nPhase = Extra(nSpriteSet, nSprite, 0);
    m_nMode = Extra(nSpriteSet, nSprite, 1);
}

void CSpikeBall::OnAdded() {}

namespace {
// One bounce, in units of 2 pixels; the steps add up to 0, so the ball lands where it
// started.
const int anBounceOffsets[] = {-8, -6, -4, -2, -2, -1, 0, 0, 0, 1, 2, 4, 6, 10,
                               CSpikeBall::BOUNCE_END};
// The end marker is not counted, which leaves 14 steps. Tick uses the same number to cut down the
// phase, so steps can be added to the table without changing other code, as long as they still add
// up to 0.
const int BOUNCE_STEPS = (int)(sizeof anBounceOffsets / sizeof anBounceOffsets[0]) - 1;
}  // namespace

// Moves the ball by one table entry and starts again at entry 0 after the last one. The index
// starts at -1, so the first call uses entry 0. m_nBounce is a running sum: it goes -8, -14, -18
// and so on to -23, which is 46 pixels up, and comes back to 0 with the last step.
void CSpikeBall::BounceStep() {
    m_nBounceIndex++;
    if (m_nBounceIndex < 0 || m_nBounceIndex >= BOUNCE_STEPS ||
        anBounceOffsets[m_nBounceIndex] == BOUNCE_END)
        m_nBounceIndex = 0;
    m_nBounce += anBounceOffsets[m_nBounceIndex];
}

// With a phase of 16 the first tick takes 16 % 14 = 2 steps and then its regular one. That gives
// m_nBounce = -8 - 6 - 4 = -18, so the boxes sit 36 pixels above the cell. Later ticks take one
// step each, since the phase is then 0.
int CSpikeBall::Tick() {
    if (m_nMode == 0) {
        // A phase puts balls out of step with each other; only the first tick has one.
        // Every whole bounce ends where it began, so only the rest of a phase counts.
        for (int i = 0; i < m_nPhase % BOUNCE_STEPS; i++) BounceStep();
        m_nPhase = 0;
        BounceStep();
    }
    // Both boxes move with the picture, which Draw shifts by the same 2 * m_nBounce. In the modes
    // that stand still m_nBounce stays 0, so this sets the plain cell box again.
    const int dy = 2 * m_nBounce;
    SetActionBounds(0, dy, 15, dy + 15);
    SetVisibleBounds(0, dy, 15, dy + 15);
    return 0;
}

int CSpikeBall::HeroOverlaps() {
    if (!HurtHero()) return 0;
    // A mine goes off on any contact that does not end the level, even when a protected hero loses
    // no health by it. In the other modes the ball stays and can hurt him again once his
    // protection is over.
    if (m_nMode == 1) {
        ExplodeAt(m_x, m_y);
        return THING_DELETE;
    }
    return 0;
}

void CSpikeBall::Draw() { DrawSelf(0, 0, 2 * m_nBounce); }

// ---- CCrawler -------------------------------------------------------------------------

CCrawler::CCrawler() : m_nYOffset(0), m_nDir(-1), m_nSide(0) {
    SetActionBounds(CELL_BOX);
    SetShootBounds(CELL_BOX);
    m_bShootable = true;
}

// m_nSide is 0 until this runs, and Tick would then look for the wall in the crawler's own column.
void CCrawler::Initialize(int nSpriteSet, int nSprite) {
    m_nSide = DirFromExtra(nSpriteSet, nSprite, 0);
}

// The crawler moves one pixel a tick and looks at the map only when it is exactly on a cell. The
// cell ahead must be free and must have wall beside it on m_nSide. If not, it spends the tick
// turning, so a crawler shut in at both ends turns on the spot every tick.
int CCrawler::Tick() {
    if (m_nYOffset == 0) {
        // Exactly on a cell: turn where the wall ends or the way is blocked.
        if (!check_solid(m_x + m_nSide, m_y + m_nDir, true) ||
            check_solid(m_x, m_y + m_nDir, true)) {
            m_nDir = -m_nDir;
            return 0;
        }
    }
    m_nYOffset += m_nDir;
    // The sixteenth pixel becomes a whole cell. Going up, the offset runs from -1 to -15, and the
    // next step gives -16, which is stored as offset 0 and m_y - 1. The position in pixels is the
    // same either way, and offset 0 is what lets the next tick check for a turn.
    if (m_nYOffset < -15) {
        m_nYOffset = 0;
        m_y--;
    } else if (m_nYOffset > 15) {
        m_nYOffset = 0;
        m_y++;
    }
    // All three boxes follow the offset, so the crawler is touched, drawn and shot at the same
    // place between two cells.
    SetActionBounds(0, m_nYOffset, 15, m_nYOffset + 15);
    SetVisibleBounds(0, m_nYOffset, 15, m_nYOffset + 15);
    SetShootBounds(0, m_nYOffset, 15, m_nYOffset + 15);
    return 0;
}

int CCrawler::HeroOverlaps() {
    HurtHero();
    return 0;
}

// The score and the explosion use the cell and leave out the pixel offset, so they can appear up
// to 15 pixels from the picture.
int CCrawler::OnHeroShot() {
    update_score(MONSTER_SCORE, m_x, m_y);
    ExplodeAt(m_x, m_y);
    PlayGameSound(SOUND_MONSTER);
    return THING_DELETE;
}

void CCrawler::Draw() {
    // The legs run the other way round on one of the two walls.
    const int nFrame = Sign(m_nSide) * m_nDir < 0 ? 3 - anim4_count : anim4_count;
    DrawSelf(nFrame, 0, m_nYOffset);
}

// ---- CRobot ---------------------------------------------------------------------------

CRobot::CRobot() : m_nXOffset(0), m_nDir(0), m_nKind(0), m_nTop(0), m_nShootDelay(0) {
    m_bFalls = true;
    m_bShootable = true;
    SetBoxes();
}

// Builds the three boxes from m_nXOffset and m_nTop. It has to run after a change to either one,
// or the robot would be hit where it no longer is. With m_nTop at -15 the boxes are 31 pixels high
// and reach into the row above.
void CRobot::SetBoxes() {
    SetActionBounds(m_nXOffset, m_nTop, m_nXOffset + 15, 15);
    SetVisibleBounds(m_nXOffset, m_nTop, m_nXOffset + 15, 15);
    SetShootBounds(m_nXOffset, m_nTop, m_nXOffset + 15, 15);
}

void CRobot::Initialize(int nSpriteSet, int nSprite) {
    m_nDir = DirFromExtra(nSpriteSet, nSprite, 0);
    m_nKind = Extra(nSpriteSet, nSprite, 2);
    if (m_nKind == 1) {
        m_bShootable = false;
        m_nTop = -15;
    }
    // The tall robot reaches into the row above from the start, not only once it walks.
    SetBoxes();
}

// The robot decides only when it is exactly on a cell. It turns if the next cell is solid or has
// no floor, and the turn uses up the tick. The ticks that turn or wait for a fall return early, so
// they neither walk, shoot nor count down the shooting delay.
int CRobot::Tick() {
    if (m_nXOffset == 0) {
        if (check_solid(m_x + m_nDir, m_y, true) || !check_solid(m_x + m_nDir, m_y + 1, true)) {
            m_nDir = -m_nDir;
            return 0;
        }
        // No floor: the world update lets it fall.
        if (!check_solid(m_x, m_y + 1, true)) return 0;
    }
    // At 4 pixels a tick the offset goes 4, 8, 12 and then 16, which becomes offset 0 in the next
    // cell. A cell takes four ticks, and walking left works the same with negative offsets.
    m_nXOffset += SPEED * m_nDir;
    if (abs(m_nXOffset) > 15) {
        m_nXOffset = 0;
        m_x += m_nDir;
    }
    SetBoxes();

    if (m_nKind == 0) {
        if (m_nShootDelay > 0) {
            // A shot needs the robot in view, the hero at most two rows above or below, and the
            // hero in the robot's own column or on the side it faces. Even then it fires on only
            // about 3 ticks in 50. The cheap tests come first, so rand is called only when a shot
            // is possible.
            m_nShootDelay--;
        } else if (IsInView() && y - m_y > -3 && y - m_y < 3 &&
                   ((m_nDir < 0 && x <= m_x) || (m_nDir > 0 && m_x <= x)) && rand() % 50 < 3) {
            MonsterShoot(m_x * 16 + m_nXOffset, m_y * 16, m_nDir < 0 ? -BULLET_SPEED : BULLET_SPEED,
                         0);
            m_nShootDelay = SHOOT_DELAY;
        }
    }
    return 0;
}

int CRobot::HeroOverlaps() {
    HurtHero();
    return 0;
}

// Only reached by a small robot in practice, because Initialize clears m_bShootable for kind 1.
int CRobot::OnHeroShot() {
    update_score(MONSTER_SCORE, m_x, m_y);
    ExplodeAt(m_x, m_y);
    PlayGameSound(SOUND_MONSTER);
    return THING_DELETE;
}

// The frames are absolute places in the sprite set, so m_nSprite plays no part. With anim4_count
// at 2, a tall robot walking right uses sprites 2 and 18, and one walking left uses 6 and 22.
void CRobot::Draw() {
    if (m_nKind == 1) {
        const int nTop = (m_nDir > 0 ? TALL_TOP_RIGHT : TALL_TOP_LEFT) + anim4_count;
        const int nBottom = (m_nDir > 0 ? TALL_BOTTOM_RIGHT : TALL_BOTTOM_LEFT) + anim4_count;
        DrawSpriteAtCell(m_nSpriteSet, nTop, m_x, m_y - 1, m_nXOffset, 0);
        DrawSpriteAtCell(m_nSpriteSet, nBottom, m_x, m_y, m_nXOffset, 0);
    } else {
        DrawSpriteAtCell(m_nSpriteSet, SMALL_FRAMES + anim4_count, m_x, m_y, m_nXOffset, 0);
    }
}

// ---- CFlameThrow ----------------------------------------------------------------------

CFlameThrow::CFlameThrow() : m_nDir(0), m_nTimer(0) { m_eLayer = LAYER_4; }

// The visible box covers the longest flame from the start: the thrower's own cell and two more on
// the side it points to. Draw relies on that, since it draws in all three cells.
void CFlameThrow::Initialize(int nSpriteSet, int nSprite) {
    m_nDir = DirFromExtra(nSpriteSet, nSprite, 0);
    if (m_nDir < 0) SetVisibleBounds(-32, 0, 15, 15);
    else SetVisibleBounds(0, 0, 47, 15);
}

// The timer runs from 0 to 59. The action box covers the flame only from 32 on, which makes 28
// ticks of burning after 32 harmless ones. During the harmless part the box is moved off the cells
// of the flame, so the flickering warning does not hurt.
int CFlameThrow::Tick() {
    m_nTimer = (m_nTimer + 1) % CYCLE;
    if (m_nTimer < BURN_FROM) SetActionBounds(-1, -1, -1, -1);
    else if (m_nDir < 0) SetActionBounds(-32, 0, 15, 15);
    else SetActionBounds(0, 0, 47, 15);
    return 0;
}

int CFlameThrow::HeroOverlaps() {
    HurtHero();
    return 0;
}

void CFlameThrow::Draw() {
    if (m_nTimer < WARN_FROM) return;
    // Changes every two ticks. During the warning it switches the base sprite on and off; in the
    // flame it swaps the two nearer frames, while the farthest one stays the same.
    const bool bFirst = m_nTimer % 4 < 2;
    if (m_nTimer < BURN_FROM) {
        if (bFirst) DrawSelf();
        return;
    }
    // The flame frames lie on the side of the base sprite that the flame points to.
    const int anFrames[3] = {bFirst ? m_nDir : 2 * m_nDir, bFirst ? 2 * m_nDir : m_nDir,
                             3 * m_nDir};
    for (int i = 0; i < 3; i++)
        DrawSpriteAtCell(m_nSpriteSet, m_nSprite + anFrames[i], m_x + i * m_nDir, m_y);
}

// ---- CDynamite ------------------------------------------------------------------------

CDynamite::CDynamite()
    : m_nCounter(-1), m_nRightStart(0), m_nRightCount(0), m_nLeftStart(0), m_nLeftCount(0),
      m_nCenter(-1) {
    m_eLayer = LAYER_4;
    m_bFalls = true;
    // Room for MAX_RUN cells of 16 pixels on each side of the dynamite's own cell.
    SetVisibleBounds(-64, 0, 79, 15);
}

// The counter is tested for the sound before it goes up. From its start at -1 it is 6 at the
// beginning of the eighth tick, so the bang comes a few ticks before the flames. From FUSE_TICKS
// on the dynamite stays in its row, which the flame cells depend on.
int CDynamite::Tick() {
    if (m_nCounter == SOUND_AT) vxSoundPlay(g_iSounds[SOUND_EXPLODE]);
    m_nCounter++;
    if (m_nCounter >= FUSE_TICKS) m_bFalls = false;
    return m_nCounter >= LAST_TICK ? THING_DELETE : 0;
}

void CDynamite::Draw() {
    if (m_nCounter < FUSE_TICKS) {
        DrawSelf(m_nCounter % 2 != 0 ? 1 : 0);  // the burning fuse
        return;
    }
    // Each value of n lasts two ticks and runs from 0 to 7 before the dynamite is deleted. b
    // switches between two sets of flame frames on alternate ticks.
    const int n = (m_nCounter - FUSE_TICKS) / 2;
    const int b = (m_nCounter % 2) * 4;
    if (n >= 0 && n <= 3) {
        m_nCenter = n;
        DrawSelf(n + 2);
    } else {
        m_nCenter = -1;
    }

    // A flame cell needs a floor under it and no wall in it; the run stops at the
    // first cell that fails.
    auto bBurns = [this](int cx) {
        return check_solid(cx, m_y + 1, true) && !check_solid(cx, m_y, true);
    };
    for (int nSide = 1; nSide >= -1; nSide -= 2) {
        int& nStart = nSide > 0 ? m_nRightStart : m_nLeftStart;
        int& nCount = nSide > 0 ? m_nRightCount : m_nLeftCount;
        // Start and count are worked out anew for each side at every draw. OverlapsBounds and
        // DrawActionBounds read them later, so drawing is what moves the cells that hurt.
        nStart = nCount = 0;
        bool bOk = true;
        for (int i = 0; i < 4 && bOk; i++) {
            // The run of four flames moves outward as n grows, and only distances 1 to MAX_RUN are
            // drawn. For n = 2, d is -1, 0, 1, 2, which gives start 1 and count 2. For n = 5, d is
            // 2 to 5, which gives start 2 and count 3.
            const int d = i + n - 3;
            // The cells nearer than d are tested too, even when the flames have already left them,
            // so a gap or wall close to the dynamite also stops the flames beyond it.
            for (int j = 1; j < d && bOk; j++)
                if (!bBurns(m_x + nSide * j)) bOk = false;
            if (bOk && d > 0 && !bBurns(m_x + nSide * d)) bOk = false;
            if (d > 0 && d <= MAX_RUN && bOk) {
                if (nStart == 0) nStart = d;
                const int nFrame = nSide > 0 ? b + 5 - i : b + 2 + i;
                DrawSpriteAtCell(m_nSpriteSet, m_nSprite + nFrame, m_x + nSide * d, m_y);
                nCount++;
            }
        }
    }
}

// Replaces a single action box, because the burning cells can be three separate groups: the centre
// and a run on each side. During the fuse the centre is -1 and both counts are 0, so nothing
// overlaps.
bool CDynamite::OverlapsBounds(int px, int py) {
    // The hero box against whole cells of the dynamite's row.
    const int nTop = m_y * 16, nBottom = m_y * 16 + 15;
    if (!Overlap1D(py, py + 31, nTop, nBottom)) return false;
    auto bCells = [px](int c1, int c2) { return Overlap1D(px, px + 15, c1 * 16, c2 * 16 + 15); };
    if (m_nCenter != -1 && bCells(m_x, m_x)) return true;
    if (m_nRightCount > 0 && bCells(m_x + m_nRightStart, m_x + m_nRightStart + m_nRightCount - 1))
        return true;
    // The left run is counted away from the dynamite, so its far end is the smaller column. With
    // m_x 10, start 2 and count 3 it covers cells 6 to 8.
    if (m_nLeftCount > 0 && bCells(m_x - m_nLeftStart - m_nLeftCount + 1, m_x - m_nLeftStart))
        return true;
    return false;
}

int CDynamite::HeroOverlaps() {
    HurtHero();
    return 0;
}

void CDynamite::DrawActionBounds(const vxColor& color) {
    if (!pVisView) return;
    vxgSetColorFore(pVisView, color);
    if (m_nCenter != -1) vxgDrawRectangle(pVisView, ViewX(16 * m_x), ViewY(16 * m_y), 16, 16);
    if (m_nRightCount >= 1)
        vxgDrawRectangle(pVisView, ViewX(16 * (m_x + m_nRightStart)), ViewY(16 * m_y), 16 * m_nRightCount, 16);
    if (m_nLeftCount >= 1)
        vxgDrawRectangle(pVisView, ViewX(16 * (m_x - m_nLeftStart - m_nLeftCount + 1)), ViewY(16 * m_y),
                         16 * m_nLeftCount, 16);
}

// ---- CAcme ----------------------------------------------------------------------------

CAcme::CAcme() : m_nState(WAITING) {
    m_eLayer = LAYER_4;
    SetActionBounds(0, 0, 31, 15);
    SetVisibleBounds(0, 0, 31, 15);
}

// The weight waits until the hero is below it in one of its two columns. Then m_nState serves as a
// clock and later as a distance: it goes from 0 to 16 in eight ticks of shaking, and after that
// grows by 8 pixels a tick. m_y never changes; the fall is only in m_nState and the boxes.
int CAcme::Tick() {
    if (m_nState == WAITING) {
        if ((x == m_x || x == m_x + 1) && m_y < y) {
            m_nState = 0;
            m_bShootable = true;
        }
    } else if (m_nState < FALLING) {
        m_nState += 2;
    } else {
        m_nState += 8;
        SetActionBounds(0, m_nState, 31, m_nState + 15);
        SetVisibleBounds(0, m_nState, 31, m_nState + 15);
        SetShootBounds(0, m_nState, 31, m_nState + 15);
        const SBounds& v = m_VisibleBounds;
        // It vanishes where it lands.
        if (CheckCollision(m_x * 16 + v.x1, m_y * 16 + v.y1, m_x * 16 + v.x2, m_y * 16 + v.y2,
                           nullptr))
            return THING_DELETE;
    }
    return 0;
}

// HitHero is called directly, so the weight hurts even a protected hero and gives him no new
// protection. Deleting it right away keeps one weight from taking health on every tick of contact.
int CAcme::HeroOverlaps() {
    if (!HitHero(false)) return 0;
    return THING_DELETE;
}

int CAcme::OnHeroShot() {
    update_score(ACME_SCORE, m_x, m_y);
    return THING_DELETE;
}

void CAcme::Draw() {
    int dy = 0;
    if (m_nState >= FALLING) dy = m_nState;
    else if (m_nState >= 0) dy = (m_nState / 4) % 2 != 0 ? 1 : -1;  // jiggles every two ticks
    DrawSelf(0, 0, dy, true);
    DrawSpriteAtCell(m_nSpriteSet, m_nSprite + 1, m_x + 1, m_y, 0, dy, true);
}

// ---- CCamera --------------------------------------------------------------------------

int CCamera::c_nNumCameras = 0;

// Each new camera adds itself to the count, so CCameraPerLevelInit has to run before the cameras
// of a level are made. A later reset would make the first shot give -1, and the count would never
// meet the test for 0.
CCamera::CCamera() {
    SetActionBounds(CELL_BOX);
    SetShootBounds(CELL_BOX);
    m_bShootable = true;
    c_nNumCameras++;
}

void CCameraPerLevelInit() { CCamera::c_nNumCameras = 0; }

int CCamera::OnHeroShot() {
    update_score(CAMERA_SCORE, m_x, m_y);
    ExplodeAt(m_x, m_y);
    c_nNumCameras--;
    // The bonus is placed at the hero's cell, apart from the normal score at the camera.
    if (c_nNumCameras == 0) update_score(ALL_SHOT_BONUS, x, y);
    return THING_DELETE;
}

// The camera looks straight ahead while the hero is within one column of it. At column 10 that
// means 9 to 11; at 8 it uses the sprite before its own and at 12 the one after.
void CCamera::Draw() {
    int nFrame = 0;
    if (x < m_x - 1) nFrame = -1;
    else if (x > m_x + 1) nFrame = 1;
    DrawSelf(nFrame);
}

// ---- CSoftBlock -----------------------------------------------------------------------

CSoftBlock::CSoftBlock() {
    m_bSolid = true;
    SetSolidBounds(CELL_BOX);
    SetActionBounds(CELL_BOX);
    SetShootBounds(CELL_BOX);
    m_bShootable = true;
}

int CSoftBlock::OnHeroShot() {
    ExplodeAt(m_x, m_y);
    update_score(SOFTBLOCK_SCORE, -1, -1);
    return THING_DELETE;
}

void CSoftBlock::Draw() { DrawSelf(); }

// ---- CFan -----------------------------------------------------------------------------

CFan::CFan() : m_nFrame(0), m_nSpeed(0), m_nCounter(0), m_nDir(0), m_bShot(false) {
    m_eLayer = LAYER_4;
    SetVisibleBounds(0, 0, 15, 31);
    SetShootBounds(0, 0, 15, 31);
    m_bShootable = true;
}

void CFan::Initialize(int nSpriteSet, int nSprite) {
    m_nDir = DirFromExtra(nSpriteSet, nSprite, 0);
    m_nSpeed = Extra(nSpriteSet, nSprite, 1);
    // Its own two rows and the three cells in front of it.
    if (m_nDir < 0) SetActionBounds(-48, 0, 15, 31);
    else SetActionBounds(0, 0, 63, 31);
}

// An unshot fan turns one frame every m_nSpeed ticks and pushes the hero once a tick. After a shot
// the pushing stops and each turn makes the next one a tick slower, until the speed passes SLOWEST
// and becomes 0. From speed 2 the turns take 2, 3, 4 and 5 ticks.
int CFan::Tick() {
    if (m_nSpeed != 0) {
        // At or past: a fan restarted with a counter ahead of its speed still turns.
        if (++m_nCounter >= m_nSpeed) {
            m_nCounter = 0;
            m_nFrame = (m_nFrame + 1) % 4;
            if (m_bShot && m_nSpeed <= SLOWEST) {
                m_nSpeed++;
                if (m_nSpeed > SLOWEST) m_nSpeed = 0;
            }
        }
    }
    if (!m_bShot && m_bHeroInside && m_nSpeed != 0) move_hero(m_nDir, 0, false);
    return 0;
}

// The first shot only sets the flag, and Tick does the slowing down. A further shot spins the fan
// up to its fastest, and it runs down again in 15 ticks. m_bShot is never cleared, so it does not
// blow again.
int CFan::OnHeroShot() {
    if (!m_bShot) {
        m_bShot = true;
    } else {
        m_nSpeed = 1;
        m_nCounter = 1;
    }
    return 0;
}

void CFan::Draw() {
    DrawSelf(m_nFrame);
    // The lower half has the same frame number, 16 sprites further on in the set.
    DrawSpriteAtCell(m_nSpriteSet, m_nSprite + m_nFrame + 16, m_x, m_y + 1);
}

// ---- CTest ----------------------------------------------------------------------------

CTest::CTest() {
    m_eLayer = LAYER_4;
    m_bSolid = true;
    SetSolidBounds(5, 5, 10, 10);
    SetActionBounds(-8, -32, 23, -1);  // where the hero stands on it
}

int CTest::Tick() { return 0; }

void CTest::Draw() { DrawSelf(); }

// The base class goes first, so its part is done even if the hit ends the level. HitHero skips the
// protection test, so arriving here costs health even just after another hurt, and then starts a
// new protection period.
void CTest::HeroEnter() {
    CThing::HeroEnter();
    HitHero(true);
}

// ---- Registration -----------------------------------------------------------------------

REGISTER_THING(TYPE_SPIKEBALL, CSpikeBall, nullptr)
REGISTER_THING(TYPE_TESTBLOCK, CTest, nullptr)
REGISTER_THING(TYPE_SOFTBLOCK, CSoftBlock, nullptr)
REGISTER_THING(TYPE_CAMERA, CCamera, CCameraPerLevelInit)
REGISTER_THING(TYPE_CRAWLERMONSTER, CCrawler, nullptr)
REGISTER_THING(TYPE_SPIKE, CSpike, nullptr)
REGISTER_THING(TYPE_ACME, CAcme, nullptr)
REGISTER_THING(TYPE_ROBOT, CRobot, nullptr)
REGISTER_THING(TYPE_FLAMETHROW, CFlameThrow, nullptr)
REGISTER_THING(TYPE_DYNAMITE, CDynamite, nullptr)
REGISTER_THING(TYPE_FAN, CFan, nullptr)
