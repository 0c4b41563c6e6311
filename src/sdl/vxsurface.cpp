// Surfaces for the visuals: SDL's own natively, plain memory in the browser.
#include "vxsurface.h"

#include <cstdlib>
#include <cstring>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace {

struct SChannel {
    Uint32 mask;
    Uint8 shift, loss;
};

// Clips [pos, pos + len) to [lo, hi); the amount cut from the front is returned in `cut`.
void ClipSpan(int& pos, int& len, int lo, int hi, int& cut) {
    cut = pos < lo ? lo - pos : 0;
    pos += cut;
    len -= cut;
    if (pos + len > hi) len = hi - pos;
}

Uint8* PixelAt(SDL_Surface* s, int x, int y) {
    return static_cast<Uint8*>(s->pixels) + (size_t)y * s->pitch + (size_t)x * s->format->BytesPerPixel;
}

}  // namespace

SDL_Surface* MemorySurfaceNew(int width, int height, int depth) {
    if (width <= 0 || height <= 0 || (depth != 16 && depth != 32)) return nullptr;
    const bool b32 = depth == 32;
    const SChannel r = b32 ? SChannel{0x00FF0000, 16, 0} : SChannel{0xF800, 11, 3};
    const SChannel g = b32 ? SChannel{0x0000FF00, 8, 0} : SChannel{0x07E0, 5, 2};
    const SChannel b = b32 ? SChannel{0x000000FF, 0, 0} : SChannel{0x001F, 0, 3};

    SDL_PixelFormat* format = static_cast<SDL_PixelFormat*>(calloc(1, sizeof(SDL_PixelFormat)));
    SDL_Surface* s = static_cast<SDL_Surface*>(calloc(1, sizeof(SDL_Surface)));
    const int bytes = depth / 8;
    const int pitch = (width * bytes + 3) & ~3;  // rows padded to four bytes, as SDL's are
    void* pixels = calloc((size_t)pitch * height, 1);
    if (!format || !s || !pixels) {
        free(format);
        free(s);
        free(pixels);
        return nullptr;
    }
    format->BitsPerPixel = (Uint8)depth;
    format->BytesPerPixel = (Uint8)bytes;
    format->Rmask = r.mask;
    format->Gmask = g.mask;
    format->Bmask = b.mask;
    format->Amask = 0;
    format->Rshift = r.shift;
    format->Gshift = g.shift;
    format->Bshift = b.shift;
    format->Rloss = r.loss;
    format->Gloss = g.loss;
    format->Bloss = b.loss;
    format->Aloss = 8;
    s->format = format;
    s->w = width;
    s->h = height;
    s->pitch = (Uint16)pitch;
    s->pixels = pixels;
    s->clip_rect.w = (Uint16)width;
    s->clip_rect.h = (Uint16)height;
    s->refcount = 1;
    return s;
}

void MemorySurfaceFree(SDL_Surface* s) {
    if (!s) return;
    free(s->pixels);
    free(s->format);
    free(s);
}

void MemorySurfaceFill(SDL_Surface* s, SDL_Rect* rect, Uint32 value) {
    SDL_Rect all = {0, 0, (Uint16)s->w, (Uint16)s->h};
    if (!rect) rect = &all;
    int x = rect->x, y = rect->y, w = rect->w, h = rect->h, cut;
    ClipSpan(x, w, 0, s->w, cut);
    ClipSpan(y, h, 0, s->h, cut);
    *rect = SDL_Rect{(Sint16)x, (Sint16)y, (Uint16)(w > 0 ? w : 0), (Uint16)(h > 0 ? h : 0)};
    if (w <= 0 || h <= 0) return;
    const int bytes = s->format->BytesPerPixel;
    for (int row = 0; row < h; ++row) {
        Uint8* p = PixelAt(s, x, y + row);
        for (int i = 0; i < w; ++i, p += bytes) {
            if (bytes == 4) {
                memcpy(p, &value, 4);
            } else {
                const Uint16 v16 = (Uint16)value;
                memcpy(p, &v16, 2);
            }
        }
    }
}

void MemorySurfaceCopy(SDL_Surface* src, SDL_Rect* srect, SDL_Surface* dst, SDL_Rect* drect) {
    SDL_Rect whole = {0, 0, 0, 0};
    if (!drect) drect = &whole;
    int sx = 0, sy = 0, w = src->w, h = src->h, cut;
    int dx = drect->x, dy = drect->y;
    if (srect) {
        sx = srect->x;
        sy = srect->y;
        w = srect->w;
        h = srect->h;
        // A source block reaching out of the source moves its target with it.
        ClipSpan(sx, w, 0, src->w, cut);
        dx += cut;
        ClipSpan(sy, h, 0, src->h, cut);
        dy += cut;
    }
    ClipSpan(dx, w, 0, dst->w, cut);
    sx += cut;
    ClipSpan(dy, h, 0, dst->h, cut);
    sy += cut;
    drect->x = (Sint16)dx;
    drect->y = (Sint16)dy;
    if (w <= 0 || h <= 0) {
        drect->w = drect->h = 0;
        return;
    }
    drect->w = (Uint16)w;
    drect->h = (Uint16)h;
    const size_t rowBytes = (size_t)w * dst->format->BytesPerPixel;
    for (int row = 0; row < h; ++row)
        memmove(PixelAt(dst, dx, dy + row), PixelAt(src, sx, sy + row), rowBytes);
}

#ifdef __EMSCRIPTEN__

namespace {

SDL_Surface* s_pCanvas = nullptr;  // SDL's window: the page's canvas
SDL_Surface* s_pWindow = nullptr;  // ours, shown on the canvas

}  // namespace

SDL_Surface* SurfaceOpenWindow(int width, int height, int, Uint32 flags) {
    s_pCanvas = SDL_SetVideoMode(width, height, 32, flags & ~SDL_FULLSCREEN);
    if (!s_pCanvas) return nullptr;
    // Every frame writes all of the canvas, so locking it need not read it back first.
    EM_ASM({ Module.screenIsReadOnly = true; });
    MemorySurfaceFree(s_pWindow);  // as SDL replaces its window when the mode is set again
    s_pWindow = MemorySurfaceNew(width, height, 32);
    return s_pWindow;
}

bool SurfaceIsWindow(const SDL_Surface* surface) { return surface && surface == s_pWindow; }

// The canvas is always 32 bits; Emscripten's SDL_GetVideoInfo leaves the format unset.
bool SurfaceDisplayIsPaletted() { return false; }

bool SurfaceSaveBMP(SDL_Surface*, FILE*) { return false; }

SDL_Surface* SurfaceNewBuffer(int width, int height, int) { return MemorySurfaceNew(width, height, 32); }
void SurfaceFree(SDL_Surface* surface) { MemorySurfaceFree(surface); }
void SurfaceFill(SDL_Surface* s, SDL_Rect* rect, Uint32 value) { MemorySurfaceFill(s, rect, value); }
void SurfaceCopy(SDL_Surface* src, SDL_Rect* srect, SDL_Surface* dst, SDL_Rect* drect) {
    MemorySurfaceCopy(src, srect, dst, drect);
}
void SurfaceLock(SDL_Surface*) {}
void SurfaceUnlock(SDL_Surface*) {}

void SurfacePresent(SDL_Surface* window) {
    if (!s_pCanvas || !window) return;
    SDL_LockSurface(s_pCanvas);
    const int w = window->w < s_pCanvas->w ? window->w : s_pCanvas->w;
    const int h = window->h < s_pCanvas->h ? window->h : s_pCanvas->h;
    for (int y = 0; y < h; ++y) {
        const Uint32* from = reinterpret_cast<const Uint32*>(PixelAt(window, 0, y));
        Uint32* to = reinterpret_cast<Uint32*>(PixelAt(s_pCanvas, 0, y));
        // The canvas holds bytes red, green, blue, alpha.
        for (int x = 0; x < w; ++x) {
            const Uint32 v = from[x];
            to[x] = 0xFF000000u | ((v >> 16) & 0xFF) | (v & 0xFF00) | ((v & 0xFF) << 16);
        }
    }
    SDL_UnlockSurface(s_pCanvas);
    SDL_Flip(s_pCanvas);
}

#else

SDL_Surface* SurfaceOpenWindow(int width, int height, int depth, Uint32 flags) {
    return SDL_SetVideoMode(width, height, depth, flags);
}

bool SurfaceDisplayIsPaletted() {
    const SDL_VideoInfo* pInfo = SDL_GetVideoInfo();
    return pInfo && pInfo->vfmt && pInfo->vfmt->BitsPerPixel < 16;
}

bool SurfaceSaveBMP(SDL_Surface* surface, FILE* f) {
    SDL_RWops* rw = SDL_RWFromFP(f, 0);  // the file stays the caller's to close
    return rw && SDL_SaveBMP_RW(surface, rw, 1) == 0;
}

SDL_Surface* SurfaceNewBuffer(int width, int height, int depth) {
    SDL_Surface* tmp = SDL_CreateRGBSurface(SDL_HWSURFACE, width, height, depth,
                                            0xFF000000, 0x00FF0000, 0x0000FF00, 0x000000FF);
    if (!tmp) return nullptr;
    SDL_Surface* surface = SDL_DisplayFormat(tmp);
    SDL_FreeSurface(tmp);
    // The alpha mask above makes SDL keep SDL_SRCALPHA on the converted surface, and
    // every copy between visuals would then take the per-pixel blending path, ten
    // times slower than a plain copy. Our visuals are always opaque.
    if (surface) {
        SDL_SetAlpha(surface, 0, SDL_ALPHA_OPAQUE);
        SDL_SetColorKey(surface, 0, 0);
    }
    return surface;
}

void SurfaceFree(SDL_Surface* surface) { SDL_FreeSurface(surface); }
bool SurfaceIsWindow(const SDL_Surface* surface) { return surface && surface == SDL_GetVideoSurface(); }
void SurfaceFill(SDL_Surface* s, SDL_Rect* rect, Uint32 value) { SDL_FillRect(s, rect, value); }
void SurfaceCopy(SDL_Surface* src, SDL_Rect* srect, SDL_Surface* dst, SDL_Rect* drect) {
    SDL_UpperBlit(src, srect, dst, drect);
}
void SurfaceLock(SDL_Surface* surface) { SDL_LockSurface(surface); }
void SurfaceUnlock(SDL_Surface* surface) { SDL_UnlockSurface(surface); }
void SurfacePresent(SDL_Surface* window) { SDL_Flip(window); }

#endif
