// A small world in memory for the hero, thing and bullet tests: a level buffer of
// our own, a mission with hand-filled sprite sets, and an empty thing/bullet list.
#ifndef WORLD_FIXTURE_H
#define WORLD_FIXTURE_H

#include <gtest/gtest.h>

#include <vector>

#include "block.h"
#include "graph.h"
#include "testutil.h"
#include "vximage.h"
#include "bullet.h"
#include "game.h"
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
        SetCurrentMission(m_pMission);
        GameResetState();
    }
    void TearDown() override {
        GameResetState();
        g_pLevel = m_pOldLevel;
        SetCurrentMission(m_pOldMission);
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

// A 32-bit view surface of our own in pVisView, and sheets whose pixels name what
// was drawn: every pixel of sprite n holds SpriteMark(nSet, n).
class Canvas {
public:
    Canvas() {
        InitHeadlessVideo();
        m_pOldView = pVisView;
        m_pMain = vxgOpenVisual(nullptr, 320, 200, 32, false);
        m_pView = vxgOpenVisual("memory", 320, 200, 32, false);
        pVisView = m_pView;
        Clear();
    }
    ~Canvas() {
        pVisView = m_pOldView;
        for (vxVisual* p : {m_pView, m_pMain}) {
            if (!p) continue;
            vxgCloseVisual(p);
            delete p;
        }
    }
    bool Ready() const { return m_pView && m_pView->bpp == 32; }
    void Clear() {
        if (m_pView) SDL_FillRect(m_pView->pSurface, nullptr, 0);
    }
    Uint32 Pixel(int px, int py) const {
        SDL_Surface* s = m_pView->pSurface;
        if (px < 0 || py < 0 || px >= s->w || py >= s->h) return 0;
        SDL_LockSurface(s);
        Uint32 v = *(const Uint32*)((const Uint8*)s->pixels + py * s->pitch + px * 4);
        SDL_UnlockSurface(s);
        return v;
    }
    // Sprite number found at a view pixel, or -1 for an untouched pixel.
    int SpriteAt(int px, int py, int nSet) const {
        const Uint32 v = Pixel(px, py);
        if (v == 0 || ((v >> 8) & 0xFF) != (Uint32)nSet) return -1;
        return (int)(v & 0xFF);
    }
    bool Untouched() const {
        for (int py = 0; py < 200; py++)
            for (int px = 0; px < 320; px++)
                if (Pixel(px, py) != 0) return false;
        return true;
    }
    static Uint32 SpriteMark(int nSet, int nSprite) {
        return 0xFF000000u | ((Uint32)nSet << 8) | (Uint32)nSprite;
    }
    // A 256 x 128 sheet for a set, every sprite filled with its mark.
    static vxImage* MakeSheet(int nSet) {
        vxImage* pImage = new vxImage(256, 128, 32);
        for (int n = 0; n < SPRITES_PER_SET; n++)
            for (int py = 0; py < 16; py++)
                for (int px = 0; px < 16; px++)
                    pImage->PutPixel((n % 16) * 16 + px, (n / 16) * 16 + py, SpriteMark(nSet, n));
        return pImage;
    }

private:
    vxVisual* m_pMain = nullptr;
    vxVisual* m_pView = nullptr;
    vxVisual* m_pOldView = nullptr;
};

}  // namespace brektest

#endif
