// Pickups, bananas, firepower, letters, boxes and balloons.
#include "thing_pickups.h"

#include "block.h"
#include "bullet.h"
#include "game.h"
#include "hero.h"
#include "inventory.h"
#include "mission.h"
#include "numbers.h"
#include "vxsound.h"

// Ties sprite types to the classes below, which react to the hero's touch in HeroOverlaps and to
// his bullets in OnHeroShot. Both answer with a code: THING_DELETE when the thing is used up,
// THING_DETACH when the inventory took it, 0 when it stays. Pickups take their worth from their
// sprite in Initialize. A shot can and a balloon keep m_x and m_y and count m_nRise in pixels,
// from which Tick rebuilds the boxes and Draw places the picture.
REGISTER_THING(TYPE_LETTER, CLetter, CLetterPerLevelInit)
REGISTER_THING(TYPE_BOX, CBox, nullptr)
REGISTER_THING(TYPE_BANANA, CBanana, nullptr)
REGISTER_THING(TYPE_COKE, CCoke, nullptr)
REGISTER_THING(TYPE_BALLOON, CBalloon, nullptr)
REGISTER_THING(TYPE_PICKUP, CPickup, nullptr)
REGISTER_THING(TYPE_POWERBOOTS, CBoots, nullptr)
REGISTER_THING(TYPE_FIREPOWER, CFirepower, nullptr)

namespace {

enum {
    SHOT_CAN_SPRITE = 48,   // four frames
    COKE_RISE_PER_TICK = 12,
    COKE_SHOT_SCORE = 200,
    BANANA_SCORE = 100,
    BANANA_SHOT_SCORE = 200,
    LETTER_SCORE = 500,
    WORD_BONUS = 10000,
    BALLOON_SCORE = 10000
};


// Does the box (in pixels relative to the thing's cell) meet a wall or a solid thing?
bool BoxHitsWorld(const CThing* pThing, const SBounds& b) {
    // A rising thing keeps its starting cell, so the box alone carries the movement: in row 5 a y1
    // of -12 tests from pixel 80 - 12 = 68.
    const int px = pThing->m_x * 16, py = pThing->m_y * 16;
    return CheckCollision(px + b.x1, py + b.y1, px + b.x2, py + b.y2, nullptr);
}

}  // namespace

// ---- CPickup ------------------------------------------------------------------------

CPickup::CPickup()
    : m_nScore(0), m_nHealth(0), m_nAnim(-1), m_bInventory(false), m_bPersistent(false) {
    SetActionBounds(CELL_BOX);
}

// Extras of 5 and 50 score 5 * 100 + 50 = 550. The product is taken as long long, so it cannot
// overflow before the clamp sees it.
void CPickup::Initialize(int nSpriteSet, int nSprite) {
    // A missing set or an index beyond it reads as zeros: a pickup worth nothing.
    // Extras are hand-edited: a huge one gives the most a pickup can be worth, not a wrap.
    m_nScore = ClampToInt((long long)BlockSpriteExtra(nSpriteSet, nSprite, 2) * 100 +
                          BlockSpriteExtra(nSpriteSet, nSprite, 1));
    m_nHealth = BlockSpriteExtra(nSpriteSet, nSprite, 0);
    const int nFlags = BlockSpriteFlags(nSpriteSet, nSprite);
    m_nAnim = (nFlags & SPRITE_FLAG_ANIMATED) ? 0 : -1;
    m_bFalls = (nFlags & SPRITE_FLAG_FALLS) != 0;
    m_bInventory = (nFlags & SPRITE_FLAG_INVENTORY) != 0;
    m_bPersistent = m_bInventory && (nFlags & SPRITE_FLAG_PERSISTENT) != 0;
}

int CPickup::Tick() {
    if (m_nAnim != -1) m_nAnim = (m_nAnim + 1) % 4;
    return 0;
}

void CPickup::Draw() { DrawSelf(m_nAnim == -1 ? 0 : m_nAnim); }

int CPickup::HeroOverlaps() {
    if (m_bInventory) {
        // A full inventory leaves it here, to be offered again on the next touch.
        return InvAdd(this) ? THING_DETACH : 0;
    }
    // Points come before the health change, so they count even when that ends the level; the 0
    // then leaves the pickup in place and skips the sound.
    if (m_nScore != 0) update_score(m_nScore, m_x, m_y);
    if (m_nHealth != 0 && HealthChangeEndsLevel(m_nHealth)) return 0;
    vxSoundPlay((unsigned int)g_iSounds[SOUND_PICKUP]);
    return THING_DELETE;
}

bool CPickup::OnInventoryClear() { return !m_bPersistent; }

// ---- CBoots -------------------------------------------------------------------------

int CBoots::HeroOverlaps() {
    const int nResult = CPickup::HeroOverlaps();
    // THING_DETACH means InvAdd took the boots. With a full inventory, or a sprite without the
    // inventory flag, the jump stays as it was.
    if (nResult == THING_DETACH) HeroSetJumpMode(JUMP_BOOTS);
    return nResult;
}

void CBoots::OnInventoryLoad() { HeroSetJumpMode(JUMP_BOOTS); }

// ---- CCoke --------------------------------------------------------------------------

CCoke::CCoke() : m_nRise(-1), m_nFrame(0) {
    m_bShootable = true;
    SetShootBounds(CELL_BOX);
}

int CCoke::OnHeroShot() {
    // Leaving -1 makes IsShot true, which switches Tick, HeroOverlaps and Draw to the flying can.
    m_nRise = 0;
    m_bShootable = false;
    return 0;
}

int CCoke::Tick() {
    if (!IsShot()) return 0;
    m_nRise += COKE_RISE_PER_TICK;
    m_nFrame = (m_nFrame + 1) % 4;
    // The boxes move before the wall test, which therefore sees the new position: the first tick
    // gives -12 to 3, the second -24 to -9.
    SetActionBounds(0, -m_nRise, 15, 15 - m_nRise);
    SetVisibleBounds(0, -m_nRise, 15, 15 - m_nRise);
    SetShootBounds(0, -m_nRise, 15, 15 - m_nRise);
    return BoxHitsWorld(this, m_VisibleBounds) ? THING_DELETE : 0;
}

int CCoke::HeroOverlaps() {
    if (!IsShot()) return CPickup::HeroOverlaps();
    // The sprite's own score and health no longer apply. The row follows the can: after three
    // ticks 36 / 16 = 2, two rows above its cell.
    update_score(COKE_SHOT_SCORE, m_x, m_y - m_nRise / 16);
    return THING_DELETE;
}

void CCoke::Draw() {
    if (!IsShot()) {
        CPickup::Draw();
        return;
    }
    DrawSpriteAtCell(SPRITESET_SHOT_CAN, SHOT_CAN_SPRITE + m_nFrame, m_x, m_y, 0, -m_nRise);
}

// ---- CBanana ------------------------------------------------------------------------

CBanana::CBanana() : m_bShot(false) {
    m_bFalls = true;
    m_bShootable = true;
    SetActionBounds(CELL_BOX);
    SetShootBounds(CELL_BOX);
}

int CBanana::OnHeroShot() {
    m_bShot = true;
    m_bShootable = false;   // later shots pass through
    return 0;
}

int CBanana::HeroOverlaps() {
    update_score(m_bShot ? BANANA_SHOT_SCORE : BANANA_SCORE, m_x, m_y);
    // The health gained is 1, or 2 once shot. If the change ends the level, the score above has
    // already been counted.
    if (HealthChangeEndsLevel(m_bShot ? 2 : 1)) return 0;
    return THING_DELETE;
}

void CBanana::Draw() { DrawSelf(m_bShot ? 1 : 0); }

// ---- CFirepower ---------------------------------------------------------------------

CFirepower::CFirepower() {
    SetActionBounds(CELL_BOX);
    SetVisibleBounds(CELL_BOX);
}

int CFirepower::HeroOverlaps() {
    HeroModifyFirepower(1);
    return THING_DELETE;
}

void CFirepower::Draw() { DrawSelf(); }

// ---- CLetter ------------------------------------------------------------------------

int CLetter::c_nBonusIndex = 0;

// The index is static and shared by the letters, so without this reset one level's progress would
// carry into the next.
void CLetterPerLevelInit() { CLetter::c_nBonusIndex = 0; }

// A place of -1 matches no turn, because c_nBonusIndex starts at 0 and only grows until the next
// reset.
CLetter::CLetter() : m_nLetter(-1) {
    m_eLayer = LAYER_4;
    SetActionBounds(CELL_BOX);
}

void CLetter::Initialize(int nSpriteSet, int nSprite) {
    m_nLetter = BlockSpriteExtra(nSpriteSet, nSprite, 11);
}

int CLetter::HeroOverlaps() {
    update_score(LETTER_SCORE, m_x, m_y);
    // A letter out of turn passes its place in the word: the bonus is lost for the level.
    bool bWord = false;
    // With the index at 2, taking letter 4 scores its 500 but leaves the index at 2. Letters 2 and
    // 3 can then raise it to 4, where it waits for a letter already gone.
    if (m_nLetter == c_nBonusIndex) {
        c_nBonusIndex++;
        bWord = c_nBonusIndex == WORD_LENGTH;
        if (bWord) update_score(WORD_BONUS, m_x, m_y - 1);
    }
    PlayGameSound(bWord ? SOUND_WORD : SOUND_LETTER);
    return THING_DELETE;
}

void CLetter::Draw() { DrawSelf(); }

// ---- CBox ---------------------------------------------------------------------------

CBox::CBox() : m_nContentSet(0), m_nContentSprite(0) {
    m_bFalls = true;
    m_bShootable = true;
    SetActionBounds(CELL_BOX);
    SetShootBounds(CELL_BOX);
    // Draw takes set 0, sprite 0 as no picture, so the box stays undrawn until it is given another
    // sprite.
    SetSprite(0, 0);
}

void CBox::SetContents(int nSet, int nSprite) {
    m_nContentSet = nSet;
    m_nContentSprite = nSprite;
}

void CBox::Initialize(int nSpriteSet, int nSprite) {
    SetContents(BlockSpriteExtra(nSpriteSet, nSprite, 10), BlockSpriteExtra(nSpriteSet, nSprite, 11));
}

int CBox::OnHeroShot() {
    AddThing(CreateExplosion(m_x * 16, m_y * 16));
    PlayGameSound(SOUND_BOX);
    // The content is named by plain ints; one that cannot be a sprite reference would
    // wrap round to some unrelated sprite, so it releases nothing instead.
    if (m_nContentSet >= 0 && m_nContentSet < MAX_SPRITE_SETS && m_nContentSprite >= 0 &&
        m_nContentSprite < SPRITES_PER_SET)
        sprite_factory((unsigned char)m_nContentSet, (unsigned char)m_nContentSprite, m_x, m_y, 0,
                       false);
    return THING_DELETE;
}

void CBox::Draw() {
    if (m_nSpriteSet == 0 && m_nSprite == 0) return;
    DrawSelf(0, 0, 0, true);
}

// ---- CBalloon -----------------------------------------------------------------------

CBalloon::CBalloon() : m_nRise(0) {
    m_bShootable = true;
    SetActionBounds(0, -16, 15, 15);
    SetVisibleBounds(0, -16, 15, 15);
}

int CBalloon::Tick() {
    m_nRise++;
    // Both cells move as one box 32 pixels high: after 20 ticks it runs from -36 to -5.
    SetActionBounds(0, -m_nRise - 16, 15, 15 - m_nRise);
    SetVisibleBounds(0, -m_nRise - 16, 15, 15 - m_nRise);
    SetShootBounds(0, -m_nRise - 16, 15, 15 - m_nRise);
    if (BoxHitsWorld(this, m_VisibleBounds)) {
        // This explosion is placed on the balloon's upper cell at its present height, which is
        // where it met the obstacle.
        AddThing(CreateExplosion(m_x * 16, m_y * 16 - m_nRise - 16));
        return THING_DELETE;
    }
    return 0;
}

int CBalloon::HeroOverlaps() {
    // The score goes to the row of the balloon, not of its string: at 40 pixels risen that is m_y
    // - 1 - 2.
    update_score(BALLOON_SCORE, m_x, m_y - 1 - m_nRise / 16);
    return THING_DELETE;
}

int CBalloon::OnHeroShot() {
    // The explosion stays where the balloon started, however far it has risen.
    AddThing(CreateExplosion(m_x * 16, (m_y - 1) * 16));
    return THING_DELETE;
}

void CBalloon::Draw() {
    DrawSpriteAtCell(m_nSpriteSet, m_nSprite, m_x, m_y - 1, 0, -m_nRise);
    // The string alternates between two sprites every four pixels: a rise of 0-3 draws m_nSprite +
    // 16, 4-7 draws m_nSprite + 32.
    DrawSpriteAtCell(m_nSpriteSet, m_nSprite + 16 + 16 * ((m_nRise / 4) % 2), m_x, m_y, 0, -m_nRise);
}
