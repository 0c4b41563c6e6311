// The screen: window, back buffer, view buffer and the 8x8 font.
#include "graph.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "hero.h"
#include "paths.h"

vxVisual* pVisMain = nullptr;
vxVisual* pVisBack = nullptr;
vxVisual* pVisView = nullptr;
vxImage* g_pFont8x8 = nullptr;

bool GraphInit(bool bFullScreen, int nWidth, int nHeight) {
    GraphViewPaintedOver();
    // The game reads keys, never composed text, so the input method SDL opens on X need
    // not parse the compose table (a third of a megabyte); a table the player names stays.
    setenv("XCOMPOSEFILE", "/dev/null", 0);
    SDL_Init(SDL_INIT_VIDEO);
    SDL_EnableKeyRepeat(500, 30);
    SDL_WM_SetCaption("Brek Zapmor", nullptr);

    // The icon has to be set before the video mode exists.
    SDL_RWops* rw = SDL_RWFromFile(M_ReadPath("data/icon.bmp").c_str(), "rb");
    if (rw) {
        SDL_Surface* icon = SDL_LoadBMP_RW(rw, 1);
        if (icon) {
            SDL_WM_SetIcon(icon, nullptr);
            SDL_FreeSurface(icon);
        }
    }
    SDL_ShowCursor(SDL_DISABLE);

    pVisMain = vxgOpenVisual(bFullScreen ? "fullscreen" : nullptr, nWidth, nHeight, 0, false);
    if (!pVisMain) {
        puts("GraphInit(): COULDNT OPEN GMAIN");
        return false;
    }
    const int depth = pVisMain->bpp;
    SetPixelConversion(pVisMain);

    // At the size a flip presents, the back buffer is the window itself: a frame is drawn
    // where it is shown, and the flip copies nothing. A larger window keeps its own back
    // buffer, as only its top-left 320x200 is ever presented.
    pVisBack = nWidth == 320 && nHeight == 200 ? vxgOpenWindowVisual(pVisMain)
                                               : vxgOpenVisual("memory", nWidth, nHeight, depth, false);
    if (!pVisBack) {
        puts("GraphInit(): COULDNT OPEN GBACK");
        return false;
    }
    pVisView = vxgOpenPartVisual(pVisBack, 16, 16, 16 * HERO_VIEW_WIDTH, 16 * HERO_VIEW_HEIGHT);
    if (!pVisView) {
        puts("GraphInit(): COULDNT OPEN GVIEW");
        return false;
    }

    g_pFont8x8 = new vxImage;
    g_pFont8x8->Load(M_ReadPath("data/font.tga").c_str());  // without it text is simply not drawn
    return true;
}

namespace {
struct SRect {
    int x, y, w, h;
};
// The view as last drawn, while a screen covers it: the view rectangle alone, from its
// top-left corner; opened the first time it is needed.
vxVisual* s_pKeptView = nullptr;
bool s_bViewKept = false;             // s_pKeptView holds all of the last view drawn
unsigned int s_nViewGeneration = 0;
std::vector<SRect> s_aCovered;      // parts of it kept before text covered them
}

void GraphDone() {
    GraphRestoreBack();
    vxgCloseVisual(s_pKeptView);
    delete s_pKeptView;
    s_pKeptView = nullptr;
    s_bViewKept = false;
    s_aCovered.clear();
    delete g_pFont8x8;
    g_pFont8x8 = nullptr;

    vxgCloseVisual(pVisView);
    vxgCloseVisual(pVisBack);
    vxgCloseVisual(pVisMain);
    delete pVisView;
    pVisView = nullptr;
    delete pVisBack;
    pVisBack = nullptr;
    delete pVisMain;
    pVisMain = nullptr;

    SDL_Quit();
}

void GraphFlip() { vxgFlip(pVisMain, pVisBack); }

namespace {
vxVisual* s_pKeptBack = nullptr;  // the game's frame while the editors draw on the window
}

void GraphKeepBack() {
    if (!pVisBack || !pVisMain || pVisBack->pSurface != pVisMain->pSurface || s_pKeptBack) return;
    s_pKeptBack = vxgOpenVisual("memory", 320, 200, pVisBack->bpp, false);
    if (s_pKeptBack) vxgDrawVisual(s_pKeptBack, pVisBack, 0, 0, 0, 0, 320, 200);
}

void GraphRestoreBack() {
    GraphViewPaintedOver();
    if (!s_pKeptBack) return;
    if (pVisBack) vxgDrawVisual(pVisBack, s_pKeptBack, 0, 0, 0, 0, 320, 200);
    vxgCloseVisual(s_pKeptBack);
    delete s_pKeptBack;
    s_pKeptBack = nullptr;
}

namespace {

bool Overlap(const SRect& a, const SRect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// Copies r from the back buffer into the kept view, but not the parts from covered[i] on.
void KeepExcept(SRect r, size_t i) {
    for (; i < s_aCovered.size() && !Overlap(r, s_aCovered[i]); ++i) {}
    if (i == s_aCovered.size()) {
        vxgDrawVisual(s_pKeptView, pVisBack, r.x - pVisView->clipX, r.y - pVisView->clipY, r.x, r.y, r.w, r.h);
        return;
    }
    // The pieces of r above, below, left and right of the covered part.
    const SRect& c = s_aCovered[i];
    const int top = c.y > r.y ? c.y : r.y, bottom = c.y + c.h < r.y + r.h ? c.y + c.h : r.y + r.h;
    if (top > r.y) KeepExcept({r.x, r.y, r.w, top - r.y}, i + 1);
    if (bottom < r.y + r.h) KeepExcept({r.x, bottom, r.w, r.y + r.h - bottom}, i + 1);
    if (c.x > r.x) KeepExcept({r.x, top, c.x - r.x, bottom - top}, i + 1);
    if (c.x + c.w < r.x + r.w) KeepExcept({c.x + c.w, top, r.x + r.w - c.x - c.w, bottom - top}, i + 1);
}

bool OpenKeptView() {
    if (!s_pKeptView && pVisBack && pVisView && pVisView->clipW > 0 && pVisView->clipH > 0)
        s_pKeptView = vxgOpenVisual("memory", pVisView->clipW, pVisView->clipH, pVisBack->bpp, false);
    return s_pKeptView && pVisView;
}

SRect ViewRect() { return {pVisView->clipX, pVisView->clipY, pVisView->clipW, pVisView->clipH}; }

}  // namespace

void GraphViewDrawn() {
    s_bViewKept = false;
    s_aCovered.clear();
}

void GraphCoverView(int nX, int nY, int w, int h) {
    if (s_bViewKept || !OpenKeptView()) return;
    const SRect v = ViewRect();
    if (nX < v.x) { w -= v.x - nX; nX = v.x; }
    if (nY < v.y) { h -= v.y - nY; nY = v.y; }
    if (nX + w > v.x + v.w) w = v.x + v.w - nX;
    if (nY + h > v.y + v.h) h = v.y + v.h - nY;
    if (w <= 0 || h <= 0) return;
    const SRect r = {nX, nY, w, h};
    for (const SRect& c : s_aCovered) {
        if (Overlap(r, c)) {
            GraphKeepView();  // what is under r may be covered already: keep it all now
            return;
        }
    }
    vxgDrawVisual(s_pKeptView, pVisBack, nX - v.x, nY - v.y, nX, nY, w, h);
    s_aCovered.push_back(r);
}

void GraphKeepView() {
    if (s_bViewKept || !OpenKeptView()) return;
    KeepExcept(ViewRect(), 0);
    s_aCovered.clear();
    s_bViewKept = true;
}

unsigned int GraphViewGeneration() { return s_nViewGeneration; }
void GraphViewPaintedOver() { ++s_nViewGeneration; }

void GraphRestoreView() {
    GraphViewPaintedOver();
    if (!s_bViewKept || !s_pKeptView || !pVisView) return;
    const SRect v = ViewRect();
    vxgDrawVisual(pVisBack, s_pKeptView, v.x, v.y, 0, 0, v.w, v.h);
}

void GraphDrawString(vxVisual* pVis, vxImage* pImgFont, int nX, int nY, const unsigned char* szText) {
    if (nX < 0 || nY < 0 || !pVis || !pImgFont || !szText) return;
    for (int i = 0; szText[i]; ++i) {
        const int cx = nX + 8 * i;
        if (cx >= pVis->width) break;  // the rest would be clipped away anyway
        const unsigned int c = szText[i];
        vxgDrawImageAlpha(pVis, pImgFont, (int)(c % 32) * 8, (int)(c / 32) * 8, cx, nY, 8, 8);
    }
}
