// Keyboard and mouse: SDL events turned into polled key-state tables under our
// own key codes. All input the game sees arrives through vxiPollEvents; window focus
// arrives there as a key.
#ifndef VXINPUT_H
#define VXINPUT_H

#include <SDL.h>

struct vxVisual;

enum {
    VXKEY_ESCAPE = 0,
    VXKEY_F1 = 1,
    VXKEY_F4 = 4,
    VXKEY_F5 = 5,
    VXKEY_A = 39, VXKEY_B, VXKEY_C, VXKEY_D, VXKEY_E, VXKEY_F, VXKEY_G, VXKEY_H, VXKEY_I,
    VXKEY_J, VXKEY_K, VXKEY_L, VXKEY_M, VXKEY_N, VXKEY_O, VXKEY_P, VXKEY_Q, VXKEY_R,
    VXKEY_S, VXKEY_T, VXKEY_U, VXKEY_V, VXKEY_W, VXKEY_X, VXKEY_Y, VXKEY_Z,   // Z = 64
    VXKEY_ENTER = 65,
    VXKEY_SPACE = 66,
    VXKEY_UP = 67,
    VXKEY_DOWN = 68,
    VXKEY_LEFT = 69,
    VXKEY_RIGHT = 70,
    VXKEY_PGUP = 71,
    VXKEY_PGDN = 72,
    VXKEY_HOME = 73,
    VXKEY_END = 74,
    VXKEY_ALT = 80,
    VXKEY_CTRL = 81,
    VXKEY_0 = 82, VXKEY_1, VXKEY_2, VXKEY_3, VXKEY_4, VXKEY_5, VXKEY_6, VXKEY_7, VXKEY_8,
    VXKEY_9,                                                                 // 9 = 91
    VXKEY_BACKSPACE = 92,
    // Held while the window has no input focus. Beyond 127 so "any key" never sees it.
    VXKEY_FOCUSLOST = 200
};

// The key symbol a focus loss arrives as: a gap in SDL's symbols no keyboard sends and
// no game key may take, so demos record it as a key like any other.
const int VXSYM_FOCUSLOST = 297;

extern int g_iKeys[256];
extern int g_iKeysLast[256];
extern int mouse_x, mouse_y, mouse_b;
extern vxVisual* g_pVisInput;
extern int g_iFlags;

bool vxiInit(vxVisual* visual, int flags);   // start-up (14) and editors (15/14); always true
void vxiDone();
void vxiPoll();                              // begin, handle every pending event, end
void vxiPollBegin();                         // g_iKeysLast = g_iKeys
int vxiPollEvents(SDL_Event& event);         // 0 queue empty, else 1 with the event handled
void vxiPollEnd();
bool vxiKeyDown(int code);
bool vxiKeyPressed(int code);
bool vxiAnyKeyDown();
void vxiClearBuffer();
void vxiWaitForKeyUp(char code);
const char* GetKeyString(int sdlkey);
int vxiCodeOfKey(int sdlkey);                // own key code of an SDL key, -1 for none
SDLMod vxiGetModState();                     // modifier state, through the input seam

// mouse_b plus every button pressed since the latest poll began, so a click that is
// pressed and released between two frames still reaches the frame that polls next.
int vxiMouseButtons();
// Where the first of those presses happened; false when there was none.
bool vxiMousePressedAt(int* x, int* y);

// ---- Quit requests --------------------------------------------------------------------
// The window's close button, SIGINT, SIGTERM and SIGHUP all land in one latch, which stays
// set: every loop polls through here, sees it, and unwinds to the normal shut-down.
// Takes SIGINT, SIGTERM and SIGHUP over; called first thing at start-up, before SDL would
// claim the first two, so a signal during start-up is not lost either.
void vxiCatchQuitSignals();
// True once a quit was asked for (noticed at a poll, or now for a pending signal).
bool vxiQuitRequested();
void vxiRequestQuit(const char* szWhy);
// For a run that goes on after a quit was asked for (tests).
void vxiForgetQuit();

// Gamepad: its stick, d-pad and buttons arrive as key events. In a game they are the
// bound keys (left, right, up = action, two buttons jump and shoot); elsewhere the arrow
// keys and Enter. Start is Escape everywhere.
struct vxPadKeys {
    int left, right, action, jump, shoot;   // SDL key symbols
};
void vxiOpenPad();                          // the first joystick, when there is one
void vxiSetPadGameKeys(const vxPadKeys& keys);
void vxiSetPadInGame(bool bInGame);
const int VXPAD_START_BUTTON = 7;          // the usual place of Start on Linux pads

// The input seam: where events and modifier state come from. Replaced by tests and by
// demo playback; nullptr restores SDL's own queue.
typedef int (*vxiEventSourceFn)(SDL_Event* event);
typedef SDLMod (*vxiModStateFn)();
void vxiSetEventSource(vxiEventSourceFn source, vxiModStateFn modstate);
// SDL's own queue, the source the seam starts with: a source that filters the real
// events (demo recording) takes them from here.
int vxiQueueEventSource(SDL_Event* event);
// Drops every queued event but the window's close, which stays for the next poll: a
// replay's input is the demo, not the window.
void vxiDropQueuedEvents();
// Called with every event taken from the source (demo recording); nullptr for none.
typedef void (*vxiEventObserverFn)(const SDL_Event& event);
void vxiSetEventObserver(vxiEventObserverFn observer);

#endif
