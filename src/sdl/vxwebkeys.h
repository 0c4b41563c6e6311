// The browser build reads every source through this first (cmake/web.cmake). Emscripten's
// SDL numbers the keys beyond ASCII its own way, while the game keeps SDL 1.2's numbers in
// its defaults, its settings file, its table of allowed game keys and its key names. So
// the keys' names here are given SDL 1.2's numbers, and WebKeyTo12 turns each key event
// from the browser into them as it is taken from SDL's queue.
#ifndef VXWEBKEYS_H
#define VXWEBKEYS_H
#ifdef __EMSCRIPTEN__

#include <SDL.h>

// Emscripten's number of each key the browser can send, and SDL 1.2's. Ctrl, Alt and
// Shift always arrive as the left ones: the browser's key codes do not tell the sides.
inline int WebKeyTo12(int sym) {
    static const int kPairs[][2] = {
        {SDLK_UP, 273}, {SDLK_DOWN, 274}, {SDLK_RIGHT, 275}, {SDLK_LEFT, 276},
        {SDLK_INSERT, 277}, {SDLK_HOME, 278}, {SDLK_END, 279}, {SDLK_PAGEUP, 280},
        {SDLK_PAGEDOWN, 281},
        {SDLK_F1, 282}, {SDLK_F2, 283}, {SDLK_F3, 284}, {SDLK_F4, 285}, {SDLK_F5, 286},
        {SDLK_F6, 287}, {SDLK_F7, 288}, {SDLK_F8, 289}, {SDLK_F9, 290}, {SDLK_F10, 291},
        {SDLK_F11, 292}, {SDLK_F12, 293}, {SDLK_F13, 294}, {SDLK_F14, 295}, {SDLK_F15, 296},
        {SDLK_KP_0, 256}, {SDLK_KP_1, 257}, {SDLK_KP_2, 258}, {SDLK_KP_3, 259},
        {SDLK_KP_4, 260}, {SDLK_KP_5, 261}, {SDLK_KP_6, 262}, {SDLK_KP_7, 263},
        {SDLK_KP_8, 264}, {SDLK_KP_9, 265}, {SDLK_KP_PERIOD, 266}, {SDLK_KP_DIVIDE, 267},
        {SDLK_KP_MULTIPLY, 268}, {SDLK_KP_MINUS, 269}, {SDLK_KP_PLUS, 270},
        {SDLK_KP_ENTER, 271}, {SDLK_KP_EQUALS, 272},
        {SDLK_NUMLOCKCLEAR, 300}, {SDLK_CAPSLOCK, 301}, {SDLK_SCROLLLOCK, 302},
        {SDLK_RSHIFT, 303}, {SDLK_LSHIFT, 304}, {SDLK_RCTRL, 305}, {SDLK_LCTRL, 306},
        {SDLK_RALT, 307}, {SDLK_LALT, 308}, {SDLK_RGUI, 312}, {SDLK_LGUI, 311},
        {SDLK_MODE, 313}, {SDLK_PAUSE, 19}, {SDLK_APPLICATION, 319},
    };
    for (const auto& p : kPairs)
        if (p[0] == sym) return p[1];
    return sym;  // ASCII keys are numbered alike
}

inline void WebKeyTo12(SDL_Event& event) {
    if (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP)
        event.key.keysym.sym = (SDLKey)WebKeyTo12((int)event.key.keysym.sym);
}

// From here on the names mean SDL 1.2's numbers, in every source.
#undef SDLK_UP
#define SDLK_UP 273
#undef SDLK_DOWN
#define SDLK_DOWN 274
#undef SDLK_RIGHT
#define SDLK_RIGHT 275
#undef SDLK_LEFT
#define SDLK_LEFT 276
#undef SDLK_INSERT
#define SDLK_INSERT 277
#undef SDLK_HOME
#define SDLK_HOME 278
#undef SDLK_END
#define SDLK_END 279
#undef SDLK_PAGEUP
#define SDLK_PAGEUP 280
#undef SDLK_PAGEDOWN
#define SDLK_PAGEDOWN 281
#undef SDLK_F1
#define SDLK_F1 282
#undef SDLK_F2
#define SDLK_F2 283
#undef SDLK_F3
#define SDLK_F3 284
#undef SDLK_F4
#define SDLK_F4 285
#undef SDLK_F5
#define SDLK_F5 286
#undef SDLK_F6
#define SDLK_F6 287
#undef SDLK_F7
#define SDLK_F7 288
#undef SDLK_F8
#define SDLK_F8 289
#undef SDLK_F9
#define SDLK_F9 290
#undef SDLK_F10
#define SDLK_F10 291
#undef SDLK_F11
#define SDLK_F11 292
#undef SDLK_F12
#define SDLK_F12 293
#undef SDLK_F13
#define SDLK_F13 294
#undef SDLK_F14
#define SDLK_F14 295
#undef SDLK_F15
#define SDLK_F15 296
#undef SDLK_KP0
#define SDLK_KP0 256
#undef SDLK_KP1
#define SDLK_KP1 257
#undef SDLK_KP2
#define SDLK_KP2 258
#undef SDLK_KP3
#define SDLK_KP3 259
#undef SDLK_KP4
#define SDLK_KP4 260
#undef SDLK_KP5
#define SDLK_KP5 261
#undef SDLK_KP6
#define SDLK_KP6 262
#undef SDLK_KP7
#define SDLK_KP7 263
#undef SDLK_KP8
#define SDLK_KP8 264
#undef SDLK_KP9
#define SDLK_KP9 265
#undef SDLK_KP_PERIOD
#define SDLK_KP_PERIOD 266
#undef SDLK_KP_DIVIDE
#define SDLK_KP_DIVIDE 267
#undef SDLK_KP_MULTIPLY
#define SDLK_KP_MULTIPLY 268
#undef SDLK_KP_MINUS
#define SDLK_KP_MINUS 269
#undef SDLK_KP_PLUS
#define SDLK_KP_PLUS 270
#undef SDLK_KP_ENTER
#define SDLK_KP_ENTER 271
#undef SDLK_KP_EQUALS
#define SDLK_KP_EQUALS 272
#undef SDLK_NUMLOCK
#define SDLK_NUMLOCK 300
#undef SDLK_CAPSLOCK
#define SDLK_CAPSLOCK 301
#undef SDLK_SCROLLOCK
#define SDLK_SCROLLOCK 302
#undef SDLK_RSHIFT
#define SDLK_RSHIFT 303
#undef SDLK_LSHIFT
#define SDLK_LSHIFT 304
#undef SDLK_RCTRL
#define SDLK_RCTRL 305
#undef SDLK_LCTRL
#define SDLK_LCTRL 306
#undef SDLK_RALT
#define SDLK_RALT 307
#undef SDLK_LALT
#define SDLK_LALT 308
#undef SDLK_RMETA
#define SDLK_RMETA 309
#undef SDLK_LMETA
#define SDLK_LMETA 310
#undef SDLK_LSUPER
#define SDLK_LSUPER 311
#undef SDLK_RSUPER
#define SDLK_RSUPER 312
#undef SDLK_MODE
#define SDLK_MODE 313
#undef SDLK_PAUSE
#define SDLK_PAUSE 19
#undef SDLK_MENU
#define SDLK_MENU 319
#undef SDLK_LAST
#define SDLK_LAST 323

#endif
#endif
