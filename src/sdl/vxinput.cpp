// Keyboard and mouse state polled from SDL events.
#include "vxinput.h"

#include <csignal>
#include <cstdio>
#include <cstring>

#include "sys_log.h"
#include "vxgraph.h"
#include "vxtime.h"

int g_iKeys[256];
int g_iKeysLast[256];
int mouse_x = -1, mouse_y = -1, mouse_b = 0;
vxVisual* g_pVisInput = nullptr;
int g_iFlags = 0;

namespace {

struct SKeyPair {
    int code;       // own key code, -1 ends the table
    int sdlkey;
};

// Several SDL keys may share one own code (both Alts, both Ctrls).
const SKeyPair key_pairs[] = {
    {VXKEY_ESCAPE, SDLK_ESCAPE},
    {VXKEY_F1, SDLK_F1},
    {VXKEY_F4, SDLK_F4},
    {VXKEY_F5, SDLK_F5},
    {VXKEY_A, SDLK_a}, {VXKEY_B, SDLK_b}, {VXKEY_C, SDLK_c}, {VXKEY_D, SDLK_d},
    {VXKEY_E, SDLK_e}, {VXKEY_F, SDLK_f}, {VXKEY_G, SDLK_g}, {VXKEY_H, SDLK_h},
    {VXKEY_I, SDLK_i}, {VXKEY_J, SDLK_j}, {VXKEY_K, SDLK_k}, {VXKEY_L, SDLK_l},
    {VXKEY_M, SDLK_m}, {VXKEY_N, SDLK_n}, {VXKEY_O, SDLK_o}, {VXKEY_P, SDLK_p},
    {VXKEY_Q, SDLK_q}, {VXKEY_R, SDLK_r}, {VXKEY_S, SDLK_s}, {VXKEY_T, SDLK_t},
    {VXKEY_U, SDLK_u}, {VXKEY_V, SDLK_v}, {VXKEY_W, SDLK_w}, {VXKEY_X, SDLK_x},
    {VXKEY_Y, SDLK_y}, {VXKEY_Z, SDLK_z},
    {VXKEY_ENTER, SDLK_RETURN},
    {VXKEY_SPACE, SDLK_SPACE},
    {VXKEY_UP, SDLK_UP},
    {VXKEY_DOWN, SDLK_DOWN},
    {VXKEY_LEFT, SDLK_LEFT},
    {VXKEY_RIGHT, SDLK_RIGHT},
    {VXKEY_PGUP, SDLK_PAGEUP},
    {VXKEY_PGDN, SDLK_PAGEDOWN},
    {VXKEY_HOME, SDLK_HOME},
    {VXKEY_END, SDLK_END},
    {VXKEY_ALT, SDLK_RALT}, {VXKEY_ALT, SDLK_LALT},
    {VXKEY_CTRL, SDLK_RCTRL}, {VXKEY_CTRL, SDLK_LCTRL},
    {VXKEY_0, SDLK_0}, {VXKEY_1, SDLK_1}, {VXKEY_2, SDLK_2}, {VXKEY_3, SDLK_3},
    {VXKEY_4, SDLK_4}, {VXKEY_5, SDLK_5}, {VXKEY_6, SDLK_6}, {VXKEY_7, SDLK_7},
    {VXKEY_8, SDLK_8}, {VXKEY_9, SDLK_9},
    {VXKEY_BACKSPACE, SDLK_BACKSPACE},
    {VXKEY_FOCUSLOST, VXSYM_FOCUSLOST},
    {-1, 0}
};

SDLMod DefaultModState() { return SDL_GetModState(); }

vxiEventSourceFn s_pfnSource = vxiQueueEventSource;
vxiModStateFn s_pfnModState = DefaultModState;
vxiEventObserverFn s_pfnObserver = nullptr;

// Buttons pressed since the latest poll began, and where the first of them went down.
int s_nMouseLatched = 0;
int s_nPressX = -1, s_nPressY = -1;

// The handler may only store; the signal is turned into the latch at the next poll.
volatile sig_atomic_t s_nQuitSignal = 0;
bool s_bQuitRequested = false;

void OnQuitSignal(int nSignal) { s_nQuitSignal = nSignal; }

const char* SignalName(int nSignal) {
    switch (nSignal) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    default: return "a signal";
    }
}

void NoteQuitSignal() {
    const int nSignal = s_nQuitSignal;
    if (nSignal && !s_bQuitRequested) vxiRequestQuit(SignalName(nSignal));
}

// A source other than SDL's queue (a demo, a test script) still must not hide the
// window's close button; only the quit events are taken, the rest stay for the source.
void TakeQuitFromWindow() {
    SDL_Event event;
    if (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_QUITMASK) > 0)
        vxiRequestQuit("the window was closed");
}

void SetKeyState(int sdlkey, int value) {
    // No early exit: a key may appear in more than one row.
    for (const SKeyPair* p = key_pairs; p->code != -1; ++p)
        if (p->sdlkey == sdlkey) g_iKeys[p->code] = value;
}

}  // namespace

int vxiCodeOfKey(int sdlkey) {
    for (const SKeyPair* p = key_pairs; p->code != -1; ++p)
        if (p->sdlkey == sdlkey) return p->code;
    return -1;
}

namespace {

void HandleEvent(const SDL_Event& event) {
    switch (event.type) {
    case SDL_KEYDOWN:
        SetKeyState(event.key.keysym.sym, 1);
        break;
    case SDL_KEYUP:
        SetKeyState(event.key.keysym.sym, 0);
        break;
    case SDL_MOUSEMOTION:
        mouse_x = event.motion.x;
        mouse_y = event.motion.y;
        break;
    case SDL_MOUSEBUTTONDOWN: {
        const int nBit = event.button.button == SDL_BUTTON_LEFT ? 1 : event.button.button == SDL_BUTTON_RIGHT ? 2 : 0;
        if (nBit && !s_nMouseLatched) {
            s_nPressX = event.button.x;
            s_nPressY = event.button.y;
        }
        mouse_b |= nBit;
        s_nMouseLatched |= nBit;
        mouse_x = event.button.x;
        mouse_y = event.button.y;
        break;
    }
    case SDL_MOUSEBUTTONUP:
        if (event.button.button == SDL_BUTTON_LEFT) mouse_b &= ~1;
        if (event.button.button == SDL_BUTTON_RIGHT) mouse_b &= ~2;
        mouse_x = event.button.x;
        mouse_y = event.button.y;
        break;
    case SDL_QUIT:
        vxiRequestQuit("the window was closed");
        break;
    default:
        break;
    }
}

SDL_Event KeyEventOf(int sym, bool bDown) {
    SDL_Event event;
    memset(&event, 0, sizeof event);
    event.type = bDown ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.type = event.type;
    event.key.state = bDown ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = (SDLKey)sym;
    event.key.keysym.mod = s_pfnModState();
    return event;
}

// Window events the game acts on become key events before anyone sees them, so every
// loop reads keys and a recorded demo holds them as keys.
void TranslateEvent(SDL_Event& event) {
    if (event.type == SDL_ACTIVEEVENT) {
        const int nState = event.active.state;
        if (!event.active.gain && (nState & (SDL_APPINPUTFOCUS | SDL_APPACTIVE)))
            event = KeyEventOf(VXSYM_FOCUSLOST, true);
        else if (event.active.gain && (nState & SDL_APPINPUTFOCUS))
            event = KeyEventOf(VXSYM_FOCUSLOST, false);
    }
}

// The Enter of an Alt+Enter toggles full screen and is taken away from every loop, so
// no menu row is chosen by it; its release goes the same way.
bool s_bToggleEnterDown = false;

void TakeFullScreenToggle(SDL_Event& event) {
    if (event.type != SDL_KEYDOWN && event.type != SDL_KEYUP) return;
    if (event.key.keysym.sym != SDLK_RETURN) return;
    if (event.type == SDL_KEYDOWN) {
        if (!(event.key.keysym.mod & KMOD_ALT)) return;
        vxgToggleFullScreen(g_pVisInput);
        s_bToggleEnterDown = true;
    } else {
        if (!s_bToggleEnterDown) return;
        s_bToggleEnterDown = false;
    }
    event.type = SDL_NOEVENT;
}

// ---- Gamepad ------------------------------------------------------------------------

enum EPadDir { PAD_LEFT, PAD_RIGHT, PAD_UP, PAD_DOWN, PAD_DIRS };

// Past a third of the stick's travel counts as pushed.
const int kStickDeadZone = 11000;

SDL_Joystick* s_pPad = nullptr;
vxPadKeys s_padKeys = {SDLK_UP, SDLK_LEFT, SDLK_RIGHT, SDLK_RCTRL, SDLK_BACKSPACE};
bool s_bPadInGame = false;
// Stick and d-pad each hold directions; a direction is down while either holds it.
bool s_abStick[PAD_DIRS], s_abHat[PAD_DIRS];
// The symbol each direction and button pressed, so its release lets go of the same key
// even when a game started or ended in between.
int s_anDirSym[PAD_DIRS];
int s_anButtonSym[32];

// Key events made from one pad event; they come out ahead of the source's next event.
SDL_Event s_aPending[2 * PAD_DIRS];
int s_nPending = 0, s_nPendingPos = 0;

void QueueKey(int sym, bool bDown) {
    if (sym <= 0 || s_nPending >= (int)(sizeof s_aPending / sizeof s_aPending[0])) return;
    s_aPending[s_nPending++] = KeyEventOf(sym, bDown);
}

int DirSym(int dir) {
    if (s_bPadInGame) {
        switch (dir) {
        case PAD_LEFT: return s_padKeys.left;
        case PAD_RIGHT: return s_padKeys.right;
        case PAD_UP: return s_padKeys.action;
        default: return 0;   // nothing in a game is "down"
        }
    }
    static const int kMenuSyms[PAD_DIRS] = {SDLK_LEFT, SDLK_RIGHT, SDLK_UP, SDLK_DOWN};
    return kMenuSyms[dir];
}

int ButtonSym(int button) {
    if (button == VXPAD_START_BUTTON) return SDLK_ESCAPE;
    if (s_bPadInGame) return button == 0 ? s_padKeys.jump : button == 1 ? s_padKeys.shoot : 0;
    return button == 0 ? SDLK_RETURN : 0;
}

void UpdatePadDirs() {
    for (int d = 0; d < PAD_DIRS; ++d) {
        const bool bHeld = s_abStick[d] || s_abHat[d];
        if (bHeld == (s_anDirSym[d] != 0)) continue;
        if (bHeld) {
            s_anDirSym[d] = DirSym(d);
            if (!s_anDirSym[d]) continue;
            QueueKey(s_anDirSym[d], true);
        } else {
            QueueKey(s_anDirSym[d], false);
            s_anDirSym[d] = 0;
        }
    }
}

// True when the event was a pad event (now queued as keys, or nothing).
bool TranslatePadEvent(const SDL_Event& event) {
    switch (event.type) {
    case SDL_JOYAXISMOTION:
        if (event.jaxis.axis == 0) {
            s_abStick[PAD_LEFT] = event.jaxis.value < -kStickDeadZone;
            s_abStick[PAD_RIGHT] = event.jaxis.value > kStickDeadZone;
        } else if (event.jaxis.axis == 1) {
            s_abStick[PAD_UP] = event.jaxis.value < -kStickDeadZone;
            s_abStick[PAD_DOWN] = event.jaxis.value > kStickDeadZone;
        }
        UpdatePadDirs();
        return true;
    case SDL_JOYHATMOTION:
        if (event.jhat.hat != 0) return true;
        s_abHat[PAD_LEFT] = (event.jhat.value & SDL_HAT_LEFT) != 0;
        s_abHat[PAD_RIGHT] = (event.jhat.value & SDL_HAT_RIGHT) != 0;
        s_abHat[PAD_UP] = (event.jhat.value & SDL_HAT_UP) != 0;
        s_abHat[PAD_DOWN] = (event.jhat.value & SDL_HAT_DOWN) != 0;
        UpdatePadDirs();
        return true;
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP: {
        const int b = event.jbutton.button;
        if (b >= (int)(sizeof s_anButtonSym / sizeof s_anButtonSym[0])) return true;
        if (event.type == SDL_JOYBUTTONDOWN) {
            if (s_anButtonSym[b]) return true;
            s_anButtonSym[b] = ButtonSym(b);
            QueueKey(s_anButtonSym[b], true);
        } else {
            QueueKey(s_anButtonSym[b], false);
            s_anButtonSym[b] = 0;
        }
        return true;
    }
    case SDL_JOYBALLMOTION:
        return true;
    default:
        return false;
    }
}

// The next event from the pending pad keys or else from the source; pad events that
// make no key are passed over.
int NextEvent(SDL_Event& event) {
    for (;;) {
        if (s_nPendingPos < s_nPending) {
            event = s_aPending[s_nPendingPos++];
            if (s_nPendingPos == s_nPending) s_nPending = s_nPendingPos = 0;
            return 1;
        }
        if (!s_pfnSource(&event)) return 0;
        if (!TranslatePadEvent(event)) return 1;
    }
}

// Takes one event from the current source and shows it to the observer. The observer
// sees the Alt+Enter keys themselves, so a replay toggles where the recording did.
int TakeEvent(SDL_Event& event) {
    NoteQuitSignal();
    if (s_pfnSource != vxiQueueEventSource) TakeQuitFromWindow();
    if (!NextEvent(event)) return 0;
    TranslateEvent(event);
    if (s_pfnObserver) s_pfnObserver(event);
    TakeFullScreenToggle(event);
    return 1;
}

inline bool ValidCode(int code) { return code >= 0 && code < 256; }

}  // namespace

bool vxiInit(vxVisual* visual, int flags) {
    g_pVisInput = visual;
    g_iFlags = flags;
    mouse_b = 0;
    mouse_x = -1;
    mouse_y = -1;
    s_nMouseLatched = 0;
    return true;
}

void vxiDone() {
    if (s_pPad) SDL_JoystickClose(s_pPad);
    s_pPad = nullptr;
}

void vxiPoll() {
    vxiPollBegin();
    SDL_Event event;
    while (TakeEvent(event)) HandleEvent(event);
    vxiPollEnd();
}

void vxiPollBegin() {
    memcpy(g_iKeysLast, g_iKeys, sizeof g_iKeys);
    s_nMouseLatched = 0;
}

int vxiPollEvents(SDL_Event& event) {
    if (!TakeEvent(event)) return 0;
    HandleEvent(event);
    return 1;
}

void vxiPollEnd() {}

bool vxiKeyDown(int code) { return ValidCode(code) && g_iKeys[code] != 0; }

bool vxiKeyPressed(int code) {
    return ValidCode(code) && g_iKeys[code] != 0 && g_iKeysLast[code] == 0;
}

bool vxiAnyKeyDown() {
    for (int i = 0; i < 128; ++i)
        if (g_iKeys[i]) return true;
    return false;
}

void vxiClearBuffer() { memset(g_iKeys, 0, sizeof g_iKeys); }

void vxiWaitForKeyUp(char code) {
    const int index = (unsigned char)code;
    vxiPoll();
    // After a quit the key-up may never come: the window is going away.
    while (g_iKeys[index] && !vxiQuitRequested()) {
        vxTimeDelay(1);
        vxiPoll();
    }
}

SDLMod vxiGetModState() { return s_pfnModState(); }

int vxiMouseButtons() { return mouse_b | s_nMouseLatched; }

bool vxiMousePressedAt(int* x, int* y) {
    if (!s_nMouseLatched) return false;
    if (x) *x = s_nPressX;
    if (y) *y = s_nPressY;
    return true;
}

void vxiCatchQuitSignals() {
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    // SDL leaves a handler that is already there alone; left to the default, SIGHUP
    // would end the program on the spot, with nothing saved.
    const int anSignals[] = {SIGINT, SIGTERM, SIGHUP};
    for (int nSignal : anSignals) sigaction(nSignal, &action, nullptr);
}

bool vxiQuitRequested() {
    NoteQuitSignal();
    return s_bQuitRequested;
}

void vxiRequestQuit(const char* szWhy) {
    if (s_bQuitRequested) return;
    s_bQuitRequested = true;
    Log("Quit requested (%s): closing everything that runs\n", szWhy ? szWhy : "");
}

void vxiForgetQuit() {
    s_nQuitSignal = 0;
    s_bQuitRequested = false;
}

void vxiSetEventSource(vxiEventSourceFn source, vxiModStateFn modstate) {
    s_pfnSource = source ? source : vxiQueueEventSource;
    s_pfnModState = modstate ? modstate : DefaultModState;
}

void vxiSetEventObserver(vxiEventObserverFn observer) { s_pfnObserver = observer; }

int vxiQueueEventSource(SDL_Event* event) {
    const int n = SDL_PollEvent(event);
#ifdef __EMSCRIPTEN__
    if (n) WebKeyTo12(*event);  // the one place the browser's keys come in
#endif
    return n;
}

void vxiDropQueuedEvents() {
    SDL_PumpEvents();
    SDL_Event ignored;
#ifdef __EMSCRIPTEN__
    // Emscripten's SDL takes events by ranges of types: those below the quit, then above.
    while (SDL_PeepEvents(&ignored, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_QUIT - 1) > 0) {}
    while (SDL_PeepEvents(&ignored, 1, SDL_GETEVENT, SDL_QUIT + 1, SDL_LASTEVENT) > 0) {}
#else
    while (SDL_PeepEvents(&ignored, 1, SDL_GETEVENT, SDL_ALLEVENTS & ~SDL_QUITMASK) > 0) {}
#endif
}

void vxiOpenPad() {
    if (s_pPad) return;
    if (!SDL_WasInit(SDL_INIT_JOYSTICK) && SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) return;
    if (SDL_NumJoysticks() > 0) s_pPad = SDL_JoystickOpen(0);
    if (s_pPad) SDL_JoystickEventState(SDL_ENABLE);
}

void vxiSetPadGameKeys(const vxPadKeys& keys) { s_padKeys = keys; }

void vxiSetPadInGame(bool bInGame) { s_bPadInGame = bInGame; }

const char* GetKeyString(int sdlkey) {
    // Generated names live here for the whole run; callers never free them.
    static char s_aszChar[128][2];
    static char s_aszWorld[96][8];
    static char s_aszKeypad[10][8];
    static char s_aszF[15][4];
    static bool s_bReady = false;
    if (!s_bReady) {
        for (int i = 0; i < 128; ++i) {
            s_aszChar[i][0] = (char)i;
            s_aszChar[i][1] = 0;
        }
        for (int i = 0; i < 96; ++i) snprintf(s_aszWorld[i], sizeof s_aszWorld[i], "WORLD%d", i);
        for (int i = 0; i < 10; ++i) snprintf(s_aszKeypad[i], sizeof s_aszKeypad[i], "KEYPAD%d", i);
        for (int i = 0; i < 15; ++i) snprintf(s_aszF[i], sizeof s_aszF[i], "F%d", i + 1);
        s_bReady = true;
    }

    static const char* const kKeypadOps[] = {"KPPERIOD", "KPDIVIDE", "KPMULTIPLY", "KPMINUS",
                                             "KPPLUS", "KPENTER", "KPEQUALS"};
    static const char* const kCursorKeys[] = {"UP", "DOWN", "RIGHT", "LEFT", "INS",
                                              "HOME", "END", "PGUP", "PGDN"};
    static const char* const kModKeys[] = {"NUMLOCK", "CAPSLOCK", "SCROLLOCK", "RSHIFT", "LSHIFT",
                                           "RCTRL", "LCTRL", "RALT", "LALT", "RMETA",
                                           "LMETA", "LSUPER", "RSUPER", "MODE", "COMPOSE"};
    static const char* const kMiscKeys[] = {"HELP", "PRINT", "SYSREQ", "BREAK", "MENU",
                                            "POWER", "EURO"};

    switch (sdlkey) {
    case VXSYM_FOCUSLOST: return "FOCUSLOST";
    case 8: return "BACKSPACE";
    case 9: return "TAB";
    case 12: return "CLEAR";
    case 13: return "RETURN";
    case 19: return "PAUSE";
    case 27: return "ESCAPE";
    case 32: return "SPACE";
    case 33: return "EXCLAIM";
    case 34: return "QUOTEDBL";
    case 35: case 36: case 38: return s_aszChar[sdlkey];
    case 39: return "QUOTE";
    case 91: return "(";
    case 93: return ")";
    case 92: case 94: case 95: return s_aszChar[sdlkey];
    case 96: return "BACKQUOTE";
    case 127: return "DEL";
    default: break;
    }
    if (sdlkey >= 40 && sdlkey <= 64) return s_aszChar[sdlkey];
    if (sdlkey >= 97 && sdlkey <= 122) return s_aszChar[sdlkey - 32];
    if (sdlkey >= 160 && sdlkey <= 255) return s_aszWorld[sdlkey - 160];
    if (sdlkey >= 256 && sdlkey <= 265) return s_aszKeypad[sdlkey - 256];
    if (sdlkey >= 266 && sdlkey <= 272) return kKeypadOps[sdlkey - 266];
    if (sdlkey >= 273 && sdlkey <= 281) return kCursorKeys[sdlkey - 273];
    if (sdlkey >= 282 && sdlkey <= 296) return s_aszF[sdlkey - 282];
    if (sdlkey >= 300 && sdlkey <= 314) return kModKeys[sdlkey - 300];
    if (sdlkey >= 315 && sdlkey <= 321) return kMiscKeys[sdlkey - 315];
    return "UNKNOWN";
}
