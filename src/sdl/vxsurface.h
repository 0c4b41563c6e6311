// The SDL side of the drawing layer, for src/sdl/ alone: the rectangle handed to SDL, the
// window's pixel format as PIXEL32TO16 converts to it, and where the visuals' surfaces
// come from and how they are filled, copied and shown. Natively all of that is SDL's
// work. In the browser SDL's surfaces are canvases that copy their whole picture in and
// out at every lock, which the game does for each sprite; there every surface is plain
// memory of ours, and only the finished picture goes to SDL, once per frame.
#ifndef VXSURFACE_H
#define VXSURFACE_H

#include <SDL.h>
#include <cstdio>

#include "vxgraph.h"

struct CvxRect : public SDL_Rect {
    CvxRect(int x0, int y0, int w0, int h0) {
        x = (Sint16)x0; y = (Sint16)y0; w = (Uint16)w0; h = (Uint16)h0;
    }
};

// Pixel conversion state, set once from the window by SetPixelConversion.
extern Uint32 rMask, gMask, bMask, aMask;
extern Uint8 rShift, gShift, bShift, aShift;

// The display, before the window is opened, holds fewer than 16 bits a pixel.
bool SurfaceDisplayIsPaletted();
SDL_Surface* SurfaceOpenWindow(int width, int height, int depth, Uint32 flags);
// Off-screen, in the window's format, opaque.
SDL_Surface* SurfaceNewBuffer(int width, int height, int depth);
void SurfaceFree(SDL_Surface* surface);
bool SurfaceIsWindow(const SDL_Surface* surface);       // what the window visual draws into
void SurfaceFill(SDL_Surface* surface, SDL_Rect* rect, Uint32 value);  // null rect: all
void SurfaceCopy(SDL_Surface* src, SDL_Rect* srect, SDL_Surface* dst, SDL_Rect* drect);
void SurfaceLock(SDL_Surface* surface);
void SurfaceUnlock(SDL_Surface* surface);
void SurfacePresent(SDL_Surface* window);
bool SurfaceSaveBMP(SDL_Surface* surface, FILE* f);     // false where frames are not kept

// The plain memory surfaces, built everywhere so they can be held against SDL's own:
// 16 bits are 5-6-5, 32 bits are 0x00RRGGBB words, as an X11 display gives them. Fill
// and copy clip and report their rectangles as SDL_FillRect and SDL_UpperBlit do, for
// surfaces without colour key or per-surface alpha.
SDL_Surface* MemorySurfaceNew(int width, int height, int depth);
void MemorySurfaceFree(SDL_Surface* surface);
void MemorySurfaceFill(SDL_Surface* surface, SDL_Rect* rect, Uint32 value);
void MemorySurfaceCopy(SDL_Surface* src, SDL_Rect* srect, SDL_Surface* dst, SDL_Rect* drect);

#endif
