// The screen: window, back buffer, view buffer and the 8x8 font.
#include "graph.h"

#include <SDL.h>

#include <cstdio>

#include "paths.h"

vxVisual* pVisMain = nullptr;
vxVisual* pVisBack = nullptr;
vxVisual* pVisView = nullptr;
vxImage* g_pFont8x8 = nullptr;

bool GraphInit(bool bFullScreen, int nWidth, int nHeight) {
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
    pVisView = vxgOpenVisual("memory", nWidth, nHeight, depth, false);
    if (!pVisView) {
        puts("GraphInit(): COULDNT OPEN GVIEW");
        return false;
    }

    g_pFont8x8 = new vxImage;
    g_pFont8x8->Load(M_ReadPath("data/font.tga").c_str());  // without it text is simply not drawn
    return true;
}

void GraphDone() {
    GraphRestoreBack();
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
    if (!s_pKeptBack) return;
    if (pVisBack) vxgDrawVisual(pVisBack, s_pKeptBack, 0, 0, 0, 0, 320, 200);
    vxgCloseVisual(s_pKeptBack);
    delete s_pKeptBack;
    s_pKeptBack = nullptr;
}

void GraphFlipView(int nWidthBlocks) {
    vxgDrawVisual(pVisBack, pVisView, 16, 16, 16, 16, nWidthBlocks * 16, 160);
}

void GraphDrawString(vxVisual* pVis, vxImage* pImgFont, int x, int y, const unsigned char* szText) {
    if (x < 0 || y < 0 || !pVis || !pImgFont || !szText) return;
    for (int i = 0; szText[i]; ++i) {
        const int cx = x + 8 * i;
        if (cx >= pVis->width) break;  // the rest would be clipped away anyway
        const unsigned int c = szText[i];
        vxgDrawImageAlpha(pVis, pImgFont, (int)(c % 32) * 8, (int)(c / 32) * 8, cx, y, 8, 8);
    }
}
