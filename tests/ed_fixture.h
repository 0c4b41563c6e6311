// A small mission on disk for the editor tests, and a script that drives the editors'
// loops: every poll an editor makes takes the next step of the script, so a test says
// frame by frame what is pressed, clicked and checked.
#ifndef ED_FIXTURE_H
#define ED_FIXTURE_H

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "ed.h"
#include "ed_common.h"
#include "ed_lvled.h"
#include "ed_macros.h"
#include "game.h"
#include "game_fixture.h"
#include "graph.h"
#include "level.h"
#include "mission.h"
#include "testutil.h"
#include "thing.h"
#include "vxinput.h"
#include "vxtime.h"

namespace brektest {

// One poll's worth of input; `check` runs when the poll begins, that is after the frame
// before it has been drawn and everything earlier has been handled.
// With `until`, the step waits: polls go by without input until it holds.
// An optional step is only there for an editor that is still running when it comes:
// the script may end before it.
struct SEdStep {
    std::vector<SDL_Event> events;
    std::function<void()> check;
    std::function<bool()> until;
    bool bOptional = false;
};
typedef std::vector<SEdStep> EdScript;

inline SDL_Event KeyEvent(SDLKey key, bool bDown) {
    SDL_Event e;
    SDL_memset(&e, 0, sizeof e);
    e.type = bDown ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = bDown ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = key;
    return e;
}
inline SDL_Event MotionEvent(int x, int y) {
    SDL_Event e;
    SDL_memset(&e, 0, sizeof e);
    e.type = SDL_MOUSEMOTION;
    e.motion.x = (Uint16)x;
    e.motion.y = (Uint16)y;
    return e;
}
inline SDL_Event ButtonEvent(int nButton, bool bDown, int x, int y) {
    SDL_Event e;
    SDL_memset(&e, 0, sizeof e);
    e.type = bDown ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = (Uint8)nButton;
    e.button.state = bDown ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = (Uint16)x;
    e.button.y = (Uint16)y;
    return e;
}

// Step builders.
inline SEdStep Idle() { return SEdStep{}; }
inline SEdStep Check(std::function<void()> fn) { return SEdStep{{}, std::move(fn), nullptr}; }
inline SEdStep WaitUntil(std::function<bool()> fn) { return SEdStep{{}, nullptr, std::move(fn)}; }
inline SEdStep Down(SDLKey key) { return SEdStep{{KeyEvent(key, true)}, nullptr, nullptr}; }
inline SEdStep Up(SDLKey key) { return SEdStep{{KeyEvent(key, false)}, nullptr, nullptr}; }
inline SEdStep MoveTo(int x, int y) { return SEdStep{{MotionEvent(x, y)}, nullptr, nullptr}; }
inline SEdStep Press(int nButton, int x, int y) {
    return SEdStep{{ButtonEvent(nButton, true, x, y)}, nullptr, nullptr};
}
inline SEdStep Release(int nButton, int x, int y) {
    return SEdStep{{ButtonEvent(nButton, false, x, y)}, nullptr, nullptr};
}
inline SEdStep Escape() { return Down(SDLK_ESCAPE); }
inline SEdStep Optional(SEdStep step) {
    step.bOptional = true;
    return step;
}
// Escape, and Escape again should the editor ask about unsaved edits: they are dropped.
inline EdScript EscapeDiscarding() {
    return {Escape(), Optional(Up(SDLK_ESCAPE)), Optional(Down(SDLK_ESCAPE))};
}
inline SEdStep CloseWindow() {
    SDL_Event e;
    SDL_memset(&e, 0, sizeof e);
    e.type = SDL_QUIT;
    return SEdStep{{e}, nullptr, nullptr};
}
// A key seen down for one frame and up the next.
inline EdScript Tap(SDLKey key) { return {Down(key), Up(key)}; }
inline EdScript Click(int nButton, int x, int y) { return {Press(nButton, x, y), Release(nButton, x, y)}; }
// A key pressed with a modifier held: modifier down, key down, key up, modifier up.
inline EdScript Chord(SDLKey mod, SDLKey key) { return {Down(mod), Down(key), Up(key), Up(mod)}; }

inline EdScript Join(std::initializer_list<EdScript> parts) {
    EdScript out;
    for (const EdScript& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

enum { LMB = 1, RMB = 3 };

// Feeds a script to the input layer: each poll takes one step. Past the end it either
// sends nothing (a game loop goes on by itself) or presses Escape, so that a wrong
// script ends the editors instead of hanging the test.
class CEdInput {
public:
    void Install() {
        s_pActive = this;
        vxiSetEventSource(&CEdInput::Source, &CEdInput::ModState);
    }
    void Uninstall() {
        vxiSetEventSource(nullptr, nullptr);
        if (s_pActive == this) s_pActive = nullptr;
    }
    void Start(EdScript script, bool bEscapeWhenDone) {
        m_script = std::move(script);
        m_nStep = m_nEvent = 0;
        m_bAtPollStart = true;
        m_nPollsPastEnd = m_nIdleAfterEnd = m_nWaited = 0;
        m_eMods = KMOD_NONE;
        m_bEscapeWhenDone = bEscapeWhenDone;
    }
    bool Done() const { return m_nStep >= m_script.size(); }
    void ExpectFinished() const {
        size_t nNeeded = m_script.size();
        while (nNeeded > m_nStep && m_script[nNeeded - 1].bOptional) --nNeeded;
        EXPECT_GE(m_nStep, nNeeded) << "the editors ended before the script did";
        EXPECT_EQ(m_nPollsPastEnd, 0) << "the script ran out before the editors ended";
    }

private:
    static int Source(SDL_Event* e) {
        CEdInput* t = s_pActive;
        return t ? t->Next(e) : 0;
    }
    // Shift has no key code of its own: the editors ask the modifier state for it.
    static SDLMod ModState() { return s_pActive ? s_pActive->m_eMods : KMOD_NONE; }
    void NoteModifier(const SDL_Event& e) {
        if (e.type != SDL_KEYDOWN && e.type != SDL_KEYUP) return;
        const SDLKey k = e.key.keysym.sym;
        const int nMod = k == SDLK_LSHIFT ? KMOD_LSHIFT : k == SDLK_RSHIFT ? KMOD_RSHIFT : 0;
        m_eMods = (SDLMod)(e.type == SDL_KEYDOWN ? (m_eMods | nMod) : (m_eMods & ~nMod));
    }

    int Next(SDL_Event* e) {
        if (Done()) {
            if (!m_bEscapeWhenDone) {
                // A game loop goes on polling; one that never finishes (a menu left open
                // by a stray key, say) must fail the test, not hang it.
                if (++m_nIdleAfterEnd > 20000) {
                    fprintf(stderr, "still polling long after the script ended\n");
                    abort();
                }
                return 0;
            }
            if (!m_bAtPollStart) {
                m_bAtPollStart = true;
                return 0;
            }
            m_bAtPollStart = false;
            if (++m_nPollsPastEnd > 2000) {
                fprintf(stderr, "the editors never ended\n");
                abort();
            }
            *e = KeyEvent(SDLK_ESCAPE, true);
            return 1;
        }
        SEdStep& step = m_script[m_nStep];
        if (m_bAtPollStart && step.until && !step.until()) {
            if (++m_nWaited > 100000) {
                fprintf(stderr, "waited for ever\n");
                abort();
            }
            return 0;
        }
        if (m_bAtPollStart) {
            m_bAtPollStart = false;
            if (step.check) step.check();
        }
        if (m_nEvent < step.events.size()) {
            *e = step.events[m_nEvent++];
            NoteModifier(*e);
            return 1;
        }
        ++m_nStep;
        m_nEvent = 0;
        m_bAtPollStart = true;
        return 0;
    }

    EdScript m_script;
    size_t m_nStep = 0, m_nEvent = 0;
    bool m_bAtPollStart = true;
    bool m_bEscapeWhenDone = true;
    int m_nPollsPastEnd = 0;
    int m_nWaited = 0;
    int m_nIdleAfterEnd = 0;
    SDLMod m_eMods = KMOD_NONE;
    static CEdInput* s_pActive;
};

inline CEdInput* CEdInput::s_pActive = nullptr;

// Sets of the mission; 2, 3 and 4 are missing on purpose.
const int ED_SETS[] = {0, 1, 5};

class EditorTest : public ::testing::Test {
public:
    static void ResetEditorState() {
        g_iSpriteset = 0;
        g_iSprite = 0;
        g_nEditLevel = 0;
        levelview_x = levelview_y = 0;
        sprite0a = sprite0b = sprite1a = sprite1b = 0;
        bLevelFore = false;
        bShowBack = true;
        bflagleft = bflagright = bflagup = bflagdown = false;
        GameResetState();
    }
    // Block (x, y) of the level in slot 0.
    static SLevelBlock Slot0(int x, int y) { return level_get_block(0, x, y); }
    static SPixel At(int x, int y) { return ReadPixel(pVisMain, x, y); }
    // The text drawn at (x, y) in the editor font, as far as it goes (a glyph-coloured
    // pixel in the middle of each 8 x 8 box; '.' where there is none).
    static std::string TextAt(int x, int y, int nChars) {
        std::string out;
        for (int i = 0; i < nChars; ++i) {
            const SPixel p = At(x + i * 8 + 4, y + 4);
            out += p.kind == SPixel::GLYPH ? (char)p.a : '.';
        }
        return out;
    }

protected:
    ScratchDir m_dir;
    std::vector<std::string> m_asLevels = {"l0.lvl", "l1.lvl"};

    void SetUp() override {
        InitHeadlessVideo();
        if (!pVisMain) {
            ASSERT_TRUE(GraphInit(false, 640, 480));
        }
        mkdir("data", 0755);
        mkdir("data/editor", 0755);
        WriteFile("data/simplefont.tga", FontTga());
        for (int n : ED_SETS) {
            WriteFile("data/set" + std::to_string(n) + ".tga", SpriteSheetTga(n));
            WriteFile("data/set" + std::to_string(n) + ".dat", AttributeFile({}));
        }
        m_file0 = SLevelFile();
        for (int x = 0; x < LEVEL_WIDTH; ++x) m_file0.Bg(x, 50, 0, 7);   // a row to fill along
        m_file0.Fg(3, 4, 1, 9);
        m_file0.Save("l0.lvl");
        SLevelFile l1;
        l1.Bg(0, 0, 5, 1);
        l1.Save("l1.lvl");
        WriteMission();

        ResetEditorState();
        vxTimeUseVirtualClock(1000);
        m_input.Install();
        vxiClearBuffer();
        vxiPollBegin();
        vxiInit(pVisMain, 14);
    }

    void TearDown() override {
        m_input.Uninstall();
        vxTimeSetClock(nullptr, nullptr);
        vxiClearBuffer();
        vxiForgetQuit();
        DeleteMacros();
        delete pFont;
        pFont = nullptr;
        GameResetState();
        KillLevelSystem();
        g_pLevel = nullptr;
        if (g_pCurMission == m_pMission) SetCurrentMission(nullptr);
        delete m_pMission;
        m_pMission = nullptr;
    }

    void WriteMission() {
        std::string mis = "Editor mission\n~\n";
        for (const std::string& s : m_asLevels) mis += s + ",,a,b\n";
        mis += "~\n";
        for (int n : ED_SETS)
            mis += std::to_string(n) + ",set" + std::to_string(n) + ".tga,set" + std::to_string(n) + ".dat\n";
        mis += "~\n";
        WriteFile("data/ed.mis", mis);
        if (g_pCurMission == m_pMission) SetCurrentMission(nullptr);
        delete m_pMission;
        m_pMission = new CMission;
        ASSERT_EQ(0, m_pMission->Load("ed.mis"));
        m_pMission->LoadSprites();
        SetCurrentMission(m_pMission);
    }

    // Runs the editors from `mode` with the script; the script must end them itself.
    void RunEditors(switch_e mode, EdScript script) {
        m_input.Start(std::move(script), true);
        SwitchMode(mode);
        ED_Main();
        m_input.ExpectFinished();
    }

    static std::vector<unsigned char> FileBytes(const std::string& name) {
        const std::string s = ReadFile("data/" + name);
        return std::vector<unsigned char>(s.begin(), s.end());
    }
    static bool IsBlack(int x, int y, int w, int h) {
        for (int py = y; py < y + h; ++py)
            for (int px = x; px < x + w; ++px)
                if (At(px, py).kind != SPixel::BLACK) return false;
        return true;
    }
    // The sprite a 16 x 16 tile at (x, y) shows, checked at its centre; -1 when not a sprite.
    static std::pair<int, int> TileAt(int x, int y) {
        const SPixel p = At(x + 8, y + 8);
        if (p.kind != SPixel::SPRITE) return {-1, -1};
        return {p.a, p.b};
    }

    SLevelFile m_file0;
    CMission* m_pMission = nullptr;
    CEdInput m_input;
};

}  // namespace brektest

#endif
