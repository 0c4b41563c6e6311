// The browser build's own memory surfaces, held against SDL's fills and copies on the
// same pixels: whatever the game draws must come out the same on both.
#include <gtest/gtest.h>

#include <SDL.h>
#include <cstring>
#include <vector>

#include "vxsurface.h"

namespace {

// Odd sizes, so 16-bit rows are padded and a pitch mistake shows.
const int kW = 37;
const int kH = 23;

SDL_Surface* SdlTwin(const SDL_Surface* mine) {
    const SDL_PixelFormat* f = mine->format;
    return SDL_CreateRGBSurface(SDL_SWSURFACE, mine->w, mine->h, f->BitsPerPixel, f->Rmask, f->Gmask,
                                f->Bmask, 0);
}

void Pattern(SDL_Surface* s, unsigned seed) {
    for (int y = 0; y < s->h; ++y) {
        Uint8* row = static_cast<Uint8*>(s->pixels) + y * s->pitch;
        for (int i = 0; i < s->w * s->format->BytesPerPixel; ++i) {
            seed = seed * 1103515245u + 12345u;
            row[i] = (Uint8)(seed >> 16);
        }
    }
}

// Only the pixels count, not the padding at the end of a row.
std::vector<Uint8> Pixels(const SDL_Surface* s) {
    std::vector<Uint8> v;
    for (int y = 0; y < s->h; ++y) {
        const Uint8* row = static_cast<const Uint8*>(s->pixels) + y * s->pitch;
        v.insert(v.end(), row, row + s->w * s->format->BytesPerPixel);
    }
    return v;
}

struct Pair {
    SDL_Surface* mine;
    SDL_Surface* sdl;
    Pair(int depth, unsigned seed, int w = kW, int h = kH) {
        mine = MemorySurfaceNew(w, h, depth);
        sdl = mine ? SdlTwin(mine) : nullptr;
        if (mine) Pattern(mine, seed);
        if (sdl) Pattern(sdl, seed);
    }
    ~Pair() {
        MemorySurfaceFree(mine);
        SDL_FreeSurface(sdl);
    }
};

void ExpectSameRect(const SDL_Rect& a, const SDL_Rect& b) {
    EXPECT_EQ(a.x, b.x);
    EXPECT_EQ(a.y, b.y);
    EXPECT_EQ(a.w, b.w);
    EXPECT_EQ(a.h, b.h);
}

// Inside, over each edge, wholly outside on each side, and covering everything.
const SDL_Rect kRects[] = {
    {3, 4, 10, 6},  {-5, 2, 12, 5},   {30, 1, 20, 4},  {2, -7, 5, 12},  {6, 18, 9, 30},
    {-50, 0, 10, 5}, {40, 3, 5, 5},   {0, 30, 4, 4},   {1, -20, 4, 4},  {-10, -10, 100, 100},
    {0, 0, 0, 5},   {kW - 1, kH - 1, 1, 1},
};

TEST(MemorySurface, FormatsAreTheDisplaysTheGameDrawsFor) {
    struct { int depth; Uint32 r, g, b; int bytes; } const cases[] = {
        {32, 0x00FF0000, 0x0000FF00, 0x000000FF, 4},
        {16, 0xF800, 0x07E0, 0x001F, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.depth);
        SDL_Surface* s = MemorySurfaceNew(kW, kH, c.depth);
        ASSERT_NE(s, nullptr);
        SDL_Surface* sdl = SdlTwin(s);
        ASSERT_NE(sdl, nullptr);
        // SDL derives shifts and losses from the masks; ours must agree, since the
        // colour conversion reads them.
        const SDL_PixelFormat* a = s->format;
        const SDL_PixelFormat* b = sdl->format;
        EXPECT_EQ(a->BytesPerPixel, c.bytes);
        EXPECT_EQ(a->Rmask, c.r);
        EXPECT_EQ(a->Gmask, c.g);
        EXPECT_EQ(a->Bmask, c.b);
        EXPECT_EQ(a->Rshift, b->Rshift);
        EXPECT_EQ(a->Gshift, b->Gshift);
        EXPECT_EQ(a->Bshift, b->Bshift);
        EXPECT_EQ(a->Rloss, b->Rloss);
        EXPECT_EQ(a->Gloss, b->Gloss);
        EXPECT_EQ(a->Bloss, b->Bloss);
        EXPECT_EQ(s->pitch, sdl->pitch);
        MemorySurfaceFree(s);
        SDL_FreeSurface(sdl);
    }
    EXPECT_EQ(MemorySurfaceNew(kW, kH, 24), nullptr);
    EXPECT_EQ(MemorySurfaceNew(0, kH, 32), nullptr);
}

TEST(MemorySurface, FillsAsSdlDoes) {
    for (int depth : {16, 32}) {
        for (const SDL_Rect& rect : kRects) {
            SCOPED_TRACE(testing::Message() << depth << " bits, rect " << rect.x << "," << rect.y << " "
                                            << rect.w << "x" << rect.h);
            Pair p(depth, 7);
            ASSERT_TRUE(p.mine && p.sdl);
            // The game's colours fit the depth (vxgMapColor).
            const Uint32 value = depth == 16 ? 0xB2C3 : 0x00A1B2C3;
            SDL_Rect a = rect, b = rect;
            MemorySurfaceFill(p.mine, &a, value);
            SDL_FillRect(p.sdl, &b, value);
            EXPECT_EQ(Pixels(p.mine), Pixels(p.sdl));
            // Where nothing is left to fill, SDL says so but leaves the rest undefined.
            if (b.w && b.h)
                ExpectSameRect(a, b);
            else
                EXPECT_TRUE(a.w == 0 || a.h == 0);
        }
        Pair whole(depth, 9);
        MemorySurfaceFill(whole.mine, nullptr, 0);
        SDL_FillRect(whole.sdl, nullptr, 0);
        EXPECT_EQ(Pixels(whole.mine), Pixels(whole.sdl));
    }
}

TEST(MemorySurface, CopiesAsSdlDoes) {
    // Source blocks reaching out of the source on every side, each to places inside and
    // over every edge of the target, and the whole source.
    const SDL_Rect sources[] = {{2, 3, 12, 8}, {-4, -3, 10, 9}, {30, 18, 15, 15}, {0, 0, 100, 100}};
    for (int depth : {16, 32}) {
        for (const SDL_Rect& src : sources) {
            for (const SDL_Rect& dst : kRects) {
                SCOPED_TRACE(testing::Message() << depth << " bits, from " << src.x << "," << src.y
                                                << " " << src.w << "x" << src.h << " to " << dst.x
                                                << "," << dst.y);
                Pair from(depth, 3, 29, 19), to(depth, 5);
                ASSERT_TRUE(from.mine && to.mine && from.sdl && to.sdl);
                SDL_Rect sa = src, sb = src, da = dst, db = dst;
                MemorySurfaceCopy(from.mine, &sa, to.mine, &da);
                SDL_UpperBlit(from.sdl, &sb, to.sdl, &db);
                EXPECT_EQ(Pixels(to.mine), Pixels(to.sdl));
                ExpectSameRect(da, db);
            }
        }
        Pair from(depth, 11, 20, 10), to(depth, 13);
        SDL_Rect da = {25, 17, 0, 0}, db = da;
        MemorySurfaceCopy(from.mine, nullptr, to.mine, &da);
        SDL_UpperBlit(from.sdl, nullptr, to.sdl, &db);
        EXPECT_EQ(Pixels(to.mine), Pixels(to.sdl));
        ExpectSameRect(da, db);
    }
}

}  // namespace
