// Music: the shipped tracks, the looping player, the player's switch and its setting,
// and which track a level or the menus ask for.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>
#include <dirent.h>
#include <string>
#include <vector>

#include "game.h"
#include "game_fixture.h"
#include "keys.h"
#include "mission.h"
#include "music.h"
#include "settings.h"
#include "sys_log.h"
#include "testutil.h"
#include "vxmusic.h"
#include "vxsound.h"

using namespace brektest;

namespace {

const std::string kMusicDir = std::string(BREK_SOURCE_DIR) + "/data/music";

// Returns the names ending in ".mod" in the directory's own order, which is unspecified. The size
// check leaves out a file called just ".mod" and keeps n.size() - 4 from wrapping round on shorter
// names. A folder that cannot be opened gives an empty list, which the caller asserts against.
std::vector<std::string> ShippedTracks() {
    std::vector<std::string> out;
    if (DIR* d = opendir(kMusicDir.c_str())) {
        while (dirent* e = readdir(d)) {
            const std::string n = e->d_name;
            if (n.size() > 4 && n.compare(n.size() - 4, 4, ".mod") == 0) out.push_back(n);
        }
        closedir(d);
    }
    return out;
}

class Music : public ::testing::Test {
protected:
    void SetUp() override {
        // The final 0 keeps a driver already named in the environment, so "dummy" is the fallback
        // and not an override.
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        InitLog();
        ASSERT_TRUE(vxSoundInit()) << "the dummy audio driver should open";
        vxMusicSetOn(true);
        m_sTrack = kMusicDir + "/menu.mod";
    }
    void TearDown() override {
        vxSoundDone();
        Mix_CloseAudio();
        vxSoundDisable();
        // The switch outlives the fixture, so it goes back to on for whichever test runs next.
        vxMusicSetOn(true);
    }
    ScratchDir m_dir;
    std::string m_sTrack;
};

TEST_F(Music, EveryShippedTrackIsASmallModuleTheMixerLoops) {
    const std::vector<std::string> tracks = ShippedTracks();
    ASSERT_FALSE(tracks.empty());
    for (const std::string& t : tracks) {
        SCOPED_TRACE(t);
        const std::string path = kMusicDir + "/" + t;
        EXPECT_LE(ReadFile(path).size(), 300u * 1024);
        Mix_Music* m = Mix_LoadMUS(path.c_str());
        ASSERT_NE(nullptr, m) << Mix_GetError();
        EXPECT_EQ(MUS_MOD, Mix_GetMusicType(m));
        Mix_FreeMusic(m);
    }
    for (const char* t : {"menu.mod", "training.mod"}) EXPECT_TRUE(FileExists(kMusicDir + "/" + t)) << t;
}

// The wish survives the switch and bad files; only a loaded track sounds.
TEST_F(Music, TheSwitchStopsAndResumesTheTrackAskedFor) {
    vxMusicPlay(m_sTrack.c_str());
    EXPECT_TRUE(vxMusicPlaying());
    vxMusicSetOn(false);
    EXPECT_FALSE(vxMusicPlaying());
    // Asked for again while off. The switch-on below comes with no further vxMusicPlay, so the
    // track can resume only if this request was kept.
    vxMusicPlay(m_sTrack.c_str());
    EXPECT_FALSE(vxMusicPlaying()) << "asked for while off: only remembered";
    vxMusicSetOn(true);
    EXPECT_TRUE(vxMusicPlaying());
    vxMusicPlay("");
    EXPECT_FALSE(vxMusicPlaying()) << "a level without a track is silent";
    WriteFile("bad.mod", "not music at all\n");
    vxMusicPlay("bad.mod");
    EXPECT_FALSE(vxMusicPlaying());
    vxMusicPlay(m_sTrack.c_str());
    EXPECT_TRUE(vxMusicPlaying());
}

TEST_F(Music, WithoutADeviceNothingPlaysAndNothingFails) {
    // TearDown makes the same three calls again, so each of them has to tolerate a mixer that is
    // already closed.
    vxSoundDone();
    Mix_CloseAudio();
    vxSoundDisable();
    vxMusicPlay(m_sTrack.c_str());
    EXPECT_FALSE(vxMusicPlaying());
    // SetUp left the switch on, so the pair goes off and on again; the second call switches on
    // with a track asked for and no device open.
    MusicToggle();
    MusicToggle();
    EXPECT_FALSE(vxMusicPlaying());
}

TEST(MusicSetting, TheChoiceIsKeptInTheConfigurationAndReadBack) {
    ScratchDir dir;
    // bOnAtStart is true when the file has no Music entry, whether it is empty or holds other
    // keys.
    struct SCase {
        const char* cfg;
        bool bOnAtStart;
    } cases[] = {{"", true}, {"Music=1\n", true}, {"Music=0\n", false}, {"KeyLeft=97\n", true}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.cfg);
        WriteFile("brekzapmor.cfg", c.cfg);
        ASSERT_TRUE(g_Settings.Load("brekzapmor.cfg"));
        MusicInit();
        EXPECT_EQ(c.bOnAtStart, vxMusicOn());
        MusicToggle();
        EXPECT_EQ(!c.bOnAtStart, vxMusicOn());
        // Save writes g_Settings, so MusicToggle must have stored the choice there besides
        // flipping the switch. For "Music=0" the run starts off, is toggled on and saved, and
        // after the reload MusicInit must find on.
        ASSERT_TRUE(g_Settings.Save("brekzapmor.cfg"));
        ASSERT_TRUE(g_Settings.Load("brekzapmor.cfg"));
        MusicInit();
        EXPECT_EQ(!c.bOnAtStart, vxMusicOn()) << "the next run starts as the player left it";
    }
    g_Settings.DeleteAllSettings();
    vxMusicSetOn(true);
}

TEST(MusicKey, TogglesOnAPressUnlessAGameKeyIsOnIt) {
    // Five entries are copied by hand. With a sixth game key the missing entry would be 0 here,
    // and the loop at the end would restore that key as 0.
    const int anSaved[NUM_GAMEKEYS] = {g_anKeys[0], g_anKeys[1], g_anKeys[2], g_anKeys[3], g_anKeys[4]};
    // The arguments are "down now" and "down before": a press is the change from up to down.
    EXPECT_TRUE(MusicKeyPressed(true, false));
    EXPECT_FALSE(MusicKeyPressed(true, true)) << "held, not pressed again";
    EXPECT_FALSE(MusicKeyPressed(false, true));
    g_anKeys[GAMEKEY_JUMP] = SDLK_m;
    EXPECT_FALSE(MusicKeyPressed(true, false)) << "M jumps for this player";
    for (int k = 0; k < NUM_GAMEKEYS; ++k) g_anKeys[k] = anSaved[k];
}

TEST(MusicTrackFile, OnlyPlainNamesBecomeFilesUnderDataMusic) {
    struct SCase {
        const char* track;
        const char* file;
    } cases[] = {
        {"city", "data/music/city.mod"}, {"cold_2", "data/music/cold_2.mod"},
        {nullptr, ""}, {"", ""}, {"../../etc/passwd", ""}, {"City", ""}, {"a b", ""},
        {"city\r", ""},  // a mission file written on another system
    };
    // A refused name gives "" and not null, so the result can be compared as a string even for a
    // null track.
    for (const SCase& c : cases) {
        char sz[128];
        EXPECT_STREQ(c.file, MusicTrackFile(c.track, sz, sizeof sz)) << (c.track ? c.track : "(null)");
    }
    // "data/music/city.mod" has 19 characters and needs 20 bytes with its terminator; 12 cannot
    // hold it.
    char szSmall[12];
    EXPECT_STREQ("", MusicTrackFile("city", szSmall, sizeof szSmall)) << "a cut name is no name";
}

// A level asks for the track its mission line names, and one without a name for silence.
TEST_F(GameTest, EachLevelPlaysTheTrackItsMissionLineNames) {
    ASSERT_TRUE(vxSoundInit());
    vxMusicSetOn(true);
    mkdir("data/music", 0755);
    WriteFile("data/music/tune.mod", ReadFile(kMusicDir + "/menu.mod"));
    // The fifth field of a level line is its track: "tune" for level 0, absent for level 1, where
    // GetTrack gives null and not an empty string.
    std::string mis = "Test mission\nFor the game tests\n~\nl0.lvl,,a,b,tune\nl1.lvl,,a,b\n~\n";
    for (int n : m_anSets)
        mis += std::to_string(n) + ",set" + std::to_string(n) + ".tga,set" + std::to_string(n) + ".dat\n";
    WriteFile("data/test.mis", mis + "~\n");
    m_pMission = new CMission;
    ASSERT_EQ(0, m_pMission->Load("test.mis"));
    SetCurrentMission(m_pMission);
    EXPECT_STREQ("tune", m_pMission->GetLevel(0)->GetTrack());
    EXPECT_EQ(nullptr, m_pMission->GetLevel(1)->GetTrack());

    StartLevelOnly();
    EXPECT_TRUE(vxMusicPlaying());
    // Level 0's track is still playing here, so a level without one has to stop it, not merely
    // start nothing.
    SetLevel(1);
    EXPECT_FALSE(vxMusicPlaying());
    vxSoundDone();
    Mix_CloseAudio();
    vxSoundDisable();
}

}  // namespace
