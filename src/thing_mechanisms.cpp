// Keys, doors, door switches, lifts, teleporters, conveyors and the exit.
#include "thing_mechanisms.h"

#include "block.h"
#include "game.h"
#include "hero.h"
#include "mission.h"
#include "inventory.h"
#include "paths.h"
#include "sys_error.h"
#include "vxsound.h"

REGISTER_THING(TYPE_EXIT, CExit, nullptr)
REGISTER_THING(TYPE_TELEPORTER, CTeleporter, nullptr)
REGISTER_THING(TYPE_DOOR, CDoor, nullptr)
REGISTER_THING(TYPE_KEY, CKey, nullptr)
REGISTER_THING(TYPE_DOORACTIVATOR, CDoorActivator, nullptr)
REGISTER_THING(TYPE_LIFT, CLift, nullptr)
REGISTER_THING(TYPE_CONVEYOR, CConveyor, nullptr)

namespace {

enum {
    KEY_SCORE = 1000,
    DOOR_OPENING_TICKS = 4,     // frames 1-3, gone on the fourth tick
    LIFT_TOP_SPRITE = 14,
    LIFT_COLUMN_SPRITE = 15,
    TELEPORT_TOP_SPRITE = 48,   // three frames of three sprites
    TELEPORT_MIDDLE_SPRITE = 64,
    TELEPORT_BOTTOM_SPRITE = 80,
    TELEPORT_DELAY = 12,
    // Longer than TELEPORT_DELAY; the teleporter's Tick ends the freeze itself when the hero is
    // moved.
    TELEPORT_FREEZE = 22,
    EXIT_TOP_SPRITE = 96,
    EXIT_BOTTOM_SPRITE = 112,
    EXIT_FREEZE = 50,
    EXIT_FRONT_STATE = 3,       // from here the doorway is drawn over the hero
    EXIT_LEAVE_STATE = 6
};

const char* const TELEPORT_SOUND_FILE = "data/sounds/lightmag.wav";

}  // namespace

// ---- Keys, doors and door switches ----------------------------------------------------

CDoorRelatedType::CDoorRelatedType() : m_nDoorID(-1) {}

void CDoorRelatedType::Initialize(int nSpriteSet, int nSprite) {
    // A missing set or sprite reads as id 0, which only matches other broken sprites.
    m_nDoorID = BlockSpriteExtra(nSpriteSet, nSprite, 0);
}

CKey::CKey() { SetActionBounds(CELL_BOX); }

void CKey::Draw() { DrawSelf(); }

// THING_DETACH takes the key out of the world without deleting it, because the inventory now holds
// this same object. CDoorActivator deletes it once it is used. The score comes after InvAdd, so a
// key that does not fit pays nothing.
int CKey::HeroOverlaps() {
    if (!InvAdd(this)) return 0;  // a full inventory leaves the key where it is
    update_score(KEY_SCORE, m_x, m_y);
    return THING_DETACH;
}

CDoor::CDoor() : m_nOpening(0) {
    m_bSolid = true;
    SetSolidBounds(CELL_BOX);
}

// Only starts the counter, so it can be called while g_apThings is being walked. The door removes
// itself later through its own Tick.
void CDoor::OpenDoor() { m_nOpening = 1; }

// The counter doubles as the frame offset in Draw, and 0 means closed. After OpenDoor sets it to
// 1, the ticks take it to 2, 3 and then 4, when the door goes. It stays solid until that last
// tick.
int CDoor::Tick() {
    if (m_nOpening == 0) return 0;
    if (++m_nOpening >= DOOR_OPENING_TICKS) {
        m_bSolid = false;
        return THING_DELETE;
    }
    return 0;
}

void CDoor::Draw() { DrawSelf(m_nOpening); }

CDoorActivator::CDoorActivator() { SetActionBounds(-8, 0, 23, 31); }

void CDoorActivator::Draw() { DrawSelf(); }

// Looks for the first key in the inventory with this switch's id. Without one nothing happens, not
// even a sound. One key is used up and opens every door that has the id.
void CDoorActivator::Action() {
    CThing* pKey = nullptr;
    for (int i = 0; i < InvGetSize(); i++) {
        CThing* pItem = InvGetItem(i);
        // The type is tested before the cast, as other things in the inventory may have the same
        // base class. The cast is needed to reach GetID.
        if (!pItem || pItem->GetTypeID() != TYPE_KEY) continue;
        const CDoorRelatedType* pDoorKey = dynamic_cast<const CDoorRelatedType*>(pItem);
        if (pDoorKey && pDoorKey->GetID() == m_nDoorID) {
            pKey = pItem;
            break;
        }
    }
    if (!pKey) return;

    // The key leaves the inventory before it is deleted at the end, so the inventory never holds a
    // pointer to a deleted object.
    InvRemove(pKey);
    PlayGameSound(SOUND_WOOEEP);
    for (CThing* pThing : g_apThings) {
        if (pThing->GetTypeID() != TYPE_DOOR) continue;
        CDoor* pDoor = dynamic_cast<CDoor*>(pThing);
        if (pDoor && pDoor->GetID() == m_nDoorID) pDoor->OpenDoor();
    }
    delete pKey;
}

// ---- Lift ---------------------------------------------------------------------------

CLift::CLift() : m_bLifting(false) {
    m_eLayer = LAYER_2;
    m_bSolid = true;
    SetSolidBounds(CELL_BOX);
    SetActionBounds(0, -16, 15, -1);
}

// The boxes are measured from the lift's own cell, which stays the foot of the column. The action
// box is the two cells on top, where the hero stands. At height 1 it is -32 to -1 and the solid
// box 0 to 15; at height 3 they are -64 to -33 and -32 to 15.
void CLift::SetBoundsFromHeight() {
    const int h = m_nHeight;
    SetActionBounds(0, -(h + 1) * 16, 15, 15 - 16 * h);
    SetSolidBounds(0, (1 - h) * 16, 15, 15);
    SetVisibleBounds(0, (1 - h) * 16, 15, 15);
}

// The hero moves up first, since the taller column takes the cell his feet were in. If he cannot
// move, the lift keeps its height. The top goes up by one as the height grows by one, so the foot
// stays in place.
void CLift::Action() {
    m_bLifting = true;
    if (move_hero(0, -1, true) != MOVE_OK) return;  // a ceiling, or a frozen hero
    m_nOffsetY -= 1;
    m_nHeight += 1;
    SetBoundsFromHeight();
}

void CLift::HeroLeave() {
    CThing::HeroLeave();
    m_bLifting = false;
}

// Once the hero has left, the column sinks one cell a tick down to height 1. While m_bLifting is
// set it holds its height, even if he stops going up.
int CLift::Tick() {
    if (!m_bLifting && m_nHeight > 1) {
        m_nOffsetY += 1;
        m_nHeight -= 1;
    }
    SetBoundsFromHeight();
    return 0;
}

void CLift::Draw() {
    const int cx = m_x + m_nOffsetX;
    // The column is tested cell by cell against the view, so a tall lift still shows the part that
    // is inside.
    if (cx < xo || cx > xo + 12 + xo_small) return;
    for (int i = 0; i < m_nHeight; i++) {
        const int cy = m_y + m_nOffsetY + i;
        if (cy < yo || cy > yo + 10) continue;
        DrawSpriteAtCell(SPRITESET_LIFT, i == 0 ? LIFT_TOP_SPRITE : LIFT_COLUMN_SPRITE, cx, cy, 0, 0,
                         true);
    }
}

// ---- Teleporter ---------------------------------------------------------------------

int CTeleporter::c_iSoundTeleport = -1;

CTeleporter::CTeleporter() : m_nCountdown(0), m_bTeleporting(false), m_nDestX(5), m_nDestY(5) {
    // One attempt per run: a failed load is not retried at every level start.
    static bool s_bSoundTried = false;
    if (!s_bSoundTried) {
        s_bSoundTried = true;
        c_iSoundTeleport = vxSoundLoad(M_ReadPath(TELEPORT_SOUND_FILE).c_str());
    }
    m_eLayer = LAYER_4;
    SetActionBounds(-8, -16, 23, 15);
    SetVisibleBounds(-16, -32, 31, 15);
}

void CTeleporter::Initialize(int nSpriteSet, int nSprite) {
    SetID(BlockSpriteExtra(nSpriteSet, nSprite, 0));
}

// Takes the first other teleporter with the same id and stores its cell, not a pointer, so the
// target need not be looked up again when the countdown ends. Without a partner the hero is
// neither frozen nor moved.
void CTeleporter::Action() {
    for (const CThing* pThing : g_apThings) {
        if (pThing == this || pThing->GetTypeID() != TYPE_TELEPORTER) continue;
        if (pThing->ID() != ID()) continue;
        m_nDestX = pThing->m_x;
        m_nDestY = pThing->m_y;
        m_nCountdown = TELEPORT_DELAY;
        vxSoundPlay((unsigned int)c_iSoundTeleport);
        HeroFreeze(TELEPORT_FREEZE);
        m_bTeleporting = true;
        return;
    }
    SYS_DEBUG("Warning: No matching teleport found for %d\n", ID());
}

// The hero is moved on the tick that brings the countdown from 1 to 0. The flag is needed as well,
// because the countdown also rests at 0 when nobody is travelling.
int CTeleporter::Tick() {
    if (m_nCountdown > 0) m_nCountdown--;
    if (m_bTeleporting && m_nCountdown <= 0) {
        HeroUnfreeze();
        relocate_hero(m_nDestX, m_nDestY);
        m_bTeleporting = false;
    }
    return 0;
}

void CTeleporter::Draw() {
    // Only the top row is animated. At countdown 11, f is 2 * 3 = 6 and the row uses sprites 54 to
    // 56; at rest f is 0.
    const int f = (m_nCountdown % 3) * 3;
    for (int i = 0; i < 3; i++) {
        const int cx = m_x - 1 + i;
        DrawSpriteAtCell(SPRITESET_EFFECTS, TELEPORT_TOP_SPRITE + f + i, cx, m_y - 2);
        DrawSpriteAtCell(SPRITESET_EFFECTS, TELEPORT_MIDDLE_SPRITE + i, cx, m_y - 1);
        DrawSpriteAtCell(SPRITESET_EFFECTS, TELEPORT_BOTTOM_SPRITE + i, cx, m_y);
    }
}

// ---- Conveyor -----------------------------------------------------------------------

CConveyor::CConveyor() : m_nDir(-1) {
    m_bSolid = true;
    SetSolidBounds(CELL_BOX);
    SetActionBounds(-7, -32, 23, -1);
}

void CConveyor::Initialize(int nSpriteSet, int nSprite) {
    m_nDir = BlockSpriteExtra(nSpriteSet, nSprite, 0) != 0 ? 1 : -1;
}

int CConveyor::Tick() {
    // No turning: the hero rides along facing whichever way he likes.
    if (m_bHeroInside) move_hero(m_nDir, 0, false);
    return 0;
}

void CConveyor::Draw() { DrawSelf(anim4_count); }

// ---- Exit ---------------------------------------------------------------------------

CExit::CExit() : m_nState(-1) {
    m_nType = TYPE_EXIT;
    SetActionBounds(0, -16, 31, 15);
    SetVisibleBounds(0, -16, 31, 15);
}

// Moves the state from -1 to 0, which is what sets Tick going. The hero is held still while the
// doorway plays.
void CExit::Action() {
    m_nState = 0;
    PlayGameSound(SOUND_BARK);
    HeroFreeze(EXIT_FREEZE);
    HeroShowPose(HERO_POSE_EXIT, -1);
}

int CExit::Tick() {
    if (m_nState < 0) return 0;
    m_nState++;
    if (m_nState >= EXIT_FRONT_STATE) m_eLayer = LAYER_4;
    // Tests for equality, so NextLevel is called once even if the exit goes on ticking afterwards.
    // From state 0 this is the sixth tick.
    if (m_nState == EXIT_LEAVE_STATE) {
        // Outside the world update this replaces the level, this exit included, before
        // it returns: nothing of the exit may be touched after the call.
        NextLevel();
        return 0;
    }
    return 0;
}

void CExit::Draw() {
    // Each frame is two sprites wide, and four frames repeat from state 1 on. At state 3, f is 4,
    // so the top row uses sprites 100 and 101 and the bottom row 116 and 117.
    const int f = m_nState < 1 ? 0 : ((m_nState - 1) % 4) * 2;
    DrawSpriteAtCell(SPRITESET_EFFECTS, EXIT_TOP_SPRITE + f, m_x, m_y - 1, 0, 0, true);
    DrawSpriteAtCell(SPRITESET_EFFECTS, EXIT_TOP_SPRITE + 1 + f, m_x + 1, m_y - 1, 0, 0, true);
    DrawSpriteAtCell(SPRITESET_EFFECTS, EXIT_BOTTOM_SPRITE + f, m_x, m_y, 0, 0, true);
    DrawSpriteAtCell(SPRITESET_EFFECTS, EXIT_BOTTOM_SPRITE + 1 + f, m_x + 1, m_y, 0, 0, true);
}
