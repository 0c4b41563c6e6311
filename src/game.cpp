// The game run: resources for the whole run, the fixed-rate loop, the move from level to
// level, the per-tick world update, the view and the status panel.
#include "game.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "block.h"
#include "bullet.h"
#include "ed.h"
#include "graph.h"
#include "hero.h"
#include "hiscores.h"
#include "inventory.h"
#include "keys.h"
#include "level.h"
#include "main.h"
#include "menu.h"
#include "mission.h"
#include "music.h"
#include "numbers.h"
#include "paths.h"
#include "safe_write.h"
#include "sys_error.h"
#include "sys_log.h"
#include "thing.h"
#include "vxinput.h"
#include "vximage.h"
#include "vxsound.h"
#include "vxtime.h"
#include "wallclock.h"

const char* const g_szSoundFiles[NUM_GAME_SOUNDS] = {
    "data/sounds/pickup.wav", "data/sounds/laser2.wav", "data/sounds/bark.wav",
    "data/sounds/wooeep.wav", "data/sounds/explode.wav", "data/sounds/monster.wav",
    "data/sounds/box.wav",    "data/sounds/hurt.wav",   "data/sounds/die.wav",
    "data/sounds/letter.wav", "data/sounds/word.wav"};
int g_iSounds[NUM_GAME_SOUNDS] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

void PlayGameSound(int nSound) {
    if (nSound >= 0 && nSound < NUM_GAME_SOUNDS) vxSoundPlay((unsigned int)g_iSounds[nSound]);
}

int g_nLevel = 0;
bool g_bGameRunning = false;
int key_action = 0, key_left = 0, key_right = 0, key_jump = 0, key_shoot = 0;
bool g_bGodMode = false;
bool bShowDebugInfo = false;
std::string g_sGameMessage;
int g_nGameMessageCount = -1;
vxImage* pSkinGame = nullptr;
vxImage* pBackground = nullptr;
CMenu gameMenu("game:gameMenu");
std::vector<float> afTimeTaken;
int anim4_count = 0;
const float GAME_TICK = 1.0f / 18.0f;

int g_nScore = 0;
int g_nHealth = 0;
int g_nFirepower = 1;
int g_nScoreOld = 0;
int g_nHealthOld = 0;
int g_nFirepowerOld = 1;

namespace {

// Screen places of the status panel and the view.
enum {
    VIEW_LEFT = 16,
    VIEW_TOP = 16,
    VIEW_COLUMNS = HERO_VIEW_WIDTH,
    VIEW_ROWS = HERO_VIEW_HEIGHT,
    BLOCK = 16,
    SCORE_X = 224, SCORE_Y = 24, SCORE_W = 80, SCORE_H = 8,
    HEALTH_X = 224, HEALTH_Y = 56,
    FIRE_X = 224, FIRE_Y = 96, FIRE_W = 80, FIRE_H = 16,
    MESSAGE_X = 48, MESSAGE_Y = 160,
    TITLE_Y = 24, TITLE_BAND_Y = 20, TITLE_BAND_H = 16,
    LEVEL_TITLE_TICKS = 36,   // two seconds
    FPS_STRIP_W = 196, FPS_STRIP_H = 8,
    MAX_HEALTH = 10,
    MIN_FIREPOWER = 1, MAX_FIREPOWER = 5,
    SHOT_DELAY = 4,
    GLYPH_HEALTH_EMPTY = 169,
    GLYPH_HEALTH_FULL = 170,
    CHEAT_KEY_SPRITE = 116      // + k: the door key of number k
};

SMenuItem gameMenuItems[] = {
    {0, "{~~~~~~~~~~~~~~~~~}"},
    {1, "|  Continue       |"},
    {1, "|  Save Game      |"},
    {1, "|  Restore Game   |"},
    {1, "|  Abort Game     |"},
    {0, "[~~~~~~~~~~~~~~~~~]"},
    {0, nullptr}};
const unsigned char gameMenuCursor[] = {128, 129, 130, 131, 0};

int nNoShootCounter = 0;
bool bFallingPrev = false;

// The level's title over the top of the view for the first ticks of the level, drawn
// like the game message so that the game never stops for it.
std::string s_sLevelTitle;
int s_nLevelTitleTicks = 0;

// Counts the level changes asked for (CLevelWatch). Inside the world update a change
// only counts here: the update abandons the rest of its passes and carries it out when
// it returns, so no thing of the old level (the caller included) is touched after it
// was deleted, and the new level is drawn in the same tick.
bool s_bInHeartBeat = false;
unsigned int s_nLevelGeneration = 0;
GameTickObserverFn s_pfnTickObserver = nullptr;
double s_fLastUpdateWallMs = 0.0;

// Test play from the level editor: how it ended, and the key besides Escape that ends it.
bool s_bTestPlay = false;
int s_nTestPlayKey = -1;
ETestPlayEnd s_eTestPlayEnd = TESTPLAY_LEFT;

// Test play ends where the game would go on to another level or reload this one from
// its file: either would replace the edits being tried.
bool EndsTestPlay(ETestPlayEnd eEnd) {
    if (!s_bTestPlay) return false;
    s_eTestPlayEnd = eEnd;
    g_bGameRunning = false;
    return true;
}

// Held state of the five game keys, from the key events the game loop reads. The menu,
// the editors and the waits for a key release take events from the same queue, so a
// release can happen out of the loop's sight: after each of them the keys count as up
// until pressed again, rather than a released key walking the hero on by itself.
int s_anHeld[NUM_GAMEKEYS] = {0, 0, 0, 0, 0};
// Left and right Shift, from the same events: the cheats' extra key (CheatChord).
bool s_abShiftHeld[2] = {false, false};

void ForgetHeldKeys() {
    for (int& n : s_anHeld) n = 0;
    s_abShiftHeld[0] = s_abShiftHeld[1] = false;
}

// Set by the boots cheat; the boots jump then lasts for the rest of the game.
bool s_bBootsCheat = false;

// The boots jump lasts exactly as long as boots are carried (or the cheat gave it):
// a death, a restore or a level start that drops them takes the jump with them.
void JumpFollowsBoots() {
    bool bBoots = s_bBootsCheat;
    for (int i = 0; i < InvGetSize() && !bBoots; ++i)
        bBoots = InvGetItem(i)->GetTypeID() == TYPE_POWERBOOTS;
    HeroSetJumpMode(bBoots ? JUMP_BOOTS : JUMP_NORMAL);
}

// ---- Drawing helpers -----------------------------------------------------------------

void RestoreFromSkin(vxVisual* pVis, int px, int py, int w, int h) {
    if (!pVis) return;
    if (pSkinGame && pSkinGame->Data()) {
        vxgDrawImage(pVis, pSkinGame, px, py, px, py, w, h);
    } else {
        // Without a skin, clear the area so a shorter value does not leave old digits.
        vxgSetColorFore(pVis, vxColor(0, 0, 0));
        vxgDrawBox(pVis, px, py, w, h);
    }
}

void DrawText(vxVisual* pVis, int px, int py, const char* szText) {
    if (pVis && g_pFont8x8) GraphDrawString(pVis, g_pFont8x8, px, py, szText);
}

// Sprite nSprite of set nSet at (px, py) of a surface; a missing set, sheet or an index
// outside the set draws nothing.
void DrawSetSprite(vxVisual* pVis, int nSet, int nSprite, int px, int py, bool bOpaque) {
    CSpriteData* pData = BlockSpriteSet(nSet);
    if (!pVis || !pData || !pData->m_pImage || nSprite < 0 || nSprite >= SPRITES_PER_SET) return;
    const int sx = (nSprite % 16) * BLOCK, sy = (nSprite / 16) * BLOCK;
    if (bOpaque)
        vxgDrawImage(pVis, pData->m_pImage, sx, sy, px, py, BLOCK, BLOCK);
    else
        vxgDrawImageAlpha(pVis, pData->m_pImage, sx, sy, px, py, BLOCK, BLOCK);
}

void DrawHealthBar() {
    unsigned char szBar[MAX_HEALTH + 1];
    for (int j = 0; j < MAX_HEALTH; ++j) {
        const int i = MAX_HEALTH - 1 - j;  // position counted from the right
        szBar[j] = (unsigned char)(i < g_nHealth ? GLYPH_HEALTH_FULL : GLYPH_HEALTH_EMPTY);
    }
    szBar[MAX_HEALTH] = 0;
    if (pVisBack && g_pFont8x8) GraphDrawString(pVisBack, g_pFont8x8, HEALTH_X, HEALTH_Y, szBar);
}

void DrawBlockLayer(int nSet, int nSprite, int px, int py) {
    if (nSet == 0 && nSprite == 0) return;
    int nFrame = nSprite;
    if (BlockSpriteFlags(nSet, nSprite) & SPRITE_FLAG_ANIMATED) nFrame += anim4_count;
    DrawSetSprite(pVisView, nSet, nFrame, px, py, false);
}

// Which rows of each half of each sprite are wholly shown or wholly see-through, worked
// out once for each picture of a sheet: most blocks are walls, and a shown row is a copy.
struct SSheetRows {
    unsigned long long uVersion = 0;   // of the picture they were found in; 0: none yet
    bool abKnown[SPRITES_PER_SET];
    unsigned short auShown[SPRITES_PER_SET][2], auHidden[SPRITES_PER_SET][2];
};
SSheetRows s_aSheetRows[MAX_SPRITE_SETS];

// The rows a layer of sprite nSprite of set nSet tells of, drawn over its halves nFirst
// to nLast.
void TellSheetRows(int nSet, int nSprite, int nFirst, int nLast, vxLayer& layer) {
    SSheetRows& rows = s_aSheetRows[nSet];
    if (rows.uVersion != layer.img->Version()) {
        rows.uVersion = layer.img->Version();
        memset(rows.abKnown, 0, sizeof rows.abKnown);
    }
    unsigned short* puShown = rows.auShown[nSprite];
    unsigned short* puHidden = rows.auHidden[nSprite];
    if (!rows.abKnown[nSprite]) {
        for (int nHalf = 0; nHalf < 2; ++nHalf)
            vxgLayerRows(layer.img, layer.sx + nHalf * BLOCK / 2, layer.sy, BLOCK / 2, BLOCK, puShown[nHalf],
                         puHidden[nHalf]);
        rows.abKnown[nSprite] = true;
    }
    layer.uShown = puShown[nFirst] & puShown[nLast];
    layer.uHidden = puHidden[nFirst] & puHidden[nLast];
}

// A block layer over the block's halves nFirst to nLast as a layered draw takes it: false
// where DrawBlockLayer draws nothing. bAnimated is set when the layer follows anim4_count.
bool SceneryLayer(int nSet, int nSprite, int nFirst, int nLast, vxLayer& layer, bool& bAnimated) {
    if (nSet == 0 && nSprite == 0) return false;
    if (BlockSpriteFlags(nSet, nSprite) & SPRITE_FLAG_ANIMATED) {
        nSprite += anim4_count;
        bAnimated = true;
    }
    CSpriteData* pData = BlockSpriteSet(nSet);
    if (!pData || !pData->m_pImage || nSprite < 0 || nSprite >= SPRITES_PER_SET) return false;
    layer = {pData->m_pImage, (nSprite % 16) * BLOCK, (nSprite / 16) * BLOCK};
    TellSheetRows(nSet, nSprite, nFirst, nLast, layer);
    return true;
}

// What the view shows since its last frame, so that a frame draws again only the strips
// of the screen whose picture changes and those drawn over since.
// The backdrop is fixed to the screen and the view moves in steps of half a cell, so the
// view is tracked in strips half a cell wide: each shows the backdrop at its place and one
// half of one cell's layers. Within one level and one set of sprites that half follows
// from its block's four bytes, which half it is, and the animation step where a layer is
// animated. A scroll then leaves alone the strips over sky, or over walls of one block.
enum { STRIP = BLOCK / 2, VIEW_STRIPS = VIEW_COLUMNS * BLOCK / STRIP };

struct SSceneryStrip {
    unsigned int uBlock;
    // 0 the cell's left half, 1 its right; 0 for an empty block; -1 drawn over since
    signed char nHalf;
    signed char nAnim;   // the animation step drawn, or -1: not animated
};

struct SScenery {
    bool bShown = false;
    const vxImage* pBackdrop = nullptr;
    unsigned int nLevel = 0, nView = 0;
    SSceneryStrip aStrips[VIEW_ROWS][VIEW_STRIPS];
};
SScenery s_scenery;

// The strips under a rectangle of the screen drawn over the scenery (clipped to the view).
void SceneryDrawnOver(int px, int py, int w, int h) {
    if (w <= 0 || h <= 0 || px + w <= VIEW_LEFT || py + h <= VIEW_TOP) return;
    int k0 = (px - VIEW_LEFT) / STRIP, k1 = (px + w - 1 - VIEW_LEFT) / STRIP;
    int r0 = (py - VIEW_TOP) / BLOCK, r1 = (py + h - 1 - VIEW_TOP) / BLOCK;
    if (k0 < 0) k0 = 0;
    if (r0 < 0) r0 = 0;
    if (k1 > VIEW_STRIPS - 1) k1 = VIEW_STRIPS - 1;
    if (r1 > VIEW_ROWS - 1) r1 = VIEW_ROWS - 1;
    for (int r = r0; r <= r1; ++r)
        for (int k = k0; k <= k1; ++k) s_scenery.aStrips[r][k].nHalf = -1;
}

// Text over the view from the back buffer: kept for the screens that cover the view,
// and drawn over for the next frame.
void CoverView(int px, int py, int w, int h) {
    GraphCoverView(px, py, w, h);
    SceneryDrawnOver(px, py, w, h);
}

bool BackdropFillsView() {
    return g_pLevel && pBackground && pBackground->Data() && pBackground->Width() >= VIEW_COLUMNS * BLOCK &&
           pBackground->Height() >= VIEW_ROWS * BLOCK;
}

// The backdrop and both block layers strip by strip, so that each pixel of the view is
// written once: the same picture as the backdrop drawn whole and DrawBlocks over it.
void DrawScenery() {
    SScenery& s = s_scenery;
    // Anything else that painted the view draws it all.
    pVisView->pfnDrawn = nullptr;
    const bool bOver = s.bShown && s.pBackdrop == pBackground && s.nLevel == s_nLevelGeneration &&
                       s.nView == GraphViewGeneration();
    static vxLayeredBlock aBlocks[VIEW_ROWS * (VIEW_COLUMNS + 1)];   // built anew each frame
    int nBlocks = 0;
    for (int r = 0; r < VIEW_ROWS; ++r) {
        const int ly = yo + r;
        const int py = ViewY(BLOCK * ly);
        for (int c = 0; c < VIEW_COLUMNS + xo_small; ++c) {
            const unsigned char* pBlock = BlockAt(xo + c, ly);
            // A cell the level does not have shows the backdrop, as an empty one does.
            const unsigned int uBlock = pBlock ? (unsigned int)pBlock[0] | (unsigned int)pBlock[1] << 8 |
                                                     (unsigned int)pBlock[2] << 16 | (unsigned int)pBlock[3] << 24
                                               : 0u;
            // The cell's halves that are on the screen and show something else than before.
            int nFirst = -1, nLast = -1;
            for (int nHalf = 0; nHalf < 2; ++nHalf) {
                const int k = 2 * c - xo_small + nHalf;
                if (k < 0 || k >= VIEW_STRIPS) continue;
                const SSceneryStrip& strip = s.aStrips[r][k];
                if (bOver && strip.uBlock == uBlock &&
                    strip.nHalf == (uBlock ? nHalf : 0) && (strip.nAnim < 0 || strip.nAnim == anim4_count))
                    continue;
                if (nFirst < 0) nFirst = nHalf;
                nLast = nHalf;
            }
            if (nFirst < 0) continue;
            vxLayeredBlock& block = aBlocks[nBlocks++];
            vxLayer* layers = block.layers;
            int n = 0;
            bool bAnimated = false;
            if (pBlock) {
                if (SceneryLayer(pBlock[2], pBlock[3], nFirst, nLast, layers[n], bAnimated)) ++n;
                if (SceneryLayer(pBlock[0], pBlock[1], nFirst, nLast, layers[n], bAnimated)) ++n;
            }
            const int dx = STRIP * nFirst;
            for (int i = 0; i < n; ++i) layers[i].sx += dx;
            const int px = ViewX(BLOCK * (xo + c)) + dx;
            block.sx = px - VIEW_LEFT;
            block.sy = py - VIEW_TOP;
            block.nLayers = n;
            block.x = px;
            block.y = py;
            block.w = STRIP * (nLast - nFirst + 1);
            block.h = BLOCK;
            for (int nHalf = nFirst; nHalf <= nLast; ++nHalf)
                s.aStrips[r][2 * c - xo_small + nHalf] = {uBlock, (signed char)(uBlock ? nHalf : 0),
                                                          (signed char)(bAnimated ? anim4_count : -1)};
        }
    }
    vxgDrawLayered(pVisView, pBackground, aBlocks, nBlocks);
    s.bShown = true;
    s.pBackdrop = pBackground;
    s.nLevel = s_nLevelGeneration;
    s.nView = GraphViewGeneration();
    // From here until the next frame, whatever is drawn through the view is drawn over it.
    pVisView->pfnDrawn = SceneryDrawnOver;
}

void DrawBlocks() {
    if (!g_pLevel) return;
    for (int r = 0; r < VIEW_ROWS; ++r) {
        const int ly = yo + r;
        const int py = ViewY(BLOCK * ly);
        for (int c = 0; c < VIEW_COLUMNS + xo_small; ++c) {
            const unsigned char* pBlock = BlockAt(xo + c, ly);
            if (!pBlock) continue;
            const int px = ViewX(BLOCK * (xo + c));
            DrawBlockLayer(pBlock[2], pBlock[3], px, py);
            DrawBlockLayer(pBlock[0], pBlock[1], px, py);
        }
    }
}

void DrawHero() {
    if (nHurtCounter != 0 && nHurtCounter % 3 == 0) return;  // blinking while protected
    const int hx = BLOCK * (x - xo) + 8 * (x_small - xo_small) + 8;
    const int hy = BLOCK * (y - yo);
    const int b = HeroPictureSprite();
    DrawSetSprite(pVisView, SPRITESET_HERO, b, hx, hy, false);
    DrawSetSprite(pVisView, SPRITESET_HERO, b + 1, hx + BLOCK, hy, false);
    DrawSetSprite(pVisView, SPRITESET_HERO, b + 2, hx, hy + BLOCK, false);
    DrawSetSprite(pVisView, SPRITESET_HERO, b + 3, hx + BLOCK, hy + BLOCK, false);
}

// ---- Level change ---------------------------------------------------------------------

void LevelLoadFailed(const char* szFile) {
    // The player must see why the game stops; the log alone would leave a frozen screen.
    if (pVisBack) {
        char szLine[64];
        vxgSetColorFore(pVisBack, vxColor(0, 0, 129));
        vxgDrawBox(pVisBack, 16, 72, 288, 56);
        vxgSetColorFore(pVisBack, vxColor(230, 230, 230));
        vxgDrawRectangle(pVisBack, 16, 72, 288, 56);
        DrawText(pVisBack, 24, 80, "Cannot load the level file");
        snprintf(szLine, sizeof szLine, "%.34s", szFile ? szFile : "");
        DrawText(pVisBack, 24, 96, szLine);
        DrawText(pVisBack, 24, 112, "Press a key");
        GraphFlip();
    }
    // Wait for a fresh key press; keys already held do not count. Give up after a while
    // so an unattended run never hangs here.
    const unsigned int nStart = vxTimeGetTicks();
    vxiPoll();
    for (;;) {
        vxTimeDelay(10);
        vxiPoll();
        bool bPressed = false;
        for (int i = 0; i < 256 && !bPressed; ++i) bPressed = g_iKeys[i] && !g_iKeysLast[i];
        if (bPressed || vxiQuitRequested() || vxTimeGetTicks() - nStart >= 10000) break;
    }
    ForgetHeldKeys();
    g_bGameRunning = false;
}

// The hero, the view and the things back to how every level begins.
void ResetForLevel() {
    g_nScoreOld = g_nScore;
    g_nFirepowerOld = g_nFirepower;
    g_nHealthOld = g_nHealth;

    key_action = key_left = key_right = key_jump = key_shoot = 0;
    g_nHealth = MAX_HEALTH;

    HeroReset();
    anim4_count = 0;
    hero_picoffs = 0;
    x_small = xo_small = xo = yo = 0;
    relocate_hero(20, 20);
    hero_dir = 1;

    DeleteAllThings();
}

// The backdrop, music and title of the level.
void ShowLevelLook(const CLevel* pLevel) {
    delete pBackground;
    pBackground = nullptr;
    if (pLevel->GetBackground() && pLevel->GetBackground()[0]) {
        pBackground = new vxImage;
        if (pBackground->Load(M_ReadPath(pLevel->GetBackground()).c_str()) != 0) {
            delete pBackground;
            pBackground = nullptr;
        }
    }

    MusicForLevel(pLevel);
    s_sLevelTitle = pLevel->GetField3() ? pLevel->GetField3() : "";
    s_nLevelTitleTicks = s_sLevelTitle.empty() ? 0 : LEVEL_TITLE_TICKS;
}

// The things and the hero's start out of the level's blocks.
void SpawnLevel() {
    InvClear();
    JumpFollowsBoots();
    InvDraw();
    g_ThingFactory.PerLevelInitialize();
    parse_level();
}

void DoPerLevelSetup() {
    Log("PerLevelSetup()\n");
    ResetForLevel();

    const CLevel* pLevel = nullptr;
    if (g_pCurMission && g_nLevel >= 0 && g_nLevel < g_pCurMission->NumLevels())
        pLevel = g_pCurMission->GetLevel(g_nLevel);
    const char* szFile = (pLevel && pLevel->GetFilename()) ? pLevel->GetFilename() : "";
    SYS_DEBUG("PerLevelSetup(): level_load( %s )\n", szFile);
    // An empty name would open the data directory itself.
    g_pLevel = (pLevel && szFile[0]) ? level_load(0, szFile) : nullptr;
    if (!g_pLevel) {
        SYS_DEBUG("PerLevelSetup(): error loading level %s.\n", szFile);
        LevelLoadFailed(szFile);
        return;
    }
    ShowLevelLook(pLevel);
    SpawnLevel();
}

// ---- The world update ----------------------------------------------------------------

enum EStep {
    STEP_DONE,          // all passes ran: draw the frame
    STEP_END_TICK,      // the tick ends early: nothing more is updated or drawn
    STEP_LEVEL_CHANGED  // a level change is waiting: the old world must not be used
};

bool BoxesOverlap(int ax1, int ay1, int ax2, int ay2, int bx1, int by1, int bx2, int by2) {
    return ax1 <= bx2 && bx1 <= ax2 && ay1 <= by2 && by1 <= ay2;
}

// Each pass is a CWorldPass: what it removes is swept when it returns.
class CWorldStep {
public:
    friend class CWorldStepHero;
    int Run();

private:
    // True when the level is about to be replaced by the last call.
    bool Changed() const { return m_Level.Replaced(); }
    int HeroMoves();
    int ActionKey();
    int BulletHits();
    void Firing();
    int BulletFlight();
    int HeroContact();
    void FallingThings();
    int ThingTicks();
    void OffViewBullets();

    const CLevelWatch m_Level;
};

int CWorldStep::Run() {
    HeroUpdate();
    if (++anim4_count >= 4) anim4_count = 0;
    if (++nSlowDownHeroWalkAnimationCounter >= 2) nSlowDownHeroWalkAnimationCounter = 0;

    int nStep = HeroMoves();
    if (nStep != STEP_DONE) return nStep;

    OffViewBullets();
    if ((nStep = BulletHits()) != STEP_DONE) return nStep;
    Firing();
    if ((nStep = BulletFlight()) != STEP_DONE) return nStep;
    if ((nStep = HeroContact()) != STEP_DONE) return nStep;
    FallingThings();
    return ThingTicks();
}

// The hero's moves with the game's keys; the action key is used on the ground, between
// the fall and a take-off, and may end the tick there.
class CWorldStepHero : public CGameHeroWorld {
public:
    explicit CWorldStepHero(CWorldStep& step) : m_Step(step) {}
    bool AfterFall(int nFall) override {
        const bool bFalling = (nFall == MOVE_OK);
        if (bFallingPrev && !bFalling) AddThing(CreateDust(x, y));
        bFallingPrev = bFalling;
        if (key_action) {
            key_action = 0;
            m_nStep = m_Step.ActionKey();
        }
        return m_nStep == STEP_DONE;
    }
    void TookOff() override { hero_picoffs = 1; }
    int m_nStep = STEP_DONE;

private:
    CWorldStep& m_Step;
};

// Bullets wholly outside the view are gone.
void CWorldStep::OffViewBullets() {
    const CWorldPass pass;
    const SViewBox view = ViewBox();
    ForEachBullet([&view](CBullet* p) {
        const int bx = p->HitX(), by = p->HitY();
        if (view.Outside(bx, by, bx + 7, by + 7)) RemoveBullet(p);
        return true;
    });
}

int CWorldStep::HeroMoves() {
    const SHeroInput in = {key_left != 0, key_right != 0, key_jump != 0};
    if (!(in.jump && hero_mode != HERO_JUMPING)) key_left = key_right = 0;
    CWorldStepHero world(*this);
    // A key not consumed here waits for the next tick, as a tap between ticks does.
    if (HeroStep(g_Hero, world, in) != HERO_STEP_STOPPED) key_jump = 0;
    return world.m_nStep;
}

int CWorldStep::ActionKey() {
    if (vxiKeyDown(VXKEY_L)) {
        NextLevel();
        return STEP_END_TICK;
    }
    if (vxiKeyDown(VXKEY_I)) {
        const CThing* pExit = nullptr;
        ForEachThing([&pExit](CThing* pThing) {
            if (pThing->GetTypeID() == TYPE_EXIT) pExit = pThing;
            return pExit == nullptr;
        });
        if (pExit) {
            relocate_hero(pExit->m_x, pExit->m_y);
            HeroFreeze(5);
            return STEP_END_TICK;
        }
    }
    // A frozen hero reaches nothing, and the world goes on round him: a held key must
    // not stop a teleport's countdown or the closing exit.
    if (HeroIsFrozen()) return STEP_DONE;
    const CWorldPass pass;
    int nStep = STEP_DONE;
    ForEachThing([&](CThing* pThing) {
        if (pThing->InBounds(HeroBoxLeft(), HeroBoxTop())) {
            pThing->Action();
            if (Changed()) nStep = STEP_LEVEL_CHANGED;
        }
        // An action that froze the hero (exit, teleporter) ends the tick.
        if (nStep == STEP_DONE && HeroIsFrozen()) nStep = STEP_END_TICK;
        return nStep == STEP_DONE;
    });
    return nStep;
}

int CWorldStep::BulletHits() {
    const CWorldPass pass;
    const int hx = HeroBoxLeft(), hy = HeroBoxTop();
    const bool bDone = ForEachBullet([&](CBullet* pBullet) {
        if (pBullet->m_eType == BULLET_HERO) {
            const int bx = pBullet->HitX(), by = pBullet->HitY();
            bool bGoOn = true;
            // One thing per bullet, the first in list order.
            ForEachThing([&](CThing* pThing) {
                if (!pThing->IsShootable() || !pThing->OverlapsShootArea(bx, by, bx + 7, by + 7))
                    return true;
                const int nResult = pThing->OnHeroShot();
                RemoveBullet(pBullet);
                if (Changed()) bGoOn = false;
                else RemoveThing(pThing, nResult);
                return false;
            });
            return bGoOn;
        }
        if (!BoxesOverlap(pBullet->m_x, pBullet->m_y, pBullet->m_x + 15, pBullet->m_y + 15, hx, hy,
                          hx + 15, hy + 31))
            return true;
        RemoveBullet(pBullet);
        if (!HeroIsHurting()) {
            update_health(-1);
            HeroSetHurting(false);
        }
        return !Changed();
    });
    return bDone ? STEP_DONE : STEP_LEVEL_CHANGED;
}

void CWorldStep::Firing() {
    if (key_shoot && nNoShootCounter == 0 && CountHeroBullets() < g_nFirepower) {
        nNoShootCounter = SHOT_DELAY;
        const int hx = HeroBoxLeft();
        if (hero_dir == 1)
            HeroShoot(hx + 16, 16 * y - 2, BULLET_SPEED, 0);
        else
            HeroShoot(hx - 16, 16 * y - 2, -BULLET_SPEED, 0);
        HeroShowPose(HERO_POSE_SHOOT, HERO_SHOOT_POSE_TICKS);
    }
    if (nNoShootCounter != 0) --nNoShootCounter;
}

int CWorldStep::BulletFlight() {
    const CWorldPass pass;
    const bool bDone = ForEachBullet([&](CBullet* pBullet) {
        const int ox = pBullet->m_x, oy = pBullet->m_y;
        pBullet->Tick();
        const int bx = pBullet->HitX(), by = pBullet->HitY();
        const bool bHit = CheckCollision(bx, by, bx + 7, by + 7, pBullet);
        if (bHit) RemoveBullet(pBullet);
        if (Changed()) return false;
        if (bHit) AddThing(CreateExplosion(ox, oy - 4));
        return true;
    });
    return bDone ? STEP_DONE : STEP_LEVEL_CHANGED;
}

int CWorldStep::HeroContact() {
    const CWorldPass pass;
    const bool bDone = ForEachThing([&](CThing* pThing) {
        if (pThing->OverlapsBounds(HeroBoxLeft(), HeroBoxTop())) {
            const int nResult = pThing->HeroOverlaps();
            if (Changed()) return false;
            if (nResult == THING_DELETE || nResult == THING_DETACH) {
                RemoveThing(pThing, nResult);
                return true;
            }
        }
        const bool bInside = pThing->InBounds(HeroBoxLeft(), HeroBoxTop());
        if (bInside && !pThing->IsHeroInside())
            pThing->HeroEnter();
        else if (!bInside && pThing->IsHeroInside())
            pThing->HeroLeave();
        return !Changed();
    });
    return bDone ? STEP_DONE : STEP_LEVEL_CHANGED;
}

void CWorldStep::FallingThings() {
    const CWorldPass pass;
    ForEachThing([](CThing* pThing) {
        if (!pThing->Falls() || !pThing->IsInView()) return true;
        if (check_solid(pThing->m_x, pThing->m_y + 1, true)) return true;
        pThing->SetPosition(pThing->m_x, pThing->m_y + 1);
        if (pThing->m_y > LEVEL_HEIGHT - 1) RemoveThing(pThing, THING_DELETE);
        return true;
    });
}

int CWorldStep::ThingTicks() {
    const CWorldPass pass;
    const bool bDone = ForEachThing([&](CThing* pThing) {
        const int nResult = pThing->Tick();
        if (Changed()) return false;
        if (nResult == THING_DELETE) RemoveThing(pThing, THING_DELETE);
        return true;
    });
    return bDone ? STEP_DONE : STEP_LEVEL_CHANGED;
}

// ---- The game loop ---------------------------------------------------------------------

void SetGameKeyFlags() {
    key_action = s_anHeld[GAMEKEY_ACTION];
    key_left = s_anHeld[GAMEKEY_LEFT];
    key_right = s_anHeld[GAMEKEY_RIGHT];
    key_jump = s_anHeld[GAMEKEY_JUMP];
    key_shoot = s_anHeld[GAMEKEY_SHOOT];
}

// Jump keys beside the configurable one.
const int kFixedJumpKeys[] = {VXKEY_CTRL, VXKEY_P};

bool FixedJumpKeyDown() {
    for (int nKey : kFixedJumpKeys)
        if (vxiKeyDown(nKey)) return true;
    return false;
}

bool BoundToGameKey(int sdlkey) {
    for (int k = 0; k < NUM_GAMEKEYS; ++k)
        if (g_anKeys[k] == sdlkey) return true;
    return false;
}

// A key the player plays with: one of the five game keys or a fixed jump key.
bool IsPlayKey(int nCode) {
    for (int nKey : kFixedJumpKeys)
        if (nKey == nCode) return true;
    for (int k = 0; k < NUM_GAMEKEYS; ++k)
        if (vxiCodeOfKey(g_anKeys[k]) == nCode) return true;
    return false;
}

bool FreeShiftHeld() {
    return (s_abShiftHeld[0] && !BoundToGameKey(SDLK_LSHIFT)) ||
           (s_abShiftHeld[1] && !BoundToGameKey(SDLK_RSHIFT));
}

// Backspace is the default Shoot key and P a fixed jump key, so shooting while jumping
// with P made the boots cheat. A cheat whose two keys can both be playing keys also
// wants a Shift that is not one; every other cheat keeps its plain chord.
bool CheatChord(int nLetter) {
    if (!g_iKeys[nLetter]) return false;
    if (!IsPlayKey(VXKEY_BACKSPACE) || !IsPlayKey(nLetter)) return true;
    return FreeShiftHeld();
}

void CheatKeys() {
    if (CheatChord(VXKEY_G)) {
        ShowGameMessage("CHEAT: GOD MODE", 96);
        g_bGodMode = true;
    }
    if (CheatChord(VXKEY_P)) {
        s_bBootsCheat = true;
        HeroSetJumpMode(JUMP_BOOTS);
    }
    if (CheatChord(VXKEY_PGDN)) {
        ShowGameMessage("CHEAT: HEALTH+KEYS+FIREPOWER", 96);
        SetHealth(MAX_HEALTH);
        // A key's id is extra 0 of its sprite; the key of number k is CHEAT_KEY_SPRITE + k.
        bool abHave[5] = {false, false, false, false, false};
        for (int i = 0; i < InvGetSize(); ++i) {
            const CThing* pItem = InvGetItem(i);
            if (pItem->GetTypeID() != TYPE_KEY) continue;
            const int nID = BlockSpriteExtra(pItem->m_nSpriteSet, pItem->m_nSprite, 0);
            if (nID >= 1 && nID <= 4) abHave[nID] = true;
        }
        for (int k = 1; k <= 4; ++k) {
            if (abHave[k]) continue;
            CThing* pKey = g_ThingFactory.Allocate(TYPE_KEY);
            if (!pKey) break;  // no key class in this build
            pKey->SetType(TYPE_KEY);
            pKey->SetSprite(SPRITESET_LEVEL, CHEAT_KEY_SPRITE + k);
            pKey->Initialize(SPRITESET_LEVEL, CHEAT_KEY_SPRITE + k);
            if (!InvAdd(pKey)) delete pKey;
        }
        HeroSetFirepower(MAX_FIREPOWER);
    }
}

void RedrawStatusScreen() {
    GraphKeepView();
    GameDrawSkin();
    GraphRestoreView();
    update_health(0);
    update_score(0, -1, -1);
    GameDrawFirepower();
    InvDraw();
    GraphFlip();
}

// At least a millisecond, so a pass that is already due still gives the processor up.
unsigned int WaitMs(float fSeconds) {
    const float fMs = fSeconds * 1000.0f;
    return fMs < 1.0f ? 1u : (unsigned int)(fMs + 0.999f);
}

// One poll between two ticks: the pending events, then the game-key flags from the keys
// held. The flags are only set here: a tap between two ticks still reaches the next update.
void PollGameKeys(unsigned int nWaitMs) {
    // Until the tick is due or a key comes, not a millisecond at a time.
    vxTimeWaitForInput(nWaitMs);
    vxiPollBegin();
    SDL_Event event;
    while (vxiPollEvents(event)) {
        if (event.type != SDL_KEYDOWN && event.type != SDL_KEYUP) continue;
        const SDLKey sym = event.key.keysym.sym;
        if (sym == SDLK_LSHIFT || sym == SDLK_RSHIFT)
            s_abShiftHeld[sym == SDLK_RSHIFT] = event.type == SDL_KEYDOWN;
        for (int k = 0; k < NUM_GAMEKEYS; ++k)
            if ((int)event.key.keysym.sym == g_anKeys[k]) s_anHeld[k] = (event.type == SDL_KEYDOWN) ? 1 : 0;
    }
    if (s_anHeld[GAMEKEY_ACTION]) key_action = 1;
    if (s_anHeld[GAMEKEY_LEFT]) key_left = 1;
    if (s_anHeld[GAMEKEY_RIGHT]) key_right = 1;
    if (s_anHeld[GAMEKEY_JUMP]) key_jump = 1;
    if (s_anHeld[GAMEKEY_SHOOT]) key_shoot = 1;
    if (FixedJumpKeyDown()) key_jump = 1;
}

void RunEditors(switch_e eMode) {
    SwitchMode(eMode);
    vxiSetPadInGame(false);
    ED_Main();
    vxiSetPadInGame(true);
    ForgetHeldKeys();
}

// The keys outside the world rules, at every poll: the editors, the in-game menu (asked
// for in bMenu, opened at the tick boundary), the cheats and the debug keys.
void SystemKeys(bool& bMenu) {
    static bool bHDownBefore = false;
    // A test play was started from the editors: they are not opened again from inside it.
    if (g_iKeys[VXKEY_F4] && !s_bTestPlay) RunEditors(SWITCH_SPRED);
    if (g_iKeys[VXKEY_F5] && !s_bTestPlay) RunEditors(SWITCH_LVLED);
    // Leaving the window stops the game as Escape would.
    if (g_iKeys[VXKEY_ESCAPE] || vxiKeyPressed(VXKEY_FOCUSLOST)) bMenu = true;
    if (g_iKeys[VXKEY_BACKSPACE]) CheatKeys();

    const bool bHDown = g_iKeys[VXKEY_H] != 0;
    if (bHDown && !bHDownBefore) update_health(-1);
    bHDownBefore = bHDown;
    if (g_iKeys[VXKEY_D] && !g_iKeysLast[VXKEY_D]) bShowDebugInfo = !bShowDebugInfo;
    if (MusicKeyPressed(g_iKeys[VXKEY_M] != 0, g_iKeysLast[VXKEY_M] != 0)) MusicToggle();
}

// The frames shown per second of the game clock, a running average over the last 30 to
// 60 frames, in the strip at the top left of the screen.
struct SFrameRate {
    float fStart = 0.0f;
    int nFrames = 0;
    char szText[32] = "";
    // What the strip shows ("" before it is first drawn), and the screen's paint
    // generation when it was drawn: the rate mostly reads the same from one tick to the next.
    char szShown[32] = "";
    unsigned int nShownOver = 0;

    void Frame(float fNow) {
        ++nFrames;
        const float fElapsed = fNow - fStart;
        FormatHundredths(fElapsed > 0.0f ? nFrames / fElapsed : 0.0f, szText, sizeof szText);
        if (nFrames >= 60) {
            nFrames /= 2;
            fStart += fElapsed / 2.0f;
        }
        if (szShown[0] && nShownOver == GraphViewGeneration() && strcmp(szText, szShown) == 0) return;
        RestoreFromSkin(pVisBack, 0, 0, FPS_STRIP_W, FPS_STRIP_H);
        DrawText(pVisBack, 0, 0, szText);
        memcpy(szShown, szText, sizeof szShown);
        nShownOver = GraphViewGeneration();
    }
};

// The world update of one tick, timed on the game clock for the debug graph and on the
// wall clock for profiling; then the key flags fall back to the keys held.
void RunTick() {
    const double fWallBefore = WallClockMs();
    const float fBefore = vxTimeGetTime();
    GameHeartBeat();
    const float fAfter = vxTimeGetTime();
    s_fLastUpdateWallMs = WallClockMs() - fWallBefore;
    afTimeTaken.push_back((fAfter - fBefore) * 1000.0f);
    if (afTimeTaken.size() > TIME_TAKEN_HISTORY) afTimeTaken.erase(afTimeTaken.begin());

    SetGameKeyFlags();
    key_jump = FixedJumpKeyDown() ? 1 : 0;
    if (x < 1) x = 1;
    if (x > LEVEL_WIDTH - 2) x = LEVEL_WIDTH - 2;
    if (y < 2) y = 2;
    if (y > LEVEL_HEIGHT - 1) y = LEVEL_HEIGHT - 1;

    if (s_pfnTickObserver && !s_bTestPlay) s_pfnTickObserver();
}

void GameLoop() {
    float fNow = vxTimeGetTime();
    float fNext = fNow;
    SFrameRate rate;
    rate.fStart = fNow;
    ForgetHeldKeys();
    afTimeTaken.reserve(TIME_TAKEN_HISTORY + 1);
    vxiSetPadGameKeys(vxPadKeys{g_anKeys[GAMEKEY_LEFT], g_anKeys[GAMEKEY_RIGHT], g_anKeys[GAMEKEY_ACTION],
                                g_anKeys[GAMEKEY_JUMP], g_anKeys[GAMEKEY_SHOOT]});

    while (g_bGameRunning) {
        fNow = vxTimeGetTime();
        bool bForced = false;
        if (fNext < fNow) {
            // Behind schedule: take the tick now and never make up lost time.
            fNext = fNow;
            bForced = true;
        }
        bool bMenu = false;
        vxiSetPadInGame(true);

        while (fNow < fNext || bForced) {
            PollGameKeys(WaitMs(fNext - fNow));
            if (vxiQuitRequested()) {
                // Ends the game as Abort does: this pass still makes its update.
                EndsTestPlay(TESTPLAY_QUIT);
                g_bGameRunning = false;
                break;
            }
            // Test play runs from inside the editors; it goes back to them instead.
            if (s_bTestPlay && (g_iKeys[VXKEY_ESCAPE] || vxiKeyPressed(VXKEY_FOCUSLOST) ||
                                (s_nTestPlayKey >= 0 && g_iKeys[s_nTestPlayKey] && !IsPlayKey(s_nTestPlayKey)))) {
                EndsTestPlay(TESTPLAY_LEFT);
                break;
            }
            SystemKeys(bMenu);
            fNow = vxTimeGetTime();
            bForced = false;
        }
        fNext += GAME_TICK;

        if (bMenu) {
            vxiSetPadInGame(false);
            GraphKeepView();
            IngameMenu();
            ForgetHeldKeys();
            RedrawStatusScreen();
        }
        rate.Frame(fNow);
        RunTick();
    }
    vxiSetPadInGame(false);
}

// The run-wide game state a test play changes, put back when it ends.
struct SGameState {
    static constexpr int NUM_INTS = 7;
    int anInts[NUM_INTS];
    bool bGodMode, bBootsCheat, bRunning;
    std::vector<SInvItem> inventory;

    static int* const* Ints() {
        static int* const kInts[NUM_INTS] = {&g_nScore,     &g_nHealth,     &g_nFirepower, &g_nScoreOld,
                                             &g_nHealthOld, &g_nFirepowerOld, &g_nLevel};
        return kInts;
    }
    void Take() {
        for (int i = 0; i < NUM_INTS; ++i) anInts[i] = *Ints()[i];
        bGodMode = g_bGodMode;
        bBootsCheat = s_bBootsCheat;
        bRunning = g_bGameRunning;
        // The hero tries the level with empty pockets, and keeps what he carried.
        inventory.swap(g_apInventory);
    }
    void PutBack() {
        for (int i = 0; i < NUM_INTS; ++i) *Ints()[i] = anInts[i];
        g_bGodMode = bGodMode;
        s_bBootsCheat = bBootsCheat;
        g_bGameRunning = bRunning && !vxiQuitRequested();
        InvEmpty();
        inventory.swap(g_apInventory);
        JumpFollowsBoots();
    }
};

}  // namespace

// ---- Run-wide set-up ---------------------------------------------------------------------

void GameInitialSetup() {
    SYS_DEBUG("GameInitialSetup()\n");
    g_ThingFactory.ReportDuplicates();
    InitHighScores();
    LoadHighScores(M_ReadPath(g_szHighScoreFile).c_str());

    gameMenu.setClrBack(vxColor(0, 0, 129));
    gameMenu.setSize(0);
    gameMenu.setItems(gameMenuItems);
    gameMenu.setMenuCursor(gameMenuCursor);
    gameMenu.setXOffset(-1);
    gameMenu.setYOffset(-1);

    SYS_DEBUG("GameInitialSetup(): loading sounds\n");
    for (int i = 0; i < NUM_GAME_SOUNDS; ++i) g_iSounds[i] = vxSoundLoad(M_ReadPath(g_szSoundFiles[i]).c_str());

    if (!pSkinGame) {
        pSkinGame = new vxImage;
        pSkinGame->Load(M_ReadPath("data/gameskin.tga").c_str());
    }
}

void GameFinalCleanup() {
    SYS_DEBUG("GameFinalCleanup()\n");
    // The last game's things and bullets wait for a next level that never comes.
    DeleteAllThings();
    DeleteAllBullets();
    delete pSkinGame;
    pSkinGame = nullptr;
    KillHighScores();
}

int game_startup() {
    SYS_DEBUG("game_startup()\n");
    if (!g_pCurMission) return 0;
    SYS_DEBUG("game_startup(): Playing game [%s]\n",
              g_pCurMission->GetName() ? g_pCurMission->GetName() : "");
    PerGameSetup();

    SYS_DEBUG("game_startup(): GameDrawSkin()\n");
    GameDrawSkin();
    GraphFlip();

    g_bGameRunning = true;  // a level that fails to load clears it
    PerLevelSetup();
    if (g_bGameRunning && g_pLevel) {
        SYS_DEBUG("game_startup(): GameDrawView()\n");
        GameDrawView();
        InvDraw();
        SYS_DEBUG("game_startup(): update_score()\n");
        update_score(0, -1, -1);
        SYS_DEBUG("game_startup(): draw_health()\n");
        update_health(0);
        GameDrawFirepower();
        GraphFlip();
        GameLoop();
    }
    g_bGameRunning = false;

    SYS_DEBUG("game_startup(): main game loop exitted.\n");
    PerGameCleanup();
    return g_nScore;
}

// ---- Level flow ------------------------------------------------------------------------

void PerGameSetup() {
    Log("PerGameSetup(): InitLevelSystem()\n");
    InitLevelSystem();
    g_nHealth = MAX_HEALTH;
    s_bBootsCheat = false;
    HeroSetJumpMode(JUMP_NORMAL);
    g_nLevel = 0;
    g_nScore = 0;
    g_nFirepower = MIN_FIREPOWER;
    SYS_DEBUG("PerGameSetup(): Loading sprites\n");
    if (GameLoadSprites() != 0) SYS_DEBUG("PerGameSetup(): error loading sprites.\n");
}

void GameStartAtLevel(int nLevel) {
    g_nLevel = nLevel;
    PerLevelSetup();
}

void GameRequestStop() { g_bGameRunning = false; }

void GameResetState() {
    DeleteAllThings();
    DeleteAllBullets();
    g_nLevel = 0;
    g_bGameRunning = false;
    key_action = key_left = key_right = key_jump = key_shoot = 0;
    g_bGodMode = false;
    bShowDebugInfo = false;
    g_sGameMessage.clear();
    g_nGameMessageCount = -1;
    afTimeTaken.clear();
    anim4_count = 0;
    nNoShootCounter = 0;
    bFallingPrev = false;
    s_bBootsCheat = false;
    s_sLevelTitle.clear();
    s_nLevelTitleTicks = 0;
    ForgetHeldKeys();
    g_nScore = g_nScoreOld = 0;
    g_nHealth = g_nHealthOld = 0;
    g_nFirepower = g_nFirepowerOld = MIN_FIREPOWER;

    HeroSetJumpMode(JUMP_NORMAL);
    HeroReset();
    hero_picoffs = 0;
    nSlowDownHeroWalkAnimationCounter = 0;
    x_small = xo_small = xo = yo = 0;
    hero_dir = 1;
}

void PerGameCleanup() {
    InvEmpty();
    delete pBackground;
    pBackground = nullptr;
    KillLevelSystem();
    g_pLevel = nullptr;
    Log("KillLevelSystem() ok\n");
}

void PerLevelSetup() {
    ++s_nLevelGeneration;
    if (!s_bInHeartBeat) DoPerLevelSetup();
}

void SetLevel(int nLevel) {
    g_nLevel = nLevel;
    vxiWaitForKeyUp(VXKEY_L);
    ForgetHeldKeys();
    if (g_pCurMission && g_nLevel < g_pCurMission->NumLevels()) {
        PerLevelSetup();
    } else {
        SYS_DEBUG("-----------------------------------------\n");
        SYS_DEBUG("You have finished the game!!! Woohoo!!!!.\n");
        SYS_DEBUG("-----------------------------------------\n");
        g_bGameRunning = false;
    }
}

void NextLevel() {
    if (EndsTestPlay(TESTPLAY_EXIT)) return;
    InvMakeAllPersistent();
    SetLevel(GetCurrentLevel() + 1);
}

void RestartLevel() {
    if (EndsTestPlay(TESTPLAY_DIED)) return;
    SetScore(g_nScoreOld);
    HeroSetFirepower(g_nFirepowerOld);
    SetLevel(g_nLevel);
}

void Die() { RestartLevel(); }

int GetCurrentLevel() { return g_nLevel; }

ETestPlayEnd GameTestPlay(const CLevel* pLevel, int nCellX, int nCellY, int nLeaveKey) {
    if (!g_pLevel || !pLevel || s_bTestPlay) return TESTPLAY_LEFT;
    const std::vector<unsigned char> edited(g_pLevel, g_pLevel + LEVEL_BYTES);
    SGameState before;
    before.Take();
    s_bTestPlay = true;
    s_nTestPlayKey = nLeaveKey;
    s_eTestPlayEnd = TESTPLAY_LEFT;

    g_nHealth = MAX_HEALTH;
    g_nFirepower = MIN_FIREPOWER;
    g_nScore = 0;
    s_bBootsCheat = false;
    ++s_nLevelGeneration;
    ResetForLevel();
    ShowLevelLook(pLevel);
    SpawnLevel();
    // The hero's feet on the cell, kept inside the level as the loop keeps him.
    const int hx = nCellX < 1 ? 1 : (nCellX > LEVEL_WIDTH - 2 ? LEVEL_WIDTH - 2 : nCellX);
    const int hy = nCellY < 2 ? 2 : (nCellY > LEVEL_HEIGHT - 1 ? LEVEL_HEIGHT - 1 : nCellY);
    relocate_hero(hx, hy);
    DeleteAllBullets();

    g_bGameRunning = true;
    GameDrawView();
    RedrawStatusScreen();
    GameLoop();

    // The world of the play goes; the blocks are the editor's again, as they were.
    DeleteAllThings();
    DeleteAllBullets();
    memcpy(g_pLevel, edited.data(), LEVEL_BYTES);
    s_bTestPlay = false;
    before.PutBack();
    return s_eTestPlayEnd;
}

bool GameInTestPlay() { return s_bTestPlay; }

void ShowGameMessage(const char* szMessage, int nTicks) {
    g_sGameMessage = szMessage ? szMessage : "";
    g_nGameMessageCount = nTicks;
}

int GameLoadSprites() {
    const int nResult = g_pCurMission ? g_pCurMission->LoadSprites() : -1;
    if (nResult != 0) {
        Log("GameLoadSprites(): Unable to load raw sprite data\n");
        return nResult;
    }
    return 0;
}

unsigned int GameLevelGeneration() { return s_nLevelGeneration; }
bool GameInHeartBeat() { return s_bInHeartBeat; }

CLevelWatch::CLevelWatch() : m_uLevel(GameLevelGeneration()) {}

bool CLevelWatch::Replaced() const { return GameLevelGeneration() != m_uLevel; }
bool CLevelWatch::Ended() const { return Replaced() || g_nHealth <= 0; }

bool HealthChangeEndsLevel(int nDelta) {
    const CLevelWatch watch;
    update_health(nDelta);
    return watch.Ended();
}
void GameSetTickObserver(GameTickObserverFn pfnObserver) { s_pfnTickObserver = pfnObserver; }
double GameLastUpdateWallMs() { return s_fLastUpdateWallMs; }

// ---- World update ----------------------------------------------------------------------

void GameHeartBeat() {
    if (!g_pLevel) return;  // no level loaded: nothing to update or draw

    const unsigned int uLevel = s_nLevelGeneration;
    s_bInHeartBeat = true;
    const int nStep = CWorldStep().Run();
    s_bInHeartBeat = false;

    if (s_nLevelGeneration != uLevel) {
        DoPerLevelSetup();
        if (!g_pLevel) return;
        DrawHealthBar();  // the death that asked for it drew the bar empty
    }
    if (nStep == STEP_END_TICK) return;

    GameDrawView();
    DrawLevelTitle();
    if (nHurtCounter > 0) --nHurtCounter;
    if (g_nGameMessageCount >= 0) {
        --g_nGameMessageCount;
        CoverView(MESSAGE_X, MESSAGE_Y, 8 * (int)g_sGameMessage.size(), 8);
        DrawText(pVisBack, MESSAGE_X, MESSAGE_Y, g_sGameMessage.c_str());
    }
    GraphFlip();
}

// ---- View ----------------------------------------------------------------------------------

void DrawLevelTitle() {
    if (s_nLevelTitleTicks <= 0) return;
    --s_nLevelTitleTicks;
    if (!pVisBack) return;
    const int nMaxChars = VIEW_COLUMNS * BLOCK / 8;
    const std::string sShown = s_sLevelTitle.substr(0, (size_t)nMaxChars);
    // A dark band keeps the text readable over any backdrop.
    CoverView(VIEW_LEFT, TITLE_BAND_Y, VIEW_COLUMNS * BLOCK, TITLE_BAND_H);
    vxgSetColorFore(pVisBack, vxColor(0, 0, 0));
    vxgDrawBox(pVisBack, VIEW_LEFT, TITLE_BAND_Y, VIEW_COLUMNS * BLOCK, TITLE_BAND_H);
    const int nX = VIEW_LEFT + (VIEW_COLUMNS * BLOCK - 8 * (int)sShown.size()) / 2;
    DrawText(pVisBack, nX, TITLE_Y, sShown.c_str());
}

void GameDrawSkin() {
    GraphViewPaintedOver();
    if (pVisBack && pSkinGame && pSkinGame->Data()) vxgDrawImage(pVisBack, pSkinGame, 0, 0, 0, 0, 320, 200);
}

void GameDrawView() {
    if (!pVisView) return;
    if (BackdropFillsView()) {
        DrawScenery();
    } else {
        s_scenery.bShown = false;
        vxgClear(pVisView);
        if (pBackground && pBackground->Data())
            vxgDrawImage(pVisView, pBackground, 0, 0, VIEW_LEFT, VIEW_TOP, VIEW_COLUMNS * BLOCK, VIEW_ROWS * BLOCK);
        DrawBlocks();
    }
    static CThingsInView s_things;
    s_things.Take();
    s_things.Draw(LAYER_0);
    s_things.Draw(LAYER_1);
    s_things.Draw(LAYER_2);
    DrawHero();
    s_things.Draw(LAYER_3);
    s_things.Draw(LAYER_4);
    DrawBullets();
    if (g_bGodMode) DrawText(pVisView, 32, 16, "GODMODE");
    if (bShowDebugInfo) DrawDebugInfo();
    GraphViewDrawn();
}

void DrawDebugInfo() {
    if (!pVisView) return;
    char szText[96];

    vxgSetColorFore(pVisView, vxColor(255, 50, 255));
    const SViewBox view = ViewBox();
    for (const CBullet* p : g_apBullets) {
        if (view.Outside(p->m_x, p->m_y, p->m_x + 8, p->m_y + 8)) continue;
        vxgDrawRectangle(pVisView, ViewX(p->m_x), ViewY(p->m_y), 16, 8);
    }

    vxgSetColorFore(pVisView, vxColor(150, 150, 150));
    for (int t = 0; t <= 50; t += 10) vxgDrawHLine(pVisView, 10, 170 - 2 * t, TIME_TAKEN_HISTORY);
    vxgSetColorFore(pVisView, vxColor(0, 255, 0));
    for (size_t i = 0; i < afTimeTaken.size() && i < TIME_TAKEN_HISTORY; ++i) {
        int h = (int)(2.0f * afTimeTaken[i]);
        if (h > 170) h = 170;  // a very slow update would reach past the top
        if (h > 0) vxgDrawVLine(pVisView, 10 + (int)i, 170 - h, h);
    }

    int nVisible = 0;
    const int hx = HeroBoxLeft(), hy = HeroBoxTop();
    for (CThing* pThing : g_apThings) {
        const int ox = ViewX(BLOCK * pThing->m_x), oy = ViewY(BLOCK * pThing->m_y);
        if (pThing->IsInView()) {
            ++nVisible;
            const SBounds& v = pThing->m_VisibleBounds;
            const int w = v.x2 - v.x1 + 1, h = v.y2 - v.y1 + 1;
            vxgSetColorFore(pVisView, vxColor(255, 0, 0));
            vxgDrawRectangle(pVisView, ox + v.x1, oy + v.y1, w, h);
            if (w > 2 && h > 2) vxgDrawRectangle(pVisView, ox + v.x1 + 1, oy + v.y1 + 1, w - 2, h - 2);
        }
        if (pThing->OverlapsBounds(hx, hy))
            pThing->DrawActionBounds(pThing->IsHeroInside() ? vxColor(255, 255, 255) : vxColor(0, 255, 255));
        else
            pThing->DrawActionBounds(vxColor(255, 255, 0));
        if (pThing->IsSolid()) {
            const SBounds& s = pThing->m_SolidBounds;
            vxgSetColorFore(pVisView, vxColor(0, 255, 0));
            vxgDrawRectangle(pVisView, ox + s.x1, oy + s.y1, s.x2 - s.x1 + 1, s.y2 - s.y1 + 1);
        }
    }

    DrawText(pVisView, 32, 16, "Debug info on (D)");
    snprintf(szText, sizeof szText, "%d things", (int)g_apThings.size());
    DrawText(pVisView, 32, 24, szText);
    snprintf(szText, sizeof szText, "%d visible", nVisible);
    DrawText(pVisView, 32, 32, szText);
    snprintf(szText, sizeof szText, "[%d,%d] [%d firepower]", x, y, g_nFirepower);
    DrawText(pVisView, 32, 40, szText);
    if (HeroIsFrozen()) DrawText(pVisView, 32, 48, "[FROZEN]");
}

void GameDrawFirepower() {
    if (!pVisBack) return;
    RestoreFromSkin(pVisBack, FIRE_X, FIRE_Y, FIRE_W, FIRE_H);
    for (int i = 0; i < g_nFirepower; ++i)
        DrawSetSprite(pVisBack, SPRITESET_EFFECTS, 0, FIRE_X + BLOCK * i, FIRE_Y, false);
}

// ---- Score, health, firepower ----------------------------------------------------------

void SetScore(int nScore) {
    g_nScore = nScore;
    if (!pVisBack) return;
    char szScore[16];
    snprintf(szScore, sizeof szScore, "%10d", g_nScore);
    RestoreFromSkin(pVisBack, SCORE_X, SCORE_Y, SCORE_W, SCORE_H);
    DrawText(pVisBack, SCORE_X, SCORE_Y, szScore);
}

void update_score(int nPoints, int nX, int nY) {
    // A restored score may already stand near the top.
    SetScore(AddSaturated(g_nScore, nPoints));
    if (nX != -1 && nY != -1) AddThing(CreateFloatingScore(nX, nY, nPoints));
}

void SetHealth(int nHealth) {
    if (nHealth < 0) nHealth = 0;
    if (nHealth > MAX_HEALTH) nHealth = MAX_HEALTH;
    g_nHealth = nHealth;
    if (g_nHealth == 0) {
        if (g_bGodMode) {
            g_nHealth = MAX_HEALTH;
            ShowGameMessage("GODMODE: Death ignored", 72);
        } else {
            PlayGameSound(SOUND_DIE);
            Die();
        }
    }
    DrawHealthBar();
}

void update_health(int nDelta) {
    // A hit that kills is heard as the death, from SetHealth.
    if (nDelta < 0 && g_nHealth + nDelta > 0) PlayGameSound(SOUND_HURT);
    SetHealth(g_nHealth + nDelta);
    if (nDelta < 0 && hero_mode == HERO_JUMPING) HeroCancelJump();
}

void HeroSetFirepower(int nFirepower) {
    if (nFirepower < MIN_FIREPOWER) nFirepower = MIN_FIREPOWER;
    if (nFirepower > MAX_FIREPOWER) nFirepower = MAX_FIREPOWER;
    g_nFirepower = nFirepower;
    GameDrawFirepower();
}

void HeroModifyFirepower(int nDelta) { HeroSetFirepower(g_nFirepower + nDelta); }

// ---- In-game menu ---------------------------------------------------------------------------

void IngameMenu() {
    const int nChoice = do_menu(&gameMenu);
    IngameMenuChoice(vxiQuitRequested() ? GAMEMENU_ABORT : nChoice);
}

void IngameMenuChoice(int nChoice) {
    switch (nChoice) {
    case GAMEMENU_ABORT:
        g_bGameRunning = false;  // the loop finishes its pass, then the game ends
        break;
    case GAMEMENU_SAVE:
        // A save that did not happen must not pass for one: the player would rely on it.
        if (SaveGame()) ShowGameMessage("Game saved", 18);
        else ShowGameMessage("Game save failed", 24);
        break;
    case GAMEMENU_RESTORE:
        if (!LoadGame()) ShowGameMessage("Game load failed", 24);
        break;
    default:  // Continue, or Escape
        break;
    }
}

// ---- Saved game ----------------------------------------------------------------------------

const char* const g_szSaveGameFile = "savegame.zapmor";

namespace {

// The line after the inventory names the mission the game was saved in. Readers that
// know only the numbers and the inventory stop before it.
const char kMissionLine[] = "mission ";
enum { MAX_MISSION_LINE = 256 };

const char* CurrentMissionName() {
    return g_pCurMission && g_pCurMission->GetName() ? g_pCurMission->GetName() : "";
}

// The next line that is not empty, without its line end; false at the end of the file
// or for a line longer than any this game writes.
bool ReadTextLine(FILE* pFile, std::string& sLine) {
    int c = fgetc(pFile);
    while (c == '\n' || c == '\r') c = fgetc(pFile);
    sLine.clear();
    for (; c != EOF && c != '\n'; c = fgetc(pFile)) {
        if (sLine.size() >= MAX_MISSION_LINE) return false;
        sLine += (char)c;
    }
    if (!sLine.empty() && sLine.back() == '\r') sLine.pop_back();
    return !sLine.empty();
}

// False when the file names a mission other than the current one. A file without the
// line (written before it existed, or damaged in its inventory) restores into the
// current mission, as such files always did. The file is left where it was.
bool SavedInThisMission(FILE* pFile, int nItems) {
    const long nItemsAt = ftell(pFile);
    if (nItemsAt < 0) return true;
    bool bSame = true, bReadable = true;
    for (int i = 0; i < nItems && bReadable; ++i) {
        int n = 0;
        for (int j = 0; j < 3 && bReadable; ++j) bReadable = InvReadInt(pFile, n);
    }
    std::string sLine;
    if (bReadable && ReadTextLine(pFile, sLine) &&
        sLine.compare(0, sizeof kMissionLine - 1, kMissionLine) == 0) {
        const std::string sSaved = sLine.substr(sizeof kMissionLine - 1);
        bSame = sSaved == CurrentMissionName();
        if (!bSame)
            SYS_DEBUG("LOADGAME: saved in mission [%s], not in [%s]\n", sSaved.c_str(),
                      CurrentMissionName());
    }
    fseek(pFile, nItemsAt, SEEK_SET);
    return bSame;
}

}  // namespace

bool SaveGame() {
    const bool bSaved = SafeWriteFile(M_WritePath(g_szSaveGameFile).c_str(), [](FILE* pFile) {
        fprintf(pFile, "%d\n%d\n%d\n%d\n", g_nLevel, g_nScoreOld, g_nFirepowerOld, g_nHealthOld);
        InvSave(pFile);
        fprintf(pFile, "%s%s\n", kMissionLine, CurrentMissionName());
        return ferror(pFile) == 0;
    });
    if (!bSaved) SYS_ERROR("SAVEGAME: Unable to write %s (%s)\n", g_szSaveGameFile, strerror(errno));
    return bSaved;
}

bool LoadGame() {
    FILE* pFile = fopen(M_ReadPath(g_szSaveGameFile).c_str(), "r");
    if (!pFile) return false;

    // Everything is read and checked before the running game is touched, so a damaged
    // file fails as a whole instead of leaving half a restore behind.
    int nLevel = 0, nScore = 0, nFirepower = 0, nHealth = 0, nItems = 0;
    if (!InvReadInt(pFile, nLevel) || !InvReadInt(pFile, nScore) ||
        !InvReadInt(pFile, nFirepower) || !InvReadInt(pFile, nHealth)) {
        SYS_DEBUG("LOADGAME: %s is damaged\n", g_szSaveGameFile);
        fclose(pFile);
        return false;
    }
    SYS_DEBUG("LOADGAME: Level=%d Score=%d Firepower=%d Health=%d\n", nLevel, nScore, nFirepower,
              nHealth);
    if (nLevel < 0 || !g_pCurMission || !InvReadCount(pFile, nItems)) {
        SYS_DEBUG("LOADGAME: %s is damaged\n", g_szSaveGameFile);
        fclose(pFile);
        return false;
    }
    // Only a damaged file holds values out of range; a huge firepower would stall every
    // redraw of the panel, and a bad health would be saved again as it is.
    if (nFirepower < MIN_FIREPOWER) nFirepower = MIN_FIREPOWER;
    if (nFirepower > MAX_FIREPOWER) nFirepower = MAX_FIREPOWER;
    if (nHealth < 0) nHealth = 0;
    if (nHealth > MAX_HEALTH) nHealth = MAX_HEALTH;
    // A game of one mission restored in another would put the hero in a level he
    // never reached; the player picks the mission in the main menu and restores there.
    if (!SavedInThisMission(pFile, nItems)) {
        fclose(pFile);
        return false;
    }

    // Past the mission's last level this ends the game, as finishing it would.
    SetLevel(nLevel);
    SetScore(nScore);
    // The level starts with full health, as every level start does. The saved health
    // is what the level before was left with (0 in a game saved after a death); it is
    // kept below as that, and written again by the next save.
    DrawHealthBar();
    g_nFirepower = nFirepower;
    InvLoadItems(pFile, nItems);
    JumpFollowsBoots();
    fclose(pFile);

    g_nScoreOld = nScore;
    g_nFirepowerOld = nFirepower;
    g_nHealthOld = nHealth;
    return true;
}
