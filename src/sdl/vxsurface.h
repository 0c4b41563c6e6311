// The SDL side of the drawing layer, for src/sdl/ alone: the rectangle handed to SDL and
// the window's pixel format as PIXEL32TO16 converts to it.
#ifndef VXSURFACE_H
#define VXSURFACE_H

#include <SDL.h>

#include "vxgraph.h"

struct CvxRect : public SDL_Rect {
    CvxRect(int x0, int y0, int w0, int h0) {
        x = (Sint16)x0; y = (Sint16)y0; w = (Uint16)w0; h = (Uint16)h0;
    }
};

// Pixel conversion state, set once from the window by SetPixelConversion.
extern Uint32 rMask, gMask, bMask, aMask;
extern Uint8 rShift, gShift, bShift, aShift;

#endif
