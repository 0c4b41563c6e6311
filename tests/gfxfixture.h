// Small helpers for the drawing and picture tests: Targa files built in memory and
// raw access to a visual's pixels.
#ifndef GFXFIXTURE_H
#define GFXFIXTURE_H

#include <SDL.h>
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>

#include "vxgraph.h"

namespace brektest {

// An 18-byte Targa header followed by an ID field of idLength bytes ('#') and `pixels`
// as given (already in file order).
inline std::string MakeTga(int type, int width, int height, int depth, int descriptor,
                           const std::string& pixels, int idLength = 0) {
    std::string f(18, '\0');
    f[0] = (char)idLength;
    f[2] = (char)type;
    f[12] = (char)(width & 0xFF);
    f[13] = (char)((width >> 8) & 0xFF);
    f[14] = (char)(height & 0xFF);
    f[15] = (char)((height >> 8) & 0xFF);
    f[16] = (char)depth;
    f[17] = (char)descriptor;
    f.append((size_t)idLength, '#');
    f += pixels;
    return f;
}

// A 32-bit pixel as a Targa file stores it: blue, green, red, alpha.
inline std::string Bgra(unsigned int argb) {
    std::string s(4, '\0');
    s[0] = (char)(argb & 0xFF);
    s[1] = (char)((argb >> 8) & 0xFF);
    s[2] = (char)((argb >> 16) & 0xFF);
    s[3] = (char)((argb >> 24) & 0xFF);
    return s;
}

// Reads pixel (x, y) straight from the surface memory, through the surface's own pitch.
inline Uint32 SurfacePixel(const vxVisual* vis, int x, int y) {
    SDL_Surface* s = vis->pSurface;
    SDL_LockSurface(s);
    const Uint8* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel;
    Uint32 v = 0;
    for (int i = 0; i < s->format->BytesPerPixel; ++i) v |= (Uint32)p[i] << (8 * i);
    SDL_UnlockSurface(s);
    return v;
}

// Checks every pixel of `vis`: where `drawn(x, y, &want)` changes `want` the pixel must
// hold it, elsewhere it must be as in `before` (a snapshot of the whole surface).
template <class F>
void ExpectPixels(const vxVisual* vis, const std::vector<Uint32>& before, F drawn) {
    const int w = vis->pSurface->w, h = vis->pSurface->h;
    int bad = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Uint32 want = before[(size_t)y * w + x];
            drawn(x, y, &want);
            const Uint32 got = SurfacePixel(vis, x, y);
            if (got != want && ++bad <= 5)
                ADD_FAILURE() << "pixel (" << x << "," << y << ") is 0x" << std::hex << got << ", want 0x" << want;
        }
    EXPECT_EQ(bad, 0);
}

inline void SetSurfacePixel(vxVisual* vis, int x, int y, Uint32 v) {
    SDL_Surface* s = vis->pSurface;
    SDL_LockSurface(s);
    Uint8* p = static_cast<Uint8*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel;
    for (int i = 0; i < s->format->BytesPerPixel; ++i) p[i] = (Uint8)(v >> (8 * i));
    SDL_UnlockSurface(s);
}

// Every pixel of the visual's surface, row by row.
inline std::vector<Uint32> Snapshot(const vxVisual* vis) {
    std::vector<Uint32> out;
    for (int y = 0; y < vis->pSurface->h; ++y)
        for (int x = 0; x < vis->pSurface->w; ++x) out.push_back(SurfacePixel(vis, x, y));
    return out;
}

// Fills every pixel with a value that depends on its place, so copies show where they came from.
inline void FillPattern(vxVisual* vis, Uint32 seed) {
    const Uint32 mask = vis->pSurface->format->BytesPerPixel >= 4 ? 0xFFFFFFFFu
                        : vis->pSurface->format->BytesPerPixel == 3 ? 0xFFFFFFu : 0xFFFFu;
    for (int y = 0; y < vis->pSurface->h; ++y)
        for (int x = 0; x < vis->pSurface->w; ++x)
            SetSurfacePixel(vis, x, y, ((Uint32)(x * 131 + y * 7919) ^ seed) & mask);
}

}  // namespace brektest

#endif
