// Key-state tables, mouse state, the event seam and key names.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "testutil.h"
#include "vxgraph.h"
#include "vxinput.h"
#include "vxtime.h"

namespace {

// Zeroing comes first because SDL_Event is a union, and a field not set here would otherwise hold
// whatever was on the stack. e.type and e.button.type overlay the same byte, so both stay in step.
// The casts to Uint16 mean a negative coordinate would wrap to a large one.
SDL_Event MouseButton(bool down, int button, int x, int y) {
    SDL_Event e;
    SDL_memset(&e, 0, sizeof e);
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.type = e.type;
    e.button.button = (Uint8)button;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = (Uint16)x;
    e.button.y = (Uint16)y;
    return e;
}

// Only the absolute position is filled in. The relative motion and the button state stay zero from
// the memset, so the event claims no held buttons even when a test has one down.
SDL_Event MouseMotion(int x, int y) {
    SDL_Event e;
    SDL_memset(&e, 0, sizeof e);
    e.type = SDL_MOUSEMOTION;
    e.motion.type = e.type;
    e.motion.x = (Uint16)x;
    e.motion.y = (Uint16)y;
    return e;
}

// sym is an int so that loops and codes outside SDL's own enum, such as VXSYM_FOCUSLOST, can be
// passed. The modifiers stay zero; KeyWithMods fills them in on top of this.
SDL_Event KeyEvent(int sym, bool down) {
    SDL_Event e;
    SDL_memset(&e, 0, sizeof e);
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.type = e.type;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = (SDLKey)sym;
    return e;
}

// Scans the whole table in ascending order, so a test can compare the result with an exact vector
// and catch a stray entry as well as a missing one.
std::vector<int> KeysDown() {
    std::vector<int> down;
    for (int i = 0; i < 256; ++i)
        if (g_iKeys[i]) down.push_back(i);
    return down;
}

// The key tables, mouse variables, event source and observer are all globals, so each test resets
// them before it starts and again when it ends.
class InputTest : public ::testing::Test {
protected:
    // Runs once for the suite: in SDL 1.2 the event queue comes with the video subsystem, so
    // pushing events needs video to be up first.
    static void SetUpTestSuite() { brektest::InitHeadlessVideo(); }
    void SetUp() override {
        // The order matters. The source and observer go first so that the poll below reads SDL's
        // queue and reports to nobody, and the queue is drained before that poll so that leftover
        // events cannot set keys again.
        vxiSetEventSource(nullptr, nullptr);
        vxiSetEventObserver(nullptr);
        brektest::DrainEvents();
        vxiClearBuffer();
        // vxiClearBuffer leaves the previous poll's copy as it was, so one poll on an empty queue
        // is needed to carry the cleared table over into it.
        vxiPoll();   // g_iKeysLast cleared as well
        // Puts the mouse back to position -1, -1 with no buttons, which MouseButtonsAndPosition
        // takes as its starting point.
        vxiInit(nullptr, 14);
    }
    // A scripted source or observer left installed would go on feeding the next user of the input
    // code from this file's globals.
    void TearDown() override {
        vxiSetEventSource(nullptr, nullptr);
        vxiSetEventObserver(nullptr);
        brektest::DrainEvents();
        vxiClearBuffer();
    }
};

// A key counts as pressed when it is down now and was not down in g_iKeysLast, the table as it
// stood at the previous poll. First poll: last 0, now set, so pressed. Second poll: both set, so
// down but not pressed.
TEST_F(InputTest, HeldKeyIsPressedOnlyOnTheFirstPoll) {
    brektest::PushKey(SDLK_a, true);
    vxiPoll();
    EXPECT_TRUE(vxiKeyDown(VXKEY_A));
    EXPECT_TRUE(vxiKeyPressed(VXKEY_A));
    EXPECT_EQ(g_iKeysLast[VXKEY_A], 0);

    // No event is queued here. The key stays down because its entry holds until a key-up arrives,
    // while the copy catches up and ends the press.
    vxiPoll();
    EXPECT_TRUE(vxiKeyDown(VXKEY_A));
    EXPECT_FALSE(vxiKeyPressed(VXKEY_A));
    EXPECT_NE(g_iKeysLast[VXKEY_A], 0);

    // Auto-repeat only adds key-downs; the key stays held, not pressed again.
    brektest::PushKey(SDLK_a, true);
    vxiPoll();
    EXPECT_FALSE(vxiKeyPressed(VXKEY_A));

    brektest::PushKey(SDLK_a, false);
    vxiPoll();
    EXPECT_FALSE(vxiKeyDown(VXKEY_A));
    EXPECT_FALSE(vxiKeyPressed(VXKEY_A));
}

// Both events are taken in the same poll and write the same entry, so the release wins and the
// table ends at zero. Mouse presses differ: they are latched, as
// MousePressesAreLatchedUntilTheNextPoll shows.
TEST_F(InputTest, PressAndReleaseBetweenPollsIsNeverSeen) {
    brektest::PushKey(SDLK_SPACE, true);
    brektest::PushKey(SDLK_SPACE, false);
    vxiPoll();
    EXPECT_FALSE(vxiKeyDown(VXKEY_SPACE));
    EXPECT_FALSE(vxiKeyPressed(VXKEY_SPACE));
}

// Every SDL key sets exactly its own code (or none) and releasing it clears it again.
TEST_F(InputTest, EverySdlKeyMapsToItsOwnCode) {
    // Maps an SDL key to its table code. A key left out, such as F2, is expected to set nothing,
    // and both Ctrl keys and both Alt keys lead to one code.
    std::map<int, int> expected = {
        {SDLK_ESCAPE, VXKEY_ESCAPE}, {SDLK_F1, VXKEY_F1},       {SDLK_F4, VXKEY_F4},
        {SDLK_F5, VXKEY_F5},         {SDLK_RETURN, VXKEY_ENTER}, {SDLK_SPACE, VXKEY_SPACE},
        {SDLK_UP, VXKEY_UP},         {SDLK_DOWN, VXKEY_DOWN},   {SDLK_LEFT, VXKEY_LEFT},
        {SDLK_RIGHT, VXKEY_RIGHT},   {SDLK_PAGEUP, VXKEY_PGUP}, {SDLK_PAGEDOWN, VXKEY_PGDN},
        {SDLK_HOME, VXKEY_HOME},     {SDLK_END, VXKEY_END},     {SDLK_RALT, VXKEY_ALT},
        {SDLK_LALT, VXKEY_ALT},      {SDLK_RCTRL, VXKEY_CTRL},  {SDLK_LCTRL, VXKEY_CTRL},
        {SDLK_BACKSPACE, VXKEY_BACKSPACE}, {VXSYM_FOCUSLOST, VXKEY_FOCUSLOST},
    };
    // The letters fill one unbroken run of codes and the digits another: a gives 39 and z gives
    // 64, 0 gives 82 and 9 gives 91. Code that computes a letter's or digit's code by offset
    // depends on this.
    for (int i = 0; i < 26; ++i) expected[SDLK_a + i] = 39 + i;
    for (int i = 0; i < 10; ++i) expected[SDLK_0 + i] = 82 + i;

    // The range takes in the focus key at 297 as well as the values between SDL's keys that name
    // nothing. Each round ends with a release and an empty table, so a key that stuck would fail
    // in its own round and not in a later one.
    for (int sym = 0; sym < 330; ++sym) {
        SCOPED_TRACE("SDL key " + std::to_string(sym));
        vxiSetEventSource(nullptr, nullptr);
        brektest::PushKey((SDLKey)sym, true);
        vxiPoll();
        auto it = expected.find(sym);
        if (it == expected.end())
            EXPECT_TRUE(KeysDown().empty());
        else
            EXPECT_EQ(KeysDown(), std::vector<int>{it->second});
        brektest::PushKey((SDLKey)sym, false);
        vxiPoll();
        EXPECT_TRUE(KeysDown().empty());
    }
}

// The shared entry keeps no count of the physical keys behind it. Pressing left and then right
// writes it twice, and a single release sets it back to zero.
TEST_F(InputTest, ReleasingEitherKeyOfAPairClearsTheSharedCode) {
    struct SCase {
        const char* name;
        SDLKey first, second;
        int code;
    } cases[] = {
        {"ctrl", SDLK_LCTRL, SDLK_RCTRL, VXKEY_CTRL},
        {"alt", SDLK_LALT, SDLK_RALT, VXKEY_ALT},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        brektest::PushKey(c.first, true);
        brektest::PushKey(c.second, true);
        vxiPoll();
        EXPECT_TRUE(vxiKeyDown(c.code));
        brektest::PushKey(c.second, false);
        vxiPoll();
        EXPECT_FALSE(vxiKeyDown(c.code)) << "the other key is still held, but the entry is shared";
        // The first key is let go as well, so that the next case starts from an empty table.
        brektest::PushKey(c.first, false);
        vxiPoll();
    }
}

// Between vxiPollBegin and vxiPollEnd the caller takes events one at a time: 1 means e holds an
// event, 0 that none is left. F2 has no table code, so it reaches the caller but leaves the table
// empty.
TEST_F(InputTest, PollEventsHandsOnKeysOutsideTheTable) {
    brektest::PushKey(SDLK_F2, true);
    vxiPollBegin();
    SDL_Event e;
    ASSERT_EQ(vxiPollEvents(e), 1);
    EXPECT_EQ(e.type, SDL_KEYDOWN);
    EXPECT_EQ(e.key.keysym.sym, SDLK_F2);
    EXPECT_TRUE(KeysDown().empty());
    EXPECT_EQ(vxiPollEvents(e), 0);
    vxiPollEnd();

    // Keys in the table are handled on the same path.
    brektest::PushKey(SDLK_z, true);
    vxiPollBegin();
    // A key with a table code is handed to the caller too, and the table is updated as the event
    // is taken: the press can be read before vxiPollEnd is called.
    ASSERT_EQ(vxiPollEvents(e), 1);
    EXPECT_TRUE(vxiKeyPressed(VXKEY_Z));
    vxiPollEnd();
}

TEST_F(InputTest, MouseButtonsAndPosition) {
    // A position of -1 means that no mouse event has arrived since vxiInit, so it cannot be
    // confused with the corner at 0, 0.
    EXPECT_EQ(mouse_x, -1);
    EXPECT_EQ(mouse_y, -1);
    EXPECT_EQ(mouse_b, 0);

    // The steps build on one another. In mouse_b the left button is 1 and the right is 2, so left
    // then right gives 3, and letting go of left leaves 2. The middle button has no bit, yet its
    // events still move the position, as motion does.
    struct SStep {
        SDL_Event event;
        int b, x, y;
    } steps[] = {
        {MouseButton(true, SDL_BUTTON_LEFT, 100, 50), 1, 100, 50},
        {MouseButton(true, SDL_BUTTON_MIDDLE, 7, 8), 1, 7, 8},
        {MouseButton(true, SDL_BUTTON_RIGHT, 9, 10), 3, 9, 10},
        {MouseMotion(200, 150), 3, 200, 150},
        {MouseButton(false, SDL_BUTTON_LEFT, 1, 2), 2, 1, 2},
        {MouseButton(false, SDL_BUTTON_MIDDLE, 3, 4), 2, 3, 4},
        {MouseButton(false, SDL_BUTTON_RIGHT, 5, 6), 0, 5, 6},
    };
    int n = 0;
    for (SStep& s : steps) {
        SCOPED_TRACE("step " + std::to_string(n++));
        // One event for each poll, so every state in between can be checked and not just the last.
        SDL_PushEvent(&s.event);
        vxiPoll();
        EXPECT_EQ(mouse_b, s.b);
        EXPECT_EQ(mouse_x, s.x);
        EXPECT_EQ(mouse_y, s.y);
    }
    // Buttons must not show up in the key table, where a loop waiting for a key would take them
    // for one.
    EXPECT_TRUE(KeysDown().empty());

    // vxiInit forgets the mouse but not the keys.
    brektest::PushKey(SDLK_q, true);
    SDL_Event press = MouseButton(true, SDL_BUTTON_LEFT, 4, 4);
    SDL_PushEvent(&press);
    vxiPoll();
    EXPECT_TRUE(vxiInit(nullptr, 15));
    // The new flags replace the 14 set by the fixture; they are not merged with it.
    EXPECT_EQ(g_iFlags, 15);
    EXPECT_EQ(mouse_b, 0);
    EXPECT_EQ(mouse_x, -1);
    EXPECT_EQ(mouse_y, -1);
    EXPECT_TRUE(vxiKeyDown(VXKEY_Q));
}

// A click that begins and ends between two polls is not lost: the frame after it sees
// the button, and where it went down; the frame after that does not.
TEST_F(InputTest, MousePressesAreLatchedUntilTheNextPoll) {
    struct SCase {
        const char* szWhat;
        std::vector<SDL_Event> events;
        int nButtons, nPressX, nPressY;   // after the first poll; -1: no press latched
    };
    // nButtons joins the buttons held with those latched since the last poll. The click gives 1 at
    // 30, 40, where it went down, not 31, 41, where it came up. With right at 1, 2 and then left
    // at 3, 4 the buttons make 3, but the position stays that of the first press.
    const std::vector<SCase> aCases = {
        {"click", {MouseButton(true, SDL_BUTTON_LEFT, 30, 40), MouseButton(false, SDL_BUTTON_LEFT, 31, 41)}, 1, 30, 40},
        {"right click after a move",
         {MouseMotion(5, 5), MouseButton(true, SDL_BUTTON_RIGHT, 6, 7), MouseButton(false, SDL_BUTTON_RIGHT, 8, 9)}, 2, 6, 7},
        {"both; the first press counts",
         {MouseButton(true, SDL_BUTTON_RIGHT, 1, 2), MouseButton(true, SDL_BUTTON_LEFT, 3, 4),
          MouseButton(false, SDL_BUTTON_LEFT, 3, 4), MouseButton(false, SDL_BUTTON_RIGHT, 3, 4)}, 3, 1, 2},
        {"middle button is no press", {MouseButton(true, SDL_BUTTON_MIDDLE, 1, 2), MouseButton(false, SDL_BUTTON_MIDDLE, 1, 2)}, 0, -1, -1},
        {"held, not pressed again", {}, 1, -1, -1},
    };
    for (const SCase& c : aCases) {
        SCOPED_TRACE(c.szWhat);
        // Clears the held left button that a case may leave behind; without it the next case would
        // count that button too.
        vxiInit(nullptr, 15);
        // An empty list stands for a button already held: the press goes through a poll of its own
        // first, so the measured poll finds the button down but no new press, giving 1 and no
        // position.
        if (c.events.empty()) {
            SDL_Event e = MouseButton(true, SDL_BUTTON_LEFT, 1, 1);
            SDL_PushEvent(&e);
            vxiPoll();
        }
        // Taken by value because the cases are const and SDL_PushEvent wants a pointer it may
        // write through.
        for (SDL_Event e : c.events) SDL_PushEvent(&e);
        vxiPoll();
        EXPECT_EQ(vxiMouseButtons(), c.nButtons);
        // Both start at -1, the table's value for no press, so a call that reports none must not
        // leave any other position in them.
        int x = -1, y = -1;
        EXPECT_EQ(vxiMousePressedAt(&x, &y), c.nPressX >= 0);
        EXPECT_EQ(x, c.nPressX);
        EXPECT_EQ(y, c.nPressY);
        if (!c.events.empty()) {
            EXPECT_EQ(mouse_b, 0) << "the button state itself is that of the last event";
        }
        // No events arrive in this poll, so only buttons really held can remain: none after a
        // click, and still 1 in the held case.
        vxiPoll();
        EXPECT_EQ(vxiMouseButtons(), mouse_b) << "the latch lasts one poll";
        EXPECT_FALSE(vxiMousePressedAt(nullptr, nullptr));
    }
}

// Separates the two tables: vxiAnyKeyDown and vxiKeyDown look at the current one, which
// vxiClearBuffer empties, while the previous poll's copy keeps its entry until the next poll.
TEST_F(InputTest, AnyKeyDownAndClearBuffer) {
    EXPECT_FALSE(vxiAnyKeyDown());
    brektest::PushKey(SDLK_BACKSPACE, true);
    vxiPoll();
    EXPECT_TRUE(vxiAnyKeyDown());
    vxiPoll();   // now held at the start of the poll too

    vxiClearBuffer();
    EXPECT_FALSE(vxiAnyKeyDown());
    EXPECT_FALSE(vxiKeyDown(VXKEY_BACKSPACE));
    EXPECT_NE(g_iKeysLast[VXKEY_BACKSPACE], 0) << "the previous poll's copy is left alone";
}

// --- the seam: a scripted source, the observer and the modifier state ---

std::vector<SDL_Event> g_script;
// Where ScriptSource reads next. It is not rewound at the end, so a test can append to g_script
// after a poll and have only the new events delivered. A test that assigns a new script must set
// this to 0 itself.
size_t g_nScriptPos = 0;
int g_nSourceCalls = 0;
// Keeps the contract of SDL_PollEvent: 1 with an event stored, 0 when there is nothing more. A
// poll therefore drains the whole script in one go.
int ScriptSource(SDL_Event* e) {
    ++g_nSourceCalls;
    if (g_nScriptPos >= g_script.size()) return 0;
    *e = g_script[g_nScriptPos++];
    return 1;
}
// A fixed combination that an idle keyboard would not report, so a match shows that the callback
// was asked and not SDL. It has no Alt bit, which the Alt+Enter test relies on.
SDLMod ScriptMods() { return (SDLMod)(KMOD_LSHIFT | KMOD_RCTRL); }

std::vector<SDL_Event> g_observed;
// Keeps a copy, so the events can be examined once the poll is over. The list grows across polls
// until a test clears it.
void Observer(const SDL_Event& e) { g_observed.push_back(e); }

// state is a set of bits saying which kinds of focus changed, so one event can report the mouse
// and the keyboard together.
SDL_Event FocusEvent(bool gain, Uint8 state) {
    SDL_Event e;
    SDL_memset(&e, 0, sizeof e);
    e.type = SDL_ACTIVEEVENT;
    e.active.gain = gain;
    e.active.state = state;
    return e;
}

// A recorder sees the focus as a key, so replaying the keys replays the focus.
TEST_F(InputTest, FocusArrivesAsAKeyTheObserverSees) {
    // Losing the mouse comes first and must stay as it is; only losing the input focus turns into
    // a key-down. The first event therefore proves that the state bits are looked at, not just the
    // event type.
    g_script = {FocusEvent(false, SDL_APPMOUSEFOCUS), FocusEvent(false, SDL_APPINPUTFOCUS)};
    g_nScriptPos = 0;
    g_observed.clear();
    vxiSetEventSource(ScriptSource, ScriptMods);
    vxiSetEventObserver(Observer);
    vxiPoll();
    EXPECT_TRUE(vxiKeyPressed(VXKEY_FOCUSLOST));
    EXPECT_FALSE(vxiAnyKeyDown()) << "a lost focus is no key press for 'press any key'";
    ASSERT_EQ(g_observed.size(), 2u);
    EXPECT_EQ(g_observed[0].type, SDL_ACTIVEEVENT) << "the mouse leaving stays a window event";
    EXPECT_EQ(g_observed[1].type, SDL_KEYDOWN);
    EXPECT_EQ(g_observed[1].key.keysym.sym, VXSYM_FOCUSLOST);
    EXPECT_STREQ(GetKeyString(VXSYM_FOCUSLOST), "FOCUSLOST");

    // The script was used up, so the next poll reads just this event. Both bits are set, yet one
    // key-up comes out and the observer's count rises from 2 to 3.
    g_script.push_back(FocusEvent(true, SDL_APPINPUTFOCUS | SDL_APPMOUSEFOCUS));
    vxiPoll();
    EXPECT_FALSE(vxiKeyDown(VXKEY_FOCUSLOST));
    ASSERT_EQ(g_observed.size(), 3u);
    EXPECT_EQ(g_observed[2].type, SDL_KEYUP);
}

// SDL stores the modifiers in the key event at the moment of the key, so a scripted event has to
// carry its own.
SDL_Event KeyWithMods(int sym, bool down, int mods) {
    SDL_Event e = KeyEvent(sym, down);
    e.key.keysym.mod = (SDLMod)mods;
    return e;
}

// Alt+Enter: the window goes full screen and back, no loop sees the Enter (a menu would
// choose its row), the recorder sees every key, and a plain Enter is still Enter.
TEST_F(InputTest, AltEnterTogglesFullScreenAndIsNoEnter) {
    vxVisual* pWindow = vxgOpenVisual(nullptr, 320, 200, 16, false);
    ASSERT_NE(pWindow, nullptr);
    // Full-screen switching needs a window to act on, which the fixture's null visual does not
    // give.
    vxiInit(pWindow, 14);
    g_script = {KeyWithMods(SDLK_LALT, true, KMOD_LALT), KeyWithMods(SDLK_RETURN, true, KMOD_LALT)};
    g_nScriptPos = 0;
    g_observed.clear();
    vxiSetEventSource(ScriptSource, ScriptMods);
    vxiSetEventObserver(Observer);
    vxiPoll();
    // Checked twice, in the visual's own flag and on SDL's surface, since the two could disagree
    // if only one were updated.
    EXPECT_TRUE(pWindow->bFullscreen);
    EXPECT_TRUE(SDL_GetVideoSurface()->flags & SDL_FULLSCREEN);
    EXPECT_FALSE(vxiKeyDown(VXKEY_ENTER));
    EXPECT_TRUE(vxiKeyDown(VXKEY_ALT));

    // The release of that Enter is taken too, even with Alt let go first: the key
    // dialog acts on releases.
    g_script.push_back(KeyWithMods(SDLK_LALT, false, 0));
    g_script.push_back(KeyWithMods(SDLK_RETURN, false, 0));
    SDL_Event e;
    // Uses the event-by-event path because the key table would not show whether the Enter was
    // handed to the caller. Both presses and releases are counted.
    vxiPollBegin();
    int nEnterSeen = 0;
    while (vxiPollEvents(e))
        if ((e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) && e.key.keysym.sym == SDLK_RETURN) ++nEnterSeen;
    vxiPollEnd();
    EXPECT_EQ(nEnterSeen, 0);
    // Alt down, Enter down, Alt up, Enter up: the observer gets all four, including the two that
    // the loop above was not given.
    ASSERT_EQ(g_observed.size(), 4u);
    EXPECT_EQ(g_observed[1].key.keysym.sym, SDLK_RETURN);

    // No Alt key is down in the table here and ScriptMods reports none, so the toggle can come
    // only from the modifiers in the event. Right Alt works like left Alt.
    g_script.push_back(KeyWithMods(SDLK_RETURN, true, KMOD_RALT));
    vxiPoll();
    EXPECT_FALSE(pWindow->bFullscreen) << "a second Alt+Enter goes back to the window";
    EXPECT_FALSE(SDL_GetVideoSurface()->flags & SDL_FULLSCREEN);
    // The release belonging to the second Alt+Enter goes through first, so the plain Enter that
    // follows must count as a fresh press.
    g_script.push_back(KeyWithMods(SDLK_RETURN, false, 0));
    g_script.push_back(KeyWithMods(SDLK_RETURN, true, 0));
    vxiPoll();
    EXPECT_TRUE(vxiKeyPressed(VXKEY_ENTER));
    EXPECT_FALSE(pWindow->bFullscreen);
    // Input lets go of the window before it is closed and deleted, so no later poll can reach it
    // through a dangling pointer.
    vxiInit(nullptr, 14);
    vxgCloseVisual(pWindow);
    delete pWindow;
}

using brektest::PadAxis;
using brektest::PadButton;
using brektest::PadHat;

// Key events seen by the observer, "+sym" for a press and "-sym" for a release.
std::string ObservedKeys() {
    // Gives text such as "+97 -97" for A pressed and released, in the order of arrival. Events
    // other than keys are skipped, so the expected strings list just the keys made from the pad.
    std::string s;
    for (const SDL_Event& e : g_observed) {
        if (e.type != SDL_KEYDOWN && e.type != SDL_KEYUP) continue;
        if (!s.empty()) s += ' ';
        s += (e.type == SDL_KEYDOWN ? "+" : "-") + std::to_string(e.key.keysym.sym);
    }
    return s;
}

// Pushed through SDL's own queue: the pad arrives as the bound keys in a game and as
// arrows, Enter and Escape elsewhere; the stick and the d-pad share a direction, and a
// release lets go of the key its press made even across a change of loop.
TEST_F(InputTest, GamepadArrivesAsKeys) {
    // As the steps show, the order is left, right, up, button 0, button 1. Down has no key in a
    // game, so pushing the stick or d-pad down there makes no event.
    vxiSetPadGameKeys(vxPadKeys{SDLK_a, SDLK_d, SDLK_w, SDLK_k, SDLK_l});
    const std::string a = std::to_string(SDLK_a), d = std::to_string(SDLK_d), w = std::to_string(SDLK_w);
    const std::string k = std::to_string(SDLK_k), l = std::to_string(SDLK_l);
    const std::string up = std::to_string(SDLK_UP), down = std::to_string(SDLK_DOWN);
    const std::string left = std::to_string(SDLK_LEFT), enter = std::to_string(SDLK_RETURN);
    const std::string esc = std::to_string(SDLK_ESCAPE);
    struct Step {
        bool bInGame;
        std::vector<SDL_Event> events;
        std::string sKeys;
    };
    // In the first steps the stick presses left, then the d-pad takes over before the stick falls
    // back to -2000, which counts as centred. Left is still held by one of them, so no key event
    // comes; centring the d-pad sends the release. Later the d-pad presses A in a game and is let
    // go outside one: the release is for A, not for the left arrow. Outside a game button 1 makes
    // no key.
    const Step steps[] = {
        {true, {PadAxis(0, -30000)}, "+" + a},
        {true, {PadHat(SDL_HAT_LEFT), PadAxis(0, -2000)}, ""},
        {true, {PadHat(SDL_HAT_CENTERED)}, "-" + a},
        {true, {PadAxis(0, 32767), PadAxis(0, 0)}, "+" + d + " -" + d},
        {true, {PadHat(SDL_HAT_UP), PadHat(SDL_HAT_DOWN)}, "+" + w + " -" + w},
        {true, {PadHat(SDL_HAT_CENTERED), PadAxis(1, 30000), PadAxis(1, 0)}, ""},
        {true, {PadButton(0, true), PadButton(1, true), PadButton(0, false), PadButton(1, false)},
         "+" + k + " +" + l + " -" + k + " -" + l},
        {true, {PadButton(VXPAD_START_BUTTON, true), PadButton(VXPAD_START_BUTTON, false)}, "+" + esc + " -" + esc},
        {true, {PadHat(SDL_HAT_LEFT)}, "+" + a},
        {false, {PadHat(SDL_HAT_CENTERED)}, "-" + a},
        {false, {PadHat(SDL_HAT_LEFTUP)}, "+" + left + " +" + up},
        {false, {PadHat(SDL_HAT_CENTERED), PadAxis(1, 20000)}, "-" + left + " -" + up + " +" + down},
        {false, {PadAxis(1, 0), PadButton(0, true), PadButton(0, false), PadButton(1, true)},
         "-" + down + " +" + enter + " -" + enter},
        {false, {PadButton(VXPAD_START_BUTTON, true)}, "+" + esc},
    };
    vxiSetEventObserver(Observer);
    // The steps are not independent: a direction or button left held by one step is where the next
    // begins, so their order cannot be changed freely.
    for (size_t i = 0; i < sizeof steps / sizeof steps[0]; ++i) {
        const Step& st = steps[i];
        // Set before the events are polled, because the key for a press is chosen when the pad
        // event is taken.
        vxiSetPadInGame(st.bInGame);
        g_observed.clear();
        for (SDL_Event e : st.events) SDL_PushEvent(&e);
        vxiPoll();
        EXPECT_EQ(st.sKeys, ObservedKeys()) << "step " << i;
    }
    EXPECT_TRUE(vxiKeyDown(VXKEY_ESCAPE)) << "the keys the pad made are in the key table";
    // The last step left Start and button 1 down; letting both go leaves the pad with nothing held
    // when the test ends.
    SDL_Event e = PadButton(VXPAD_START_BUTTON, false);
    SDL_PushEvent(&e);
    e = PadButton(1, false);
    SDL_PushEvent(&e);
    vxiPoll();
    EXPECT_FALSE(vxiKeyDown(VXKEY_ESCAPE));
    vxiSetPadInGame(false);
}

TEST_F(InputTest, ScriptedSourceReplacesTheQueueAndFeedsTheObserver) {
    g_script = {KeyEvent(SDLK_LEFT, true), MouseMotion(12, 34), KeyEvent(SDLK_F2, true)};
    g_nScriptPos = 0;
    g_observed.clear();
    brektest::PushKey(SDLK_RIGHT, true);   // waits in SDL's queue, unseen

    // While a source is installed, polls take their keys from it and leave those in SDL's queue
    // alone, so Right is not yet down.
    vxiSetEventSource(ScriptSource, ScriptMods);
    vxiSetEventObserver(Observer);
    vxiPoll();
    EXPECT_TRUE(vxiKeyDown(VXKEY_LEFT));
    EXPECT_FALSE(vxiKeyDown(VXKEY_RIGHT));
    EXPECT_EQ(mouse_x, 12);
    EXPECT_EQ(mouse_y, 34);
    ASSERT_EQ(g_observed.size(), 3u) << "every event taken, known or not, is observed";
    EXPECT_EQ(g_observed[2].key.keysym.sym, SDLK_F2);
    EXPECT_EQ(vxiGetModState(), (SDLMod)(KMOD_LSHIFT | KMOD_RCTRL));

    // The event-by-event path observes too.
    g_script.push_back(KeyEvent(SDLK_LEFT, false));
    SDL_Event e;
    // The script goes on with the appended release, this time through vxiPollEvents; the observer
    // must be told of it exactly once, making 4.
    vxiPollBegin();
    ASSERT_EQ(vxiPollEvents(e), 1);
    vxiPollEnd();
    EXPECT_EQ(g_observed.size(), 4u);
    EXPECT_FALSE(vxiKeyDown(VXKEY_LEFT));

    // Back on SDL's queue, without an observer.
    vxiSetEventObserver(nullptr);
    vxiSetEventSource(nullptr, nullptr);
    // The Right key pushed at the start is still in the queue, so it had been neither taken nor
    // thrown away. The observer is gone, and its count stays at 4.
    vxiPoll();
    EXPECT_TRUE(vxiKeyDown(VXKEY_RIGHT));
    EXPECT_EQ(g_observed.size(), 4u);
    // Without a callback the modifiers come from SDL again.
    EXPECT_EQ(vxiGetModState(), SDL_GetModState());
}

// Releases Enter at the source call after g_nHeldPolls empty ones: since a poll
// without events makes exactly one call, the key reads down for that many polls.
int g_nHeldPolls = 0;
// g_nScriptPos serves as a flag here: 0 while the release is due, 1 once it is sent. With one held
// poll, call 1 returns nothing and ends the first poll, call 2 delivers the key-up in the second,
// and call 3 ends that poll.
int ReleaserSource(SDL_Event* e) {
    ++g_nSourceCalls;
    if (g_nScriptPos > 0 || g_nSourceCalls <= g_nHeldPolls) return 0;
    g_nScriptPos = 1;
    *e = KeyEvent(SDLK_RETURN, false);
    return 1;
}

TEST_F(InputTest, WaitForKeyUpPollsUntilReleasedAndSleepsBetweenPolls) {
    struct SCase {
        const char* name;
        bool startDown;
        int pollsHeld;
        unsigned expectedMs;    // virtual time slept, 1 ms before each further poll
    } cases[] = {
        {"already up", false, 0, 0},
        {"released by the first poll", true, 0, 0},
        {"held for one poll", true, 1, 1},
        {"held for five polls", true, 5, 5},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        vxiClearBuffer();
        // The entry is written directly, so that no key-down event has to be polled and the count
        // of source calls starts at zero.
        g_iKeys[VXKEY_ENTER] = c.startDown ? 1 : 0;
        // A key that is already up needs no release, so the flag is set beforehand and the source
        // stays silent.
        g_nScriptPos = c.startDown ? 0 : 1;
        g_nSourceCalls = 0;
        g_nHeldPolls = c.pollsHeld;
        // The clock starts at 1000, and the difference is the time slept. Held for five polls, the
        // sixth poll brings the release, and the five sleeps in between make 1005.
        vxTimeUseVirtualClock(1000);
        vxiSetEventSource(ReleaserSource, nullptr);
        vxiWaitForKeyUp(VXKEY_ENTER);
        EXPECT_FALSE(vxiKeyDown(VXKEY_ENTER));
        EXPECT_EQ(vxTimeGetTicks() - 1000, c.expectedMs);
        EXPECT_GE(g_nSourceCalls, 1) << "always polls at least once";
        vxTimeSetClock(nullptr, nullptr);
    }
}

// ---- Quit requests ----------------------------------------------------------------------

int EmptySource(SDL_Event*) { return 0; }

// Every way a quit comes in ends in the one latch, which outlasts polls, cleared keys and
// the editors' input switch; a source other than SDL's queue does not hide the close
// button, and takes nothing else from that queue.
TEST_F(InputTest, EveryQuitRequestLatchesUntilForgotten) {
    // The handlers must be in place before raise is called: the default action of these signals
    // would end the test program.
    vxiCatchQuitSignals();
    struct SCase {
        const char* szName;
        bool bScriptedSource;
        int nSignal;    // 0: the window's close button
    } const cases[] = {
        {"window closed", false, 0},
        {"window closed, scripted source", true, 0},
        {"SIGINT", false, SIGINT},
        {"SIGTERM", false, SIGTERM},
        {"SIGHUP, scripted source", true, SIGHUP},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.szName);
        if (c.bScriptedSource) vxiSetEventSource(EmptySource, nullptr);
        // An ordinary key must not count as a quit. It also serves the check further down: the
        // first poll takes it from SDL's queue, but with a scripted source it stays there.
        brektest::PushKey(SDLK_a, true);
        vxiPoll();
        EXPECT_FALSE(vxiQuitRequested());

        if (c.nSignal)
            raise(c.nSignal);
        else
            brektest::PushQuit();
        vxiPoll();
        EXPECT_TRUE(vxiQuitRequested());
        // Three things that reset other input state, one after the other; none of them may drop
        // the request.
        vxiClearBuffer();
        vxiInit(nullptr, 15);
        vxiPoll();
        EXPECT_TRUE(vxiQuitRequested()) << "a quit request stays";
        SDL_Event e;
        // SDL_PEEKEVENT looks without removing, so the result is the number of key-downs still
        // waiting: 1 with a scripted source, otherwise 0.
        EXPECT_EQ(SDL_PeepEvents(&e, 1, SDL_PEEKEVENT, SDL_KEYDOWNMASK), c.bScriptedSource ? 1 : 0)
            << "a key waiting in SDL's queue is the scripted source's business";

        // Since the latch outlasts vxiInit, it has to be dropped here, or the next case would
        // begin with a quit already requested.
        vxiForgetQuit();
        EXPECT_FALSE(vxiQuitRequested());
        vxiSetEventSource(nullptr, nullptr);
        brektest::DrainEvents();
    }
}

// A key still held when the window goes away may never be released.
TEST_F(InputTest, WaitForKeyUpGivesUpAtAQuit) {
    brektest::PushKey(SDLK_ESCAPE, true);
    vxiPoll();
    // Queued but not polled yet, so the wait has to find it in a poll of its own. No release is
    // ever queued: a wait that looked only at the key would not return.
    brektest::PushQuit();
    vxTimeUseVirtualClock(1000);
    vxiWaitForKeyUp(VXKEY_ESCAPE);
    EXPECT_TRUE(vxiKeyDown(VXKEY_ESCAPE));
    // No virtual time has passed, so the wait ended at its first poll without sleeping.
    EXPECT_EQ(vxTimeGetTicks(), 1000u);
    vxTimeSetClock(nullptr, nullptr);
    // The fixture's set-up polls and calls vxiInit, neither of which clears the latch, so it would
    // carry over into later tests.
    vxiForgetQuit();
}

// The names follow the SDL 1.2 values in blocks with an offset: 200 is WORLD40 because 200 - 160 =
// 40, and 265 is KEYPAD9 because 265 - 256 = 9. Different keys may share a name, as 40 and 91 both
// give "(", so a name cannot be turned back into a key. Negative and very large values must give
// UNKNOWN and not read outside a table.
TEST(KeyNames, TableOfSdlKeyValues) {
    struct SCase {
        int key;
        const char* name;
    } cases[] = {
        {8, "BACKSPACE"}, {9, "TAB"}, {12, "CLEAR"}, {13, "RETURN"}, {19, "PAUSE"},
        {27, "ESCAPE"}, {32, "SPACE"}, {33, "EXCLAIM"}, {34, "QUOTEDBL"}, {35, "#"},
        {36, "$"}, {37, "UNKNOWN"}, {38, "&"}, {39, "QUOTE"}, {40, "("}, {41, ")"},
        {44, ","}, {48, "0"}, {57, "9"}, {58, ":"}, {63, "?"}, {64, "@"}, {65, "UNKNOWN"},
        {90, "UNKNOWN"}, {91, "("}, {92, "\\"}, {93, ")"}, {94, "^"}, {95, "_"},
        {96, "BACKQUOTE"}, {97, "A"}, {122, "Z"}, {123, "UNKNOWN"}, {127, "DEL"},
        {128, "UNKNOWN"}, {159, "UNKNOWN"}, {160, "WORLD0"}, {200, "WORLD40"},
        {255, "WORLD95"}, {256, "KEYPAD0"}, {265, "KEYPAD9"}, {266, "KPPERIOD"},
        {267, "KPDIVIDE"}, {268, "KPMULTIPLY"}, {269, "KPMINUS"}, {270, "KPPLUS"},
        {271, "KPENTER"}, {272, "KPEQUALS"}, {273, "UP"}, {274, "DOWN"}, {275, "RIGHT"},
        {276, "LEFT"}, {277, "INS"}, {278, "HOME"}, {279, "END"}, {280, "PGUP"},
        {281, "PGDN"}, {282, "F1"}, {291, "F10"}, {296, "F15"}, {297, "FOCUSLOST"},
        {299, "UNKNOWN"}, {300, "NUMLOCK"}, {301, "CAPSLOCK"}, {302, "SCROLLOCK"},
        {303, "RSHIFT"}, {304, "LSHIFT"}, {305, "RCTRL"}, {306, "LCTRL"}, {307, "RALT"},
        {308, "LALT"}, {309, "RMETA"}, {310, "LMETA"}, {311, "LSUPER"}, {312, "RSUPER"},
        {313, "MODE"}, {314, "COMPOSE"}, {315, "HELP"}, {316, "PRINT"}, {317, "SYSREQ"},
        {318, "BREAK"}, {319, "MENU"}, {320, "POWER"}, {321, "EURO"}, {322, "UNKNOWN"},
        {0, "UNKNOWN"}, {-1, "UNKNOWN"}, {400, "UNKNOWN"}, {100000, "UNKNOWN"},
    };
    for (const SCase& c : cases) EXPECT_STREQ(GetKeyString(c.key), c.name) << "key " << c.key;
}

// Fetches two names before looking at either, so one shared buffer would fail. Equal pointers on
// repeated calls let callers keep a name without copying it, and the numbered WORLD names are held
// to the same rule.
TEST(KeyNames, NamesAreStableStaticStrings) {
    const char* a = GetKeyString(97);
    const char* b = GetKeyString(98);
    EXPECT_STREQ(a, "A");
    EXPECT_STREQ(b, "B");
    EXPECT_EQ(GetKeyString(97), a);
    EXPECT_EQ(GetKeyString(200), GetKeyString(200));
}

}  // namespace

