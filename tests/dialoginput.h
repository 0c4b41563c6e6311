// Helpers for the dialog tests: scripted input delivered pass by pass, and a font whose
// glyphs encode their own byte value so drawn text can be read back from the screen.
#ifndef DIALOGINPUT_H
#define DIALOGINPUT_H

#include <SDL.h>
#include <cstring>
#include <string>
#include <vector>

#include "gfxfixture.h"
#include "testutil.h"
#include "vxgraph.h"
#include "vxinput.h"

namespace brektest {

// One poll's worth of input: the events it takes and the modifier state it reads.
struct SInputPass {
    std::vector<SDL_Event> events;
    SDLMod mod = KMOD_NONE;
};

inline SDL_Event KeyEvent(int key, bool down) {
    SDL_Event e;
    SDL_memset(&e, 0, sizeof e);
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.type = e.type;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = (SDLKey)key;
    return e;
}

inline SDL_Event QuitEvent() {
    SDL_Event e;
    SDL_memset(&e, 0, sizeof e);
    e.type = SDL_QUIT;
    return e;
}

// Feeds the passes through the input seam: each pass ends with an empty queue, so a loop
// that drains the queue once per frame sees exactly one pass per frame. Once the script is
// used up it keeps sending quit and Escape presses and releases, so a dialog that should
// have finished ends anyway and the test can report it instead of hanging.
class ScriptedInput {
public:
    explicit ScriptedInput(std::vector<SInputPass> passes) {
        s_passes = std::move(passes);
        s_pass = 0;
        s_event = 0;
        s_extra = 0;
        s_step = 0;
        vxiSetEventSource(Source, ModState);
    }
    ~ScriptedInput() {
        vxiSetEventSource(nullptr, nullptr);
        vxiForgetQuit();   // the quits sent once the script ran out
    }
    size_t PassesTaken() const { return s_pass; }
    bool Finished() const { return s_pass >= s_passes.size(); }
    int ExtraPasses() const { return s_extra; }      // polls after the script ran out

private:
    static int Source(SDL_Event* e) {
        if (s_pass >= s_passes.size()) {
            // Alternate: quit and Escape down, then Escape up.
            const int kind = s_step++ % 3;
            if (kind == 2) { s_extra++; return 0; }
            *e = kind == 0 ? QuitEvent() : KeyEvent(SDLK_ESCAPE, (s_extra % 2) == 0);
            return 1;
        }
        SInputPass& p = s_passes[s_pass];
        if (s_event < p.events.size()) {
            *e = p.events[s_event++];
            return 1;
        }
        s_pass++;
        s_event = 0;
        return 0;
    }
    static SDLMod ModState() { return s_pass < s_passes.size() ? s_passes[s_pass].mod : KMOD_NONE; }

    static inline std::vector<SInputPass> s_passes;
    static inline size_t s_pass = 0;
    static inline size_t s_event = 0;
    static inline int s_extra = 0;
    static inline int s_step = 0;
};

// data/font.tga where every pixel of glyph c is opaque with blue 255 and c spread over the
// top four bits of red and green, which survive a 16-bit screen as well.
inline void WriteCodedFont() {
    std::string pixels;
    for (int y = 0; y < 64; y++) {
        for (int x = 0; x < 256; x++) {
            const unsigned c = (unsigned)((y / 8) * 32 + x / 8);
            const unsigned r = (c & 0xF0) | 8, g = ((c & 0x0F) << 4) | 8;
            pixels += Bgra(0xFF000000u | r << 16 | g << 8 | 0xFFu);
        }
    }
    WriteFile("data/font.tga", MakeTga(2, 256, 64, 32, 0x20, pixels));
}

// The glyph in the 8x8 cell at (x, y), or -1 when the cell holds no glyph.
inline int GlyphAt(const vxVisual* vis, int x, int y) {
    if (!vis || x < 0 || y < 0 || x + 8 > vis->width || y + 8 > vis->height) return -1;
    Uint8 r, g, b;
    SDL_GetRGB(SurfacePixel(vis, x + 4, y + 4), vis->pSurface->format, &r, &g, &b);
    if (b < 250) return -1;
    return (r & 0xF0) | (g >> 4);
}

// The text drawn from (x, y) rightwards, up to the first cell without a glyph.
inline std::string TextAt(const vxVisual* vis, int x, int y) {
    std::string s;
    for (int c; (c = GlyphAt(vis, x, y)) >= 0; x += 8) s += (char)c;
    return s;
}

// A whole 40-cell text row at y, '~' where a cell holds no glyph.
inline std::string RowAt(const vxVisual* vis, int y) {
    std::string s;
    for (int x = 0; x < 320; x += 8) {
        const int c = GlyphAt(vis, x, y);
        s += c < 0 ? '~' : (char)c;
    }
    return s;
}

// The row RowAt should read when the given texts sit at the given x (multiples of 8).
inline std::string ExpectedRow(const std::vector<std::pair<int, std::string>>& texts) {
    std::string s(40, '~');
    for (const auto& t : texts)
        for (size_t i = 0; i < t.second.size() && t.first / 8 + i < s.size(); i++) s[t.first / 8 + i] = t.second[i];
    return s;
}

}  // namespace brektest

#endif
