// Drawing surfaces over SDL: the window and off-screen buffers, colours,
// fills, lines and image copies. Every pixel the game shows passes through here.
// SDL itself stays behind this header (its own parts are in vxsurface.h).
#ifndef VXGRAPH_H
#define VXGRAPH_H

#include <cstdint>
#include <cstdio>

struct SDL_Surface;
class vxImage;

struct vxColor {
    unsigned short r, g, b, a;
    vxColor() : r(0), g(0), b(0), a(255) {}
    vxColor(int red, int green, int blue)
        : r((unsigned short)red), g((unsigned short)green), b((unsigned short)blue), a(255) {}
    vxColor(int red, int green, int blue, int alpha)
        : r((unsigned short)red), g((unsigned short)green), b((unsigned short)blue), a((unsigned short)alpha) {}
};

struct vxVisual {
    SDL_Surface* pSurface = nullptr;           // owned; freed by vxgCloseVisual
    vxColor colorfore = vxColor(255, 255, 255);
    vxColor colorback = vxColor(0, 0, 0);
    int width = 0;
    int height = 0;
    int stride = 0;                            // width * pixwidth
    int bpp = 0;                               // bits per pixel of the surface
    int pixwidth = 0;                          // bytes per pixel
    bool bFullscreen = false;
    bool bOwnsSurface = true;                  // false for a visual over another's surface
    // Drawing keeps inside this rectangle; a negative width: the whole surface.
    int clipX = 0, clipY = 0, clipW = -1, clipH = -1;
    // While set, told of every rectangle drawn on the visual, cut to what it reaches.
    void (*pfnDrawn)(int x, int y, int w, int h) = nullptr;
};

// type: nullptr window, "fullscreen", or "memory" (off-screen in display format).
// A window of depth 0 takes the display's depth, or 32 where the display has a palette:
// nothing is drawn below 16 bits. Returns a new visual or nullptr when SDL gives no surface.
vxVisual* vxgOpenVisual(const char* type, int width, int height, int depth, bool doublebuf);
void vxgCloseVisual(vxVisual* vis);                 // frees the surface, not the object
// A second visual over the window's own surface: what is drawn there is what the next
// flip shows, with nothing copied. nullptr unless vis is the window; closing it leaves
// the window open.
vxVisual* vxgOpenWindowVisual(vxVisual* vis);
// A visual over the rectangle (x, y, w, h) of vis's surface, in the same coordinates:
// what it draws lands on vis at once and never outside the rectangle. Closing it leaves
// vis's surface alone. nullptr when vis has no surface.
vxVisual* vxgOpenPartVisual(vxVisual* vis, int x, int y, int w, int h);
// Window to full screen and back, keeping the surface and what it shows: in place where
// the driver can, else by setting the mode again. false when SDL cannot do either.
bool vxgToggleFullScreen(vxVisual* vis);
// The in-place switch (SDL_WM_ToggleFullScreen); tests put in one that fails. null: SDL's.
void vxgSetInPlaceFullScreenToggle(bool (*pfnToggle)(vxVisual*));
void SetPixelConversion(vxVisual* vis);             // start-up, on the window; logs masks/shifts

std::uint32_t vxgMapColor(vxVisual* vis, vxColor c);       // display pixel value (fixed 5-6-5 at 16 bits)
void vxgSetColorFore(vxVisual* vis, vxColor c);
void vxgSetColorBack(vxVisual* vis, vxColor c);
void vxgSetColor(vxVisual* vis, vxColor fore, vxColor back);

void vxgClear(vxVisual* vis);                       // black, whole visual
void vxgDrawBox(vxVisual* vis, int x, int y, int w, int h);
void vxgDrawHLine(vxVisual* vis, int x, int y, int n);
void vxgDrawVLine(vxVisual* vis, int x, int y, int n);
void vxgDrawRectangle(vxVisual* vis, int x, int y, int w, int h);
void vxgPutPixel(vxVisual* vis, int x, int y, int r, int g, int b);
void vxgPutPixel(vxVisual* vis, int x, int y, vxColor c);

// Image blocks, clipped to the visual and to the image. Alpha variant skips pixels whose
// alpha byte is 0. DrawImage2 is the 32-to-16-bit copy alone (other depth pairs: nothing).
void vxgDrawImage(vxVisual* vis, vxImage* img, int sx, int sy, int x, int y, int w, int h);
void vxgDrawImage(vxVisual* vis, vxImage* img, int x, int y, int w, int h);
void vxgDrawImageAlpha(vxVisual* vis, vxImage* img, int sx, int sy, int x, int y, int w, int h);
void vxgDrawImage2(vxVisual* vis, vxImage* img, int sx, int sy, int x, int y, int w, int h);
// A see-through layer of a layered block: the image and where in it the block starts.
// Bit r of uShown (uHidden) says that row r of the block, as wide as it is drawn, is
// wholly shown (wholly see-through), so that it is copied (passed over) as a whole; a
// clear bit says nothing. Only the first 16 rows can be told of.
struct vxLayer {
    vxImage* img;
    int sx, sy;
    unsigned short uShown = 0, uHidden = 0;
};
// The rows of the w x h block of img at (sx, sy) (up to 16) that are wholly shown and
// wholly see-through, as a vxLayer tells of them; none outside img or off 32 bits.
void vxgLayerRows(const vxImage* img, int sx, int sy, int w, int h, unsigned short& uShown,
                  unsigned short& uHidden);
// The w x h block of img at (sx, sy) with up to two layers over it, the first underneath,
// drawn at (x, y).
struct vxLayeredBlock {
    int sx, sy;
    vxLayer layers[2];
    int nLayers;
    int x, y, w, h;
};
// Each block as the pixels of vxgDrawImage followed by vxgDrawImageAlpha for each layer,
// each pixel written once; the visual is locked once for them all.
void vxgDrawLayered(vxVisual* vis, vxImage* img, const vxLayeredBlock* blocks, int nBlocks);
void vxgDrawVisual(vxVisual* dst, vxVisual* src, int x, int y, int sx, int sy, int w, int h);
// Copies the 320x200 block at the origin of src (when given) to dst, then presents dst.
void vxgFlip(vxVisual* dst, vxVisual* src);
void vxgLock(vxVisual* vis);
void vxgUnlock(vxVisual* vis);
void vxgFlush(vxVisual* vis);
// The visual as a BMP file into f, which stays the caller's to close; false on failure.
bool vxgSaveBMP(vxVisual* vis, FILE* f);

// A 32-bit image pixel as a 16-bit display pixel: each channel keeps as many top bits as
// the window format's mask holds (so 5-6-5 green is exact) at the format's shift.
std::uint16_t PIXEL32TO16(unsigned long pixel);

#endif
