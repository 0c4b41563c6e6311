// The three screen surfaces, the 8x8 font and text drawing.
#ifndef GRAPH_H
#define GRAPH_H

#include "vxgraph.h"
#include "vximage.h"

extern vxVisual* pVisMain;   // the window
extern vxVisual* pVisBack;   // back buffer: menus, skin, status
extern vxVisual* pVisView;   // game view, drawn at (16,16) like the back buffer
extern vxImage* g_pFont8x8;

bool GraphInit(bool bFullScreen, int nWidth, int nHeight);
void GraphDone();
void GraphFlip();
// The editors draw on the window, which may be the back buffer: keep the game's frame
// before they start and put it back when they end, so the game shows it as it left it.
void GraphKeepBack();
void GraphRestoreBack();
void GraphFlipView(int nWidthBlocks);
void GraphDrawString(vxVisual* pVis, vxImage* pImgFont, int x, int y, const unsigned char* szText);
inline void GraphDrawString(vxVisual* pVis, vxImage* pImgFont, int x, int y, const char* szText) {
    GraphDrawString(pVis, pImgFont, x, y, reinterpret_cast<const unsigned char*>(szText));
}

#endif
