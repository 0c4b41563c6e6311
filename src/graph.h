// The three screen surfaces, the 8x8 font and text drawing.
#ifndef GRAPH_H
#define GRAPH_H

#include "vxgraph.h"
#include "vximage.h"

extern vxVisual* pVisMain;   // the window
extern vxVisual* pVisBack;   // back buffer: menus, skin, status
extern vxVisual* pVisView;   // game view: the back buffer's view rectangle at (16,16)
extern vxImage* g_pFont8x8;

bool GraphInit(bool bFullScreen, int nWidth, int nHeight);
void GraphDone();
void GraphFlip();
// The editors draw on the window, which may be the back buffer: keep the game's frame
// before they start and put it back when they end, so the game shows it as it left it.
void GraphKeepBack();
void GraphRestoreBack();
// The view is drawn straight into the back buffer. Screens that cover it and later put
// the game back (the in-game menu, the status redraw) need the view as it was last
// drawn, without the text laid over it since, so that is kept only when asked for.
void GraphViewDrawn();                                  // a new view is in the back buffer
void GraphCoverView(int x, int y, int w, int h);        // before text is laid over the view
void GraphKeepView();                                   // before a screen covers the view
void GraphRestoreView();                                // the kept view back into the back buffer
// Counts the times the back buffer may have been painted over by other hands than the
// game's own drawing (a skin, the editors): a view or a frame-rate strip drawn on top of
// the last one checks it.
unsigned int GraphViewGeneration();
void GraphViewPaintedOver();
void GraphDrawString(vxVisual* pVis, vxImage* pImgFont, int x, int y, const unsigned char* szText);
inline void GraphDrawString(vxVisual* pVis, vxImage* pImgFont, int x, int y, const char* szText) {
    GraphDrawString(pVis, pImgFont, x, y, reinterpret_cast<const unsigned char*>(szText));
}

#endif
