// A small world in memory for the hero, thing and bullet tests: a level buffer of
// our own, a mission with hand-filled sprite sets, and an empty thing/bullet list.
#ifndef WORLD_FIXTURE_H
#define WORLD_FIXTURE_H

#include <gtest/gtest.h>

#include <vector>

#include "block.h"
#include "bullet.h"
#include "hero.h"
#include "level.h"
#include "mission.h"
#include "thing.h"

namespace brektest {

// Sprites of set 0 used by the tests.
enum {
    SPR_EMPTY = 0,
    SPR_WALL = 1,       // solid block
    SPR_DECOR = 2,      // plain, not solid
    SPR_HEROSTART = 3,
    SPR_SPAWN = 4,      // type TEST_THING_TYPE (registered by a test that needs it)
    SPR_SPAWN2 = 5
};
// An id no game class uses, so a test class can own it.
enum { TEST_THING_TYPE = 33 };

class World : public ::testing::Test {
protected:
    void SetUp() override {
        m_level.assign(LEVEL_BYTES, 0);
        m_pOldLevel = g_pLevel;
        m_pOldMission = g_pCurMission;
        g_pLevel = m_level.data();
        m_pMission = new CMission;
        // Sets 0, 4 and 5: blocks, the hero, bullets and effects.
        for (int nSet : {0, 4, 5}) m_pMission->AddSpriteData(nSet, new CSpriteData);
        CSpriteData* p0 = m_pMission->GetSpriteData(0);
        p0->m_anExtras[SPR_WALL][SPRITE_EXTRA_FLAGS] = SPRITE_FLAG_SOLID;
        p0->m_anType[SPR_HEROSTART] = TYPE_HEROSTART;
        p0->m_anType[SPR_SPAWN] = TEST_THING_TYPE;
        p0->m_anType[SPR_SPAWN2] = TEST_THING_TYPE;
        g_pCurMission = m_pMission;

        DeleteAllThings();
        DeleteAllBullets();
        HeroSetJumpMode(JUMP_NORMAL);
        HeroReset();
        hero_picoffs = 0;
        nSlowDownHeroWalkAnimationCounter = 0;
        x_small = xo_small = xo = yo = 0;
        hero_dir = 1;
    }
    void TearDown() override {
        DeleteAllThings();
        DeleteAllBullets();
        g_pLevel = m_pOldLevel;
        g_pCurMission = m_pOldMission;
        delete m_pMission;
    }

    unsigned char* Block(int cx, int cy) { return &m_level[(cy * LEVEL_WIDTH + cx) * 4]; }
    void SetFg(int cx, int cy, int nSet, int nSprite) {
        Block(cx, cy)[0] = (unsigned char)nSet;
        Block(cx, cy)[1] = (unsigned char)nSprite;
    }
    void SetBg(int cx, int cy, int nSet, int nSprite) {
        Block(cx, cy)[2] = (unsigned char)nSet;
        Block(cx, cy)[3] = (unsigned char)nSprite;
    }
    void Wall(int cx, int cy) { SetFg(cx, cy, 0, SPR_WALL); }
    // A floor of walls under row `row` from column x1 to x2.
    void Floor(int x1, int x2, int row) {
        for (int cx = x1; cx <= x2; cx++) Wall(cx, row);
    }
    CSpriteData* Set(int n) { return m_pMission->GetSpriteData(n); }

    std::vector<unsigned char> m_level;
    CMission* m_pMission = nullptr;
    unsigned char* m_pOldLevel = nullptr;
    CMission* m_pOldMission = nullptr;
};

}  // namespace brektest

#endif
