// Drawing into SDL surfaces. Pixel work is done here in locked surface memory;
// fills, visual-to-visual copies and the flip go to the surfaces' own layer (vxsurface).
#include "vxsurface.h"

#include <cstring>
#include <vector>

#include "sys_log.h"
#include "vximage.h"

// Until SetPixelConversion has seen the window, convert as for a 5-6-5 display.
Uint32 rMask = 0xF800, gMask = 0x07E0, bMask = 0x001F, aMask = 0;
Uint8 rShift = 11, gShift = 5, bShift = 0, aShift = 0;

namespace {

// Bits dropped from each 8-bit channel by PIXEL32TO16, derived from the masks once.
int s_nRDrop = 3, s_nGDrop = 2, s_nBDrop = 3;

int DropFromMask(Uint32 mask, Uint8 shift) {
    Uint32 m = shift < 32 ? (mask >> shift) : 0;
    int bits = 0;
    while (m & 1u) {
        ++bits;
        m >>= 1;
    }
    return bits >= 8 ? 0 : 8 - bits;
}

bool Usable(const vxVisual* vis) { return vis && vis->pSurface; }

// The drawable extent: never more than the surface really holds, whatever was asked for,
// and inside the visual's own rectangle where it has one.
struct SExtent {
    int x0, y0, x1, y1;  // x1, y1 exclusive
};

SExtent Extent(const vxVisual* vis) {
    SExtent e = {0, 0, vis->width < vis->pSurface->w ? vis->width : vis->pSurface->w,
                 vis->height < vis->pSurface->h ? vis->height : vis->pSurface->h};
    if (vis->clipW >= 0 && vis->clipH >= 0) {
        if (vis->clipX > e.x0) e.x0 = vis->clipX;
        if (vis->clipY > e.y0) e.y0 = vis->clipY;
        if (vis->clipX + vis->clipW < e.x1) e.x1 = vis->clipX + vis->clipW;
        if (vis->clipY + vis->clipH < e.y1) e.y1 = vis->clipY + vis->clipH;
    }
    return e;
}

bool HasClip(const vxVisual* vis) { return vis->clipW >= 0 && vis->clipH >= 0; }

void Drawn(const vxVisual* vis, int x, int y, int w, int h) {
    if (vis->pfnDrawn) vis->pfnDrawn(x, y, w, h);
}

// A rectangle cut to the extent; false when nothing is left.
bool ClipRect(const SExtent& e, int& x, int& y, int& w, int& h) {
    if (x < e.x0) { w -= e.x0 - x; x = e.x0; }
    if (y < e.y0) { h -= e.y0 - y; y = e.y0; }
    if (x + w > e.x1) w = e.x1 - x;
    if (y + h > e.y1) h = e.y1 - y;
    return w > 0 && h > 0;
}

// Rows are addressed with the surface's own pitch: SDL pads off-screen rows to four
// bytes, so width * pixwidth is not always the distance between rows.
Uint8* Row(const vxVisual* vis, int y) {
    return static_cast<Uint8*>(vis->pSurface->pixels) + (size_t)y * (size_t)vis->pSurface->pitch;
}

int Clamp255(unsigned short v) { return v > 255 ? 255 : v; }

void StorePixel(Uint8* p, Uint32 value, int pixwidth) {
    for (int i = 0; i < pixwidth; ++i) p[i] = (Uint8)(value >> (8 * i));
}

Uint32 Read32(const unsigned char* p) {
    Uint32 v;
    memcpy(&v, p, 4);
    return v;
}

void Write16(Uint8* p, Uint16 v) { memcpy(p, &v, 2); }

// Shared clipping of an image block against the visual, then against the image, so
// neither the surface nor the image buffer is ever touched outside its bounds.
// Returns false when nothing is left to draw.
bool ClipBlock(const vxVisual* vis, const vxImage* img, int& sx, int& sy, int& x, int& y, int& w, int& h) {
    // A block starting left of or above the image shows only its part inside.
    if (sx < 0) { w += sx; x -= sx; sx = 0; }
    if (sy < 0) { h += sy; y -= sy; sy = 0; }

    const SExtent e = Extent(vis);
    if (x >= e.x1 || y >= e.y1) return false;
    if (x + w > e.x1) w = e.x1 - x;
    if (y + h > e.y1) h = e.y1 - y;
    if (x < e.x0) {
        w -= e.x0 - x;
        if (w <= 0) return false;
        sx += e.x0 - x;
        x = e.x0;
    }
    if (y < e.y0) {
        h -= e.y0 - y;
        if (h <= 0) return false;
        sy += e.y0 - y;
        y = e.y0;
    }
    if (sx >= img->Width() || sy >= img->Height()) return false;
    if (sx + w > img->Width()) w = img->Width() - sx;
    if (sy + h > img->Height()) h = img->Height() - sy;
    return w > 0 && h > 0;
}

// Sprites mix see-through and shown pixels in nearly every row, so a branch per pixel is
// mispredicted often. Pixels are chosen by a mask instead, four at a time (GCC and Clang
// vectors, plain code where the target has none); the pixels written are the same.
typedef Uint32 FourPixels __attribute__((vector_size(16)));

// A row of top over under, where top is see-through; under may be the row written.
void Over32(Uint8* dst, const unsigned char* top, const unsigned char* under, int w) {
    int i = 0;
    for (; i + 4 <= w; i += 4) {
        FourPixels t, u;
        memcpy(&t, top + 4 * i, sizeof t);
        memcpy(&u, under + 4 * i, sizeof u);
        const FourPixels hidden = (FourPixels)((t >> 24) == 0);
        const FourPixels v = (t & ~hidden) | (u & hidden);
        memcpy(dst + 4 * i, &v, sizeof v);
    }
    for (; i < w; ++i) {
        const Uint32 t = Read32(top + 4 * i);
        const Uint32 v = (t >> 24) != 0 ? t : Read32(under + 4 * i);
        memcpy(dst + 4 * i, &v, 4);
    }
}

void CopyShown32(Uint8* dst, const unsigned char* src, int w) { Over32(dst, src, dst, w); }

// Two layers over a base row: the top one where it shows, else the middle one, else the base.
void Over32Twice(Uint8* dst, const unsigned char* top, const unsigned char* mid, const unsigned char* base, int w) {
    int i = 0;
    for (; i + 4 <= w; i += 4) {
        FourPixels t, m, b;
        memcpy(&t, top + 4 * i, sizeof t);
        memcpy(&m, mid + 4 * i, sizeof m);
        memcpy(&b, base + 4 * i, sizeof b);
        const FourPixels tHidden = (FourPixels)((t >> 24) == 0), mHidden = (FourPixels)((m >> 24) == 0);
        const FourPixels under = (m & ~mHidden) | (b & mHidden);
        const FourPixels v = (t & ~tHidden) | (under & tHidden);
        memcpy(dst + 4 * i, &v, sizeof v);
    }
    for (; i < w; ++i) {
        const Uint32 t = Read32(top + 4 * i), m = Read32(mid + 4 * i);
        const Uint32 v = (t >> 24) != 0 ? t : (m >> 24) != 0 ? m : Read32(base + 4 * i);
        memcpy(dst + 4 * i, &v, 4);
    }
}

void CopyShown16(Uint8* dst, const unsigned char* src, int w) {
    for (int i = 0; i < w; ++i) {
        const Uint32 pixel = Read32(src + 4 * i);
        if ((pixel >> 24) != 0) Write16(dst + 2 * i, PIXEL32TO16(pixel));
    }
}

const unsigned char* ImageRow(const vxImage* img, int sx, int y) {
    return img->Data() + (size_t)y * (size_t)img->Pitch() + (size_t)sx * (size_t)img->PixelWidth();
}

void CopyOpaque(vxVisual* vis, vxImage* img, int sx, int sy, int x, int y, int w, int h) {
    if (!Usable(vis) || !img || !img->Data()) return;
    if (!ClipBlock(vis, img, sx, sy, x, y, w, h)) return;

    const bool same = vis->bpp == img->BPP() && vis->pixwidth == img->PixelWidth() && vis->pixwidth > 0;
    const bool to16 = vis->bpp == 16 && img->BPP() == 32;
    if (!same && !to16) return;
    Drawn(vis, x, y, w, h);

    vxgLock(vis);
    if (vis->pSurface->pixels) {
        for (int row = 0; row < h; ++row) {
            const unsigned char* src = ImageRow(img, sx, sy + row);
            Uint8* dst = Row(vis, y + row) + (size_t)x * vis->pixwidth;
            if (same) {
                memcpy(dst, src, (size_t)w * vis->pixwidth);
            } else {
                for (int i = 0; i < w; ++i) Write16(dst + 2 * i, PIXEL32TO16(Read32(src + 4 * i)));
            }
        }
    }
    vxgUnlock(vis);
}

// The display's own depth, unless it is a palette mode: SDL is then asked to emulate 32
// (SDL 1.2's dummy driver reports 8).
int WindowDepth() { return SurfaceDisplayIsPaletted() ? 32 : 0; }

}  // namespace

vxVisual* vxgOpenVisual(const char* type, int width, int height, int depth, bool doublebuf) {
    SDL_Surface* surface = nullptr;
    bool fullscreen = false;

    if (!type || strcmp(type, "fullscreen") == 0) {
        if (depth == 0) depth = WindowDepth();
        Uint32 flags = SDL_HWSURFACE;
        if (doublebuf) flags |= SDL_DOUBLEBUF;
        if (type) {
            flags |= SDL_FULLSCREEN;
            fullscreen = true;
        }
        surface = SurfaceOpenWindow(width, height, depth, flags);
    } else if (strcmp(type, "memory") == 0) {
        if (width <= 0 || height <= 0) return nullptr;
        if (depth <= 0) {
            const SDL_Surface* screen = SDL_GetVideoSurface();
            depth = screen ? screen->format->BitsPerPixel : 32;
        }
        surface = SurfaceNewBuffer(width, height, depth);
    } else {
        return nullptr;
    }
    if (!surface) return nullptr;

    vxVisual* vis = new vxVisual;
    vis->pSurface = surface;
    vis->bFullscreen = fullscreen;
    vis->bpp = surface->format->BitsPerPixel;
    vis->width = width;
    vis->height = height;
    // Taken from the surface itself so that an odd depth can never make us step past a pixel.
    vis->pixwidth = surface->format->BytesPerPixel;
    vis->stride = vis->width * vis->pixwidth;
    return vis;
}

void vxgCloseVisual(vxVisual* vis) {
    if (!vis || !vis->pSurface) return;
    if (vis->bOwnsSurface && !SurfaceIsWindow(vis->pSurface)) SurfaceFree(vis->pSurface);  // a shared one stays
    vis->pSurface = nullptr;
}

namespace {

// A new visual over vis's surface, with the colours a new visual starts with.
vxVisual* SharingVisual(const vxVisual* vis) {
    vxVisual* shared = new vxVisual(*vis);
    shared->colorfore = vxColor(255, 255, 255);
    shared->colorback = vxColor(0, 0, 0);
    shared->bOwnsSurface = false;
    return shared;
}

}  // namespace

vxVisual* vxgOpenWindowVisual(vxVisual* vis) {
    if (!Usable(vis) || !SurfaceIsWindow(vis->pSurface)) return nullptr;
    return SharingVisual(vis);
}

vxVisual* vxgOpenPartVisual(vxVisual* vis, int x, int y, int w, int h) {
    if (!Usable(vis)) return nullptr;
    SExtent e = Extent(vis);
    if (!ClipRect(e, x, y, w, h)) w = h = 0;
    vxVisual* part = SharingVisual(vis);
    part->clipX = x;
    part->clipY = y;
    part->clipW = w;
    part->clipH = h;
    return part;
}

namespace {

bool ToggleInPlace(vxVisual* vis) { return SDL_WM_ToggleFullScreen(vis->pSurface) != 0; }

bool (*s_pfnToggleInPlace)(vxVisual*) = ToggleInPlace;

bool IsFullScreen(const SDL_Surface* surface) { return (surface->flags & SDL_FULLSCREEN) != 0; }

// Sets the window's mode again with or without full screen, keeping what it shows: at
// 320x200 the window is the game's back buffer too. SDL keeps its one screen surface
// object across mode changes; only its pixels move.
bool SetModeAgain(vxVisual* vis, bool bFull) {
    SDL_Surface* s = vis->pSurface;
    const int nW = s->w, nH = s->h, nBits = s->format->BitsPerPixel;
    const Uint32 nOldFlags = s->flags;
    const size_t nRow = (size_t)nW * s->format->BytesPerPixel;
    std::vector<Uint8> aKept(nRow * (size_t)nH);
    if (SDL_LockSurface(s) == 0) {
        for (int y = 0; y < nH; ++y) memcpy(&aKept[nRow * (size_t)y], Row(vis, y), nRow);
        SDL_UnlockSurface(s);
    }
    const Uint32 nKeep = nOldFlags & (SDL_HWSURFACE | SDL_DOUBLEBUF);
    SDL_Surface* again = SDL_SetVideoMode(nW, nH, nBits, nKeep | (bFull ? SDL_FULLSCREEN : 0));
    if (!again) again = SDL_SetVideoMode(nW, nH, nBits, nKeep | (nOldFlags & SDL_FULLSCREEN));
    if (!again) return false;
    vis->pSurface = again;
    if (again->w == nW && again->h == nH && (size_t)again->format->BytesPerPixel * nW == nRow &&
        SDL_LockSurface(again) == 0) {
        for (int y = 0; y < nH; ++y) memcpy(Row(vis, y), &aKept[nRow * (size_t)y], nRow);
        SDL_UnlockSurface(again);
    }
    return IsFullScreen(again) == bFull;
}

}  // namespace

bool vxgToggleFullScreen(vxVisual* vis) {
    // Only the window itself: an off-screen buffer has no screen to fill.
    if (!vis || !vis->pSurface || vis->pSurface != SDL_GetVideoSurface()) return false;
    const bool bWant = !vis->bFullscreen;
    // Some drivers cannot switch in place, or say they did and did not: then the mode is
    // set again, as at start-up.
    const bool bDone = (s_pfnToggleInPlace(vis) && IsFullScreen(vis->pSurface) == bWant) ||
                       SetModeAgain(vis, bWant);
    vis->bFullscreen = IsFullScreen(vis->pSurface);
    return bDone;
}

void vxgSetInPlaceFullScreenToggle(bool (*pfnToggle)(vxVisual*)) {
    s_pfnToggleInPlace = pfnToggle ? pfnToggle : ToggleInPlace;
}

void SetPixelConversion(vxVisual* vis) {
    if (!Usable(vis)) return;
    const SDL_PixelFormat* f = vis->pSurface->format;
    rMask = f->Rmask;
    gMask = f->Gmask;
    bMask = f->Bmask;
    aMask = f->Amask;
    rShift = f->Rshift;
    gShift = f->Gshift;
    bShift = f->Bshift;
    aShift = f->Ashift;
    s_nRDrop = DropFromMask(rMask, rShift);
    s_nGDrop = DropFromMask(gMask, gShift);
    s_nBDrop = DropFromMask(bMask, bShift);

    Log("Setting up pixel conversion attributes...:\n");
    Log("\t[RGBA]Mask: 0x%x; 0x%x; 0x%x 0x%x\n", rMask, gMask, bMask, aMask);
    Log("\t[RGBA]Shift: 0x%x; 0x%x; 0x%x 0x%x\n", rShift, gShift, bShift, aShift);
}

std::uint32_t vxgMapColor(vxVisual* vis, vxColor c) {
    if (!vis) return 0;
    const Uint32 r = (Uint32)Clamp255(c.r), g = (Uint32)Clamp255(c.g), b = (Uint32)Clamp255(c.b);
    switch (vis->bpp) {
    case 16:
        return ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
    case 24:
    case 32:
        return 0xFF000000u | (r << 16) | (g << 8) | b;
    default:
        return 0;
    }
}

void vxgSetColorFore(vxVisual* vis, vxColor c) {
    if (vis) vis->colorfore = c;
}

void vxgSetColorBack(vxVisual* vis, vxColor c) {
    if (vis) vis->colorback = c;
}

void vxgSetColor(vxVisual* vis, vxColor fore, vxColor back) {
    vxgSetColorFore(vis, fore);
    vxgSetColorBack(vis, back);
}

void vxgClear(vxVisual* vis) {
    if (!Usable(vis)) return;
    if (!HasClip(vis)) {
        SurfaceFill(vis->pSurface, nullptr, 0);
        return;
    }
    const SExtent e = Extent(vis);
    if (e.x1 <= e.x0 || e.y1 <= e.y0) return;
    Drawn(vis, e.x0, e.y0, e.x1 - e.x0, e.y1 - e.y0);
    CvxRect r(e.x0, e.y0, e.x1 - e.x0, e.y1 - e.y0);
    SurfaceFill(vis->pSurface, &r, 0);
}

void vxgDrawBox(vxVisual* vis, int x, int y, int w, int h) {
    if (!Usable(vis) || w <= 0 || h <= 0) return;
    if (HasClip(vis) && !ClipRect(Extent(vis), x, y, w, h)) return;
    Drawn(vis, x, y, w, h);
    CvxRect r(x, y, w, h);
    SurfaceFill(vis->pSurface, &r, vxgMapColor(vis, vis->colorfore));
}

void vxgDrawHLine(vxVisual* vis, int x, int y, int n) {
    if (!Usable(vis)) return;
    const SExtent e = Extent(vis);
    if (y < e.y0 || y >= e.y1) return;
    if (x < e.x0) {
        n -= e.x0 - x;
        if (n <= 0) return;
        x = e.x0;
    }
    if (x + n > e.x1) n = e.x1 - x;
    if (n <= 0) return;
    Drawn(vis, x, y, n, 1);

    const Uint32 value = vxgMapColor(vis, vis->colorfore);
    vxgLock(vis);
    if (vis->pSurface->pixels) {
        Uint8* p = Row(vis, y) + (size_t)x * vis->pixwidth;
        for (int i = 0; i < n; ++i, p += vis->pixwidth) StorePixel(p, value, vis->pixwidth);
    }
    vxgUnlock(vis);
}

void vxgDrawVLine(vxVisual* vis, int x, int y, int n) {
    if (!Usable(vis)) return;
    const SExtent e = Extent(vis);
    if (x < e.x0 || x >= e.x1) return;
    if (y < e.y0) {
        n -= e.y0 - y;
        if (n <= 0) return;
        y = e.y0;
    }
    if (y + n > e.y1) n = e.y1 - y;
    if (n <= 0) return;
    Drawn(vis, x, y, 1, n);

    const Uint32 value = vxgMapColor(vis, vis->colorfore);
    vxgLock(vis);
    if (vis->pSurface->pixels) {
        for (int i = 0; i < n; ++i) StorePixel(Row(vis, y + i) + (size_t)x * vis->pixwidth, value, vis->pixwidth);
    }
    vxgUnlock(vis);
}

void vxgDrawRectangle(vxVisual* vis, int x, int y, int w, int h) {
    if (w <= 0 || h <= 0) return;  // otherwise the "bottom" row would land above the top one
    vxgDrawHLine(vis, x, y, w);
    vxgDrawHLine(vis, x, y + h - 1, w);
    vxgDrawVLine(vis, x, y, h);
    vxgDrawVLine(vis, x + w - 1, y, h);
}

void vxgPutPixel(vxVisual* vis, int x, int y, int r, int g, int b) {
    vxgPutPixel(vis, x, y, vxColor(r, g, b));
}

void vxgPutPixel(vxVisual* vis, int x, int y, vxColor c) {
    if (!Usable(vis)) return;
    if (HasClip(vis)) {
        const SExtent e = Extent(vis);
        if (x < e.x0 || y < e.y0 || x >= e.x1 || y >= e.y1) return;
    }
    Drawn(vis, x, y, 1, 1);
    CvxRect rect(x, y, 1, 1);
    SurfaceFill(vis->pSurface, &rect, vxgMapColor(vis, c));
}

void vxgDrawImage(vxVisual* vis, vxImage* img, int sx, int sy, int x, int y, int w, int h) {
    if (sx < 0 || sy < 0) return;
    CopyOpaque(vis, img, sx, sy, x, y, w, h);
}

void vxgDrawImage(vxVisual* vis, vxImage* img, int x, int y, int w, int h) {
    vxgDrawImage(vis, img, 0, 0, x, y, w, h);
}

void vxgDrawImageAlpha(vxVisual* vis, vxImage* img, int sx, int sy, int x, int y, int w, int h) {
    if (!Usable(vis) || !img || !img->Data()) return;
    if (img->BPP() != 32 || (vis->bpp != 32 && vis->bpp != 16)) return;
    if (!ClipBlock(vis, img, sx, sy, x, y, w, h)) return;
    Drawn(vis, x, y, w, h);

    vxgLock(vis);
    if (vis->pSurface->pixels) {
        const bool to16 = vis->bpp == 16;
        for (int row = 0; row < h; ++row) {
            const unsigned char* src = ImageRow(img, sx, sy + row);
            Uint8* dst = Row(vis, y + row) + (size_t)x * vis->pixwidth;
            if (to16)
                CopyShown16(dst, src, w);
            else
                CopyShown32(dst, src, w);
        }
    }
    vxgUnlock(vis);
}

// Kept clipped like the others: an unclipped copy would write past the surface.
void vxgDrawImage2(vxVisual* vis, vxImage* img, int sx, int sy, int x, int y, int w, int h) {
    if (!Usable(vis) || !img || vis->bpp != 16 || img->BPP() != 32) return;
    vxgDrawImage(vis, img, sx, sy, x, y, w, h);
}

namespace {

bool Plain32(const vxImage* img) { return img && img->Data() && img->BPP() == 32 && img->PixelWidth() == 4; }

bool Holds(const vxImage* img, int sx, int sy, int w, int h) {
    return sx >= 0 && sy >= 0 && sx + w <= img->Width() && sy + h <= img->Height();
}

// The widths of a block and of half a block are spelled out, so that they are copied inline.
void CopyRow32(Uint8* dst, const unsigned char* src, int w) {
    if (w == 16)
        memcpy(dst, src, 64);
    else if (w == 8)
        memcpy(dst, src, 32);
    else
        memcpy(dst, src, (size_t)w * 4);
}

// The rows of a layered block, each from where it starts in its image; the pitches are
// kept apart so that writing a row does not make them be read again.
struct SLayeredRows {
    Uint8* dst;
    size_t nDstPitch;
    const unsigned char* base;
    size_t nBasePitch;
    const unsigned char* apLayer[2];
    size_t anLayerPitch[2];
    unsigned int auShown[2], auHidden[2];
    int w, h;
};

template <int N>
void DrawLayeredRows(SLayeredRows r) {
    for (int row = 0; row < r.h; ++row) {
        const unsigned int bit = row < 16 ? 1u << row : 0u;
        // What this row needs, top first: a wholly shown layer hides all under it.
        const unsigned char* under = r.base;
        const unsigned char* over[2] = {nullptr, nullptr};
        int nOver = 0;
        for (int i = N - 1; i >= 0; --i) {
            if (r.auHidden[i] & bit) continue;
            if (r.auShown[i] & bit) {
                under = r.apLayer[i];
                break;
            }
            over[nOver++] = r.apLayer[i];
        }
        if (nOver == 0)
            CopyRow32(r.dst, under, r.w);
        else if (nOver == 1)
            Over32(r.dst, over[0], under, r.w);
        else
            Over32Twice(r.dst, over[0], over[1], under, r.w);
        r.dst += r.nDstPitch;
        r.base += r.nBasePitch;
        for (int i = 0; i < N; ++i) r.apLayer[i] += r.anLayerPitch[i];
    }
}

}  // namespace

void vxgLayerRows(const vxImage* img, int sx, int sy, int w, int h, unsigned short& uShown,
                  unsigned short& uHidden) {
    uShown = uHidden = 0;
    if (!Plain32(img) || w <= 0 || h <= 0 || !Holds(img, sx, sy, w, h)) return;
    for (int row = 0; row < h && row < 16; ++row) {
        const unsigned char* p = ImageRow(img, sx, sy + row);
        int nShown = 0;
        for (int i = 0; i < w; ++i) nShown += (Read32(p + 4 * i) >> 24) != 0;
        if (nShown == w) uShown |= (unsigned short)(1u << row);
        if (nShown == 0) uHidden |= (unsigned short)(1u << row);
    }
}

namespace {

// One block of a batch, the visual locked once the first block needs its pixels.
void DrawLayeredBlock(vxVisual* vis, const SExtent& e, vxImage* img, const vxLayeredBlock& block, bool& bLocked) {
    const int nLayers = block.nLayers;
    int x = block.x, y = block.y, w = block.w, h = block.h;
    if (nLayers < 0 || nLayers > 2 || w <= 0 || h <= 0) return;
    // Cut to the visual first, moving every source with it.
    if (!ClipRect(e, x, y, w, h)) return;
    const int dx = x - block.x, dy = y - block.y;
    const int sx = block.sx + dx, sy = block.sy + dy;
    vxLayer cut[2];
    bool fused = vis->bpp == 32 && vis->pixwidth == 4 && Plain32(img) && Holds(img, sx, sy, w, h);
    for (int i = 0; i < nLayers; ++i) {
        cut[i] = {block.layers[i].img, block.layers[i].sx + dx, block.layers[i].sy + dy};
        fused = fused && Plain32(cut[i].img) && Holds(cut[i].img, cut[i].sx, cut[i].sy, w, h);
    }
    if (!fused) {
        // Other depths and blocks reaching past an image: the single copies, in turn.
        vxgDrawImage(vis, img, sx, sy, x, y, w, h);
        for (int i = 0; i < nLayers; ++i) vxgDrawImageAlpha(vis, cut[i].img, cut[i].sx, cut[i].sy, x, y, w, h);
        return;
    }
    Drawn(vis, x, y, w, h);
    if (!bLocked) {
        vxgLock(vis);
        bLocked = true;
    }
    if (!vis->pSurface->pixels) return;
    SLayeredRows rows = {Row(vis, y) + (size_t)x * 4, (size_t)vis->pSurface->pitch, ImageRow(img, sx, sy),
                         (size_t)img->Pitch(), {}, {}, {}, {}, w, h};
    // A layer shown in every row drawn is the base for what is over it; one shown in
    // none is left out.
    const unsigned int uAll = h < 16 ? (1u << h) - 1 : h == 16 ? 0xFFFFu : ~0u;
    int n = 0;
    for (int i = 0; i < nLayers; ++i) {
        // Rows cut off the top take what is told of them along.
        const unsigned int uShown = dy < 16 ? (unsigned int)block.layers[i].uShown >> dy : 0u;
        const unsigned int uHidden = dy < 16 ? (unsigned int)block.layers[i].uHidden >> dy : 0u;
        const unsigned char* p = ImageRow(cut[i].img, cut[i].sx, cut[i].sy);
        if ((uHidden & uAll) == uAll) continue;
        if ((uShown & uAll) == uAll) {
            rows.base = p;
            rows.nBasePitch = (size_t)cut[i].img->Pitch();
            n = 0;
            continue;
        }
        rows.apLayer[n] = p;
        rows.anLayerPitch[n] = (size_t)cut[i].img->Pitch();
        rows.auShown[n] = uShown;
        rows.auHidden[n] = uHidden;
        ++n;
    }
    if (n == 0)
        DrawLayeredRows<0>(rows);
    else if (n == 1)
        DrawLayeredRows<1>(rows);
    else
        DrawLayeredRows<2>(rows);
}

}  // namespace

void vxgDrawLayered(vxVisual* vis, vxImage* img, const vxLayeredBlock* blocks, int nBlocks) {
    if (!Usable(vis) || !blocks) return;
    const SExtent e = Extent(vis);
    bool bLocked = false;
    for (int b = 0; b < nBlocks; ++b) DrawLayeredBlock(vis, e, img, blocks[b], bLocked);
    if (bLocked) vxgUnlock(vis);
}

void vxgDrawVisual(vxVisual* dst, vxVisual* src, int x, int y, int sx, int sy, int w, int h) {
    if (!Usable(dst) || !Usable(src) || w <= 0 || h <= 0) return;
    if (HasClip(dst)) {
        const int x0 = x, y0 = y;
        if (!ClipRect(Extent(dst), x, y, w, h)) return;
        sx += x - x0;
        sy += y - y0;
    }
    Drawn(dst, x, y, w, h);
    CvxRect srect(sx, sy, w, h);
    CvxRect drect(x, y, w, h);
    SurfaceCopy(src->pSurface, &srect, dst->pSurface, &drect);
}

void vxgFlip(vxVisual* dst, vxVisual* src) {
    if (!Usable(dst)) return;
    // A visual over the window is already in place; SDL cannot copy a surface onto itself.
    if (Usable(src) && src->pSurface != dst->pSurface) vxgDrawVisual(dst, src, 0, 0, 0, 0, 320, 200);
    SurfacePresent(dst->pSurface);
}

void vxgLock(vxVisual* vis) {
    if (Usable(vis)) SurfaceLock(vis->pSurface);
}

void vxgUnlock(vxVisual* vis) {
    if (Usable(vis)) SurfaceUnlock(vis->pSurface);
}

void vxgFlush(vxVisual*) {}

bool vxgSaveBMP(vxVisual* vis, FILE* f) {
    if (!Usable(vis) || !f) return false;
    return SurfaceSaveBMP(vis->pSurface, f);
}

std::uint16_t PIXEL32TO16(unsigned long pixel) {
    const Uint32 r = ((pixel >> 16) & 0xFF) >> s_nRDrop;
    const Uint32 g = ((pixel >> 8) & 0xFF) >> s_nGDrop;
    const Uint32 b = (pixel & 0xFF) >> s_nBDrop;
    return (Uint16)((r << rShift) | (g << gShift) | (b << bShift));
}
