// Game-key bindings, their settings and the key-redefinition dialog.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <csignal>
#include <array>
#include <string>
#include <vector>

#include "dialoginput.h"
#include "graph.h"
#include "keys.h"
#include "settings.h"
#include "testutil.h"
#include "vxinput.h"
#include "vxtime.h"

namespace {

using brektest::ExpectedRow;
using brektest::KeyEvent;
using brektest::QuitEvent;
using brektest::RowAt;
using brektest::ScriptedInput;
using brektest::SInputPass;

// The bindings as the program starts, before any test touches them.
const std::array<int, NUM_GAMEKEYS> kStartKeys = {g_anKeys[0], g_anKeys[1], g_anKeys[2], g_anKeys[3],
                                                  g_anKeys[4]};

// What the dialog showed after each pass: the five action rows and the footer.
struct SFrame {
    std::string rows[NUM_GAMEKEYS];
    std::string footer;
};
// Filled by the sleep hook and emptied in SetUp, so g_frames[n] belongs to input pass n of the one
// dialog a test runs.
std::vector<SFrame> g_frames;

// Installed as the sleep hook, so it runs each time the dialog sleeps, after that pass has been
// drawn. The sleep length it is handed does not matter here.
void CaptureFrame(unsigned int) {
    SFrame f;
    // Action p sits at y = (p + 4) * 16, so the five rows run from 64 to 128, well above the
    // footer at 180.
    for (int p = 0; p < NUM_GAMEKEYS; p++) f.rows[p] = RowAt(pVisBack, (p + 4) * 16);
    f.footer = RowAt(pVisBack, 180);
    g_frames.push_back(f);
}

// Copies the bindings into an array so that one EXPECT_EQ compares all five and prints both sides
// on failure.
std::array<int, NUM_GAMEKEYS> CurrentKeys() {
    return {g_anKeys[0], g_anKeys[1], g_anKeys[2], g_anKeys[3], g_anKeys[4]};
}

// Puts all the keys into a single pass, in order, so the dialog must handle them one after another
// before it draws again. Keys that need a frame between them go into separate calls.
SInputPass Releases(std::vector<int> keys) {
    SInputPass p;
    for (int k : keys) p.events.push_back(KeyEvent(k, false));
    return p;
}

class KeysTest : public ::testing::Test {
protected:
    // The order matters. InitialiseGameKeySystem takes a binding from the settings when one is
    // stored and otherwise keeps the value already in g_anKeys, so both must be reset before it is
    // called.
    void SetUp() override {
        mkdir("data", 0755);
        brektest::WriteCodedFont();
        g_Settings.DeleteAllSettings();
        for (int i = 0; i < NUM_GAMEKEYS; i++) g_anKeys[i] = kStartKeys[i];
        InitialiseGameKeySystem();
        // With the clock starting at 0 and moved only by the dialog's own sleeps, the blink phase
        // of each frame is known in advance.
        vxTimeUseVirtualClock(0);
        g_frames.clear();
        vxTimeSetSleepHook(CaptureFrame);
        ASSERT_TRUE(GraphInit(false, 320, 200));
        vxiClearBuffer();
    }
    // The hook, the clock and the settings are global to the process, so they are put back here
    // rather than left to affect whatever runs next.
    void TearDown() override {
        vxTimeSetSleepHook(nullptr);
        vxTimeSetClock(nullptr, nullptr);
        GraphDone();
        g_Settings.DeleteAllSettings();
    }
    // As a member it is constructed before SetUp and destroyed after TearDown, so relative file
    // names stay inside it for the whole test.
    brektest::ScratchDir dir_;
};

// The row of action p as the dialog draws it.
std::string KeyRow(int p, const std::string& slot, const std::string& current, bool arrow) {
    static const char* const names[] = {"Action", "Left", "Right", "Jump", "Shoot"};
    const int len = (int)strlen(names[p]);
    // The dots start one blank column after the name and end where the slot begins. For "Left",
    // len is 4: they start at x = 104 and nine of them, 8 pixels each, reach 176.
    std::vector<std::pair<int, std::string>> t = {{64, names[p]}, {(len + 1 + 8) * 8, std::string(13 - len, '.')},
                                                  {240, "(" + current + ")"}};
    // An empty slot means the dialog has not come to this action yet and draws nothing there. The
    // off phase of the blink is different: it is passed as "( )" and keeps its brackets.
    if (!slot.empty()) t.push_back({176, slot});
    if (arrow) t.push_back({48, "=>"});
    return ExpectedRow(t);
}

TEST_F(KeysTest, DefaultsWithoutConfigurationReachTheFile) {
    const std::array<int, NUM_GAMEKEYS> want = {273, 276, 275, 305, 8};
    EXPECT_EQ(want, CurrentKeys());
    ASSERT_TRUE(g_Settings.Save("brekzapmor.cfg"));
    EXPECT_EQ("KeyAction=273\nKeyLeft=276\nKeyRight=275\nKeyJump=305\nKeyShoot=8\n",
              brektest::ReadFile("brekzapmor.cfg"));
}

TEST_F(KeysTest, ConfigurationValuesReplaceDefaults) {
    // SetUp has already stored all five defaults, which would win over the start values, so the
    // settings are emptied before the two under test are set.
    g_Settings.DeleteAllSettings();
    g_Settings.SetSetting("KeyLeft", "97");
    g_Settings.SetSetting("KeyJump", "space");    // not a number: no key at all
    for (int i = 0; i < NUM_GAMEKEYS; i++) g_anKeys[i] = kStartKeys[i];
    InitialiseGameKeySystem();
    const std::array<int, NUM_GAMEKEYS> want = {273, 97, 275, 0, 8};
    EXPECT_EQ(want, CurrentKeys());
    // Two settings went in and five are there: the three missing ones were added with their
    // defaults.
    EXPECT_EQ(5, g_Settings.Count());
    // Reading a value that is not a number gives key 0 but leaves the stored text alone until
    // StoreGameKeys writes over it.
    EXPECT_STREQ("space", g_Settings.FindSetting("KeyJump"));

    g_anKeys[GAMEKEY_SHOOT] = 32;
    StoreGameKeys();
    EXPECT_EQ(32, g_Settings.FindSettingInt("KeyShoot"));
    EXPECT_EQ(0, g_Settings.FindSettingInt("KeyJump"));
}

TEST_F(KeysTest, BindableKeys) {
    struct Case {
        int key;
        bool bindable;
    };
    // Most entries come in pairs on either side of a range's edge, such as 122 in and 123 out, or
    // 296 in and 297 out, so a bound that is off by one fails here.
    const Case cases[] = {
        {0, false},   {7, false},   {8, true},    {9, true},    {10, false},  {12, true},   {13, true},
        {14, false},  {19, true},   {20, false},  {27, false},  {31, false},  {32, true},   {36, true},
        {37, false},  {38, true},   {64, true},   {65, false},  {90, false},  {91, true},   {97, true},
        {122, true},  {123, false}, {126, false}, {127, true},  {128, false}, {159, false}, {160, true},
        {255, true},  {256, true},  {273, true},  {296, true},  {297, false}, {299, false}, {300, false},
        {301, false}, {302, false}, {303, true},  {316, true},  {317, false}, {318, false}, {319, true},
        {320, false}, {321, true},  {322, false}, {323, false}, {-1, false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.bindable, IsGameKey(c.key)) << c.key;
    // Setting up again does not grow the list.
    const size_t n = g_anValidGameKeys.size();
    InitialiseGameKeySystem();
    EXPECT_EQ(n, g_anValidGameKeys.size());
}

TEST_F(KeysTest, EscapeAfterThreeKeysChangesNothing) {
    g_Settings.SetSettingInt("KeyLeft", 276);
    // Were Escape ignored, the two keys after it and Return would accept new bindings.
    ScriptedInput in({Releases({'a', 'b', 'c', SDLK_ESCAPE, 'd', 'e', SDLK_RETURN})});
    RedefineKeys();
    EXPECT_EQ(kStartKeys, CurrentKeys());
    // No extra pass means the dialog returned on the scripted events alone and did not come back
    // for more input.
    EXPECT_EQ(0, in.ExtraPasses());
    EXPECT_EQ(276, g_Settings.FindSettingInt("KeyLeft"));
    EXPECT_EQ(273, g_Settings.FindSettingInt("KeyAction"));
}

TEST_F(KeysTest, QuitCancelsLikeEscape) {
    // Five keys fill every slot, so the Return after the quit event would accept them if the quit
    // did not end the dialog first.
    SInputPass p = Releases({'a', 'b', 'c', 'd', 'e'});
    p.events.push_back(QuitEvent());
    p.events.push_back(KeyEvent(SDLK_RETURN, false));
    ScriptedInput in({p});
    RedefineKeys();
    EXPECT_EQ(kStartKeys, CurrentKeys());
    EXPECT_EQ(0, in.ExtraPasses());
}

// A signal comes with no event at all; the dialog still ends at its next poll.
TEST_F(KeysTest, ASignalCancelsLikeEscape) {
    // The handler has to be in place before raise(), because the default action of SIGTERM would
    // end the test process.
    vxiCatchQuitSignals();
    ScriptedInput in({Releases({'a', 'b', 'c', 'd', 'e'}), Releases({SDLK_RETURN})});
    raise(SIGTERM);
    RedefineKeys();
    EXPECT_EQ(kStartKeys, CurrentKeys());
    // At most the first pass may be read. The Return that would accept the five keys is in the
    // second.
    EXPECT_LE(in.PassesTaken(), 1u);
    // The request is still set after the dialog has returned, so code further out can see it too.
    EXPECT_TRUE(vxiQuitRequested());
}

TEST_F(KeysTest, KeysOutsideTheListAreIgnored) {
    ScriptedInput in({Releases({SDLK_CAPSLOCK}), Releases({SDLK_NUMLOCK, SDLK_SCROLLOCK, SDLK_SYSREQ, SDLK_BREAK, SDLK_POWER, SDLK_UNDO}),
                      Releases({'q'}), Releases({SDLK_ESCAPE})});
    RedefineKeys();
    // Every pass is drawn once, including the one that carries Escape, hence four frames for four
    // passes.
    ASSERT_EQ(4u, g_frames.size());
    // Passes drawn at ticks 0 and 10: the blink is on.
    const std::string asked0 = KeyRow(0, "(_)", "UP", true);
    EXPECT_EQ(asked0, g_frames[0].rows[0]);
    EXPECT_EQ(asked0, g_frames[1].rows[0]);
    EXPECT_EQ(KeyRow(1, "", "LEFT", false), g_frames[1].rows[1]);
    // Q fills the first slot and the prompt moves to the next row within the same pass, so one
    // frame shows both changes.
    EXPECT_EQ(KeyRow(0, "(Q)", "UP", false), g_frames[2].rows[0]);
    EXPECT_EQ(KeyRow(1, "(_)", "LEFT", true), g_frames[2].rows[1]);
    EXPECT_EQ(kStartKeys, CurrentKeys());
}

TEST_F(KeysTest, FiveKeysThenReturnAccepts) {
    // The first pass gives four keys and F1 is the fifth. The third pass tries further keys that
    // must have no effect, and the Return in the fourth accepts.
    ScriptedInput in({Releases({SDLK_RETURN, 'x', 'x', SDLK_SPACE}), Releases({SDLK_F1}),
                      Releases({'z', SDLK_TAB, SDLK_CAPSLOCK}), Releases({SDLK_RETURN})});
    RedefineKeys();
    // Return counted as a key while fewer than five were given; the same key twice is fine.
    const std::array<int, NUM_GAMEKEYS> want = {SDLK_RETURN, 'x', 'x', SDLK_SPACE, SDLK_F1};
    EXPECT_EQ(want, CurrentKeys());
    // Accepting also writes the new bindings to the settings, not only to g_anKeys.
    EXPECT_EQ(SDLK_RETURN, g_Settings.FindSettingInt("KeyAction"));
    EXPECT_EQ(SDLK_F1, g_Settings.FindSettingInt("KeyShoot"));
    EXPECT_EQ(0, in.ExtraPasses());

    ASSERT_EQ(4u, g_frames.size());
    const std::string shortFooter = ExpectedRow({{48, "Escape cancels"}});
    const std::string longFooter = ExpectedRow({{48, "Enter accepts, escape cancels"}});
    EXPECT_EQ(shortFooter, g_frames[0].footer);
    // The slot holds the newly chosen key, while the right-hand column keeps the binding in force
    // until the choice is accepted.
    EXPECT_EQ(KeyRow(0, "(RETURN)", "UP", false), g_frames[0].rows[0]);
    EXPECT_EQ(KeyRow(2, "(X)", "RIGHT", false), g_frames[0].rows[2]);
    EXPECT_EQ(KeyRow(4, "(_)", "BACKSPACE", true), g_frames[0].rows[4]);
    // After the fifth key no row is asked for, and later keys change nothing.
    for (int f = 1; f <= 2; f++) {
        SCOPED_TRACE(f);
        EXPECT_EQ(longFooter, g_frames[f].footer);
        EXPECT_EQ(KeyRow(4, "(F1)", "BACKSPACE", false), g_frames[f].rows[4]);
        EXPECT_EQ(KeyRow(3, "(SPACE)", "RCTRL", false), g_frames[f].rows[3]);
    }
    // The last frame already shows the accepted bindings on the right.
    EXPECT_EQ(KeyRow(1, "(X)", "X", false), g_frames[3].rows[1]);
}

TEST_F(KeysTest, PromptBlinksFourHundredOnThreeHundredOff) {
    // Passes are drawn every 10 ms from tick 380: 380, 390 on; 400 ... 690 off; 700 on.
    std::vector<SInputPass> passes(33);
    // 33 empty passes and this one make 34 frames, from tick 380 to 380 + 33 * 10 = 710, so the
    // prompt is seen going off and coming back on.
    passes.push_back(Releases({SDLK_ESCAPE}));
    vxTimeUseVirtualClock(380);
    ScriptedInput in(passes);
    RedefineKeys();
    ASSERT_EQ(34u, g_frames.size());
    for (size_t f = 0; f < g_frames.size(); f++) {
        const unsigned tick = 380 + 10 * (unsigned)f;
        // The period is 700 ticks with the first 400 on: 390 is on, 400 to 690 are off, and 700
        // wraps to phase 0 and is on again.
        const bool on = tick % 700 < 400;
        // The arrow and the underscore share one phase, so both come from the same flag.
        EXPECT_EQ(KeyRow(0, on ? "(_)" : "( )", "UP", on), g_frames[f].rows[0]) << tick;
    }
}

}  // namespace
