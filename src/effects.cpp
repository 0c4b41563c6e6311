// Explosions, dust and floating scores.
#include "effects.h"

#include <cstdio>

#include "graph.h"
#include "hero.h"
#include "mission.h"
#include "vximage.h"


// Short-lived effects that count themselves down: the level's tick calls move each one on, and
// returning THING_DELETE ends it. The Create functions set position and starting state, and
// drawing only reads what the last tick left.
REGISTER_THING(TYPE_DUST, CDust, nullptr)

// ---- CExplosion ---------------------------------------------------------------------

CExplosion::CExplosion() : m_nCount(4), m_nDX(0), m_nDY(0) { m_eLayer = LAYER_4; }

// The count starts at 4, so four ticks show sprites 16 to 19 and the fifth deletes the explosion.
int CExplosion::Tick() {
    m_nCount--;
    return m_nCount < 0 ? THING_DELETE : 0;
}

void CExplosion::Draw() { DrawSpriteAtCell(SPRITESET_EFFECTS, 19 - m_nCount, m_x, m_y, m_nDX, m_nDY); }

CThing* CreateExplosion(int px, int py) {
    CExplosion* pExplosion = new CExplosion;
    pExplosion->SetPosition(px / 16, py / 16);
    // Only the vertical remainder is kept: py 37 gives row 2 plus 5 pixels, while px snaps to its
    // column.
    pExplosion->m_nDX = 0;
    pExplosion->m_nDY = py % 16;
    return pExplosion;
}

// ---- CDust --------------------------------------------------------------------------

CDust::CDust() : m_nLast(-1) {
    for (int i = 0; i < MAX_PUFFS; i++) m_anFrame[i] = m_anX[i] = m_anY[i] = -1;
}

int CDust::Tick() {
    // The puff rises where the hero is now; the dust's own cell only decides visibility.
    if (m_nLast < 0) {
        m_nLast = 0;
        // Starts at -1 because the loop below advances it to frame 0 within this same tick.
        m_anFrame[0] = -1;
        m_anX[0] = x;
        m_anY[0] = y;
    }
    bool bDone = true;
    for (int i = 0; i <= m_nLast; i++) {
        m_anFrame[i]++;
        if (m_anFrame[i] < FRAMES) bDone = false;
    }
    return bDone ? THING_DELETE : 0;
}

void CDust::Draw() {
    for (int i = 0; i <= m_nLast && i < MAX_PUFFS; i++) {
        if (m_anFrame[i] >= 0 && m_anFrame[i] < FRAMES)
            DrawSpriteAtCell(SPRITESET_EFFECTS, 20 + m_anFrame[i], m_anX[i], m_anY[i]);
    }
}

CThing* CreateDust(int cx, int cy) {
    CDust* pDust = new CDust;
    pDust->SetPosition(cx, cy);
    pDust->SetType(TYPE_DUST);
    return pDust;
}

// ---- CFloatingScore -----------------------------------------------------------------

CFloatingScore::CFloatingScore() : m_nTimer(1), m_szDigits(), m_nDigits(0) { m_eLayer = LAYER_4; }

// Must run before the first tick, since the constructor's timer of 1 would expire at once.
void CFloatingScore::SetScore(int nScore) {
    m_nTimer = 25;
    char szText[MAX_DIGITS];
    snprintf(szText, sizeof szText, "%d", nScore);
    m_nDigits = 0;
    for (const char* p = szText; *p && m_nDigits < MAX_DIGITS; p++) {
        // Digits become glyph codes 0-9, the font's small digits; a minus sign keeps
        // its own glyph so a negative amount still reads as one.
        m_szDigits[m_nDigits++] = (unsigned char)(*p >= '0' && *p <= '9' ? *p - '0' : *p);
    }
}

int CFloatingScore::Tick() {
    m_nTimer--;
    if (m_nTimer < 1) return THING_DELETE;
    // The bounds climb two pixels a tick with the digits, from -15..15 at timer 24 to -61..-31 at
    // timer 1.
    SetVisibleBounds(0, (m_nTimer - 24) * 2 - 15, 32, (m_nTimer - 24) * 2 + 15);
    return 0;
}

void CFloatingScore::Draw() {
    if (!pVisView || !g_pFont8x8) return;
    for (int i = 0; i < m_nDigits; i++) {
        const int d = m_szDigits[i];
        // The font sheet has 32 glyphs per row: 7 is at (56, 0), and a minus sign, code 45, at
        // (104, 8).
        const int sx = (d % 32) * 8, sy = (d / 32) * 8;
        if (sx + 5 > g_pFont8x8->Width() || sy + 7 > g_pFont8x8->Height()) continue;
        vxgDrawImageAlpha(pVisView, g_pFont8x8, sx, sy,
                          ViewX(16 * m_x) + 6 * i,
                          ((m_y - yo) * 8 - i - 16 + m_nTimer) * 2, 5, 7);
    }
}

CThing* CreateFloatingScore(int cx, int cy, int nScore) {
    // A zero score creates nothing, so callers must expect a null pointer.
    if (nScore == 0) return nullptr;
    CFloatingScore* pScore = new CFloatingScore;
    pScore->SetPosition(cx, cy);
    pScore->SetScore(nScore);
    return pScore;
}
