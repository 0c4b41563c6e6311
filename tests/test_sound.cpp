// Sound handles, playback on one channel, and running without a device.
#include <gtest/gtest.h>

#include <SDL_mixer.h>
#include <algorithm>
#include <cstdint>
#include <string>

#include "sys_log.h"
#include "testutil.h"
#include "vxmixer.h"
#include "vxsound.h"

namespace {

// A mono 16-bit PCM WAV of `ms` milliseconds of silence.
void WriteWav(const std::string& name, int ms, int rate = 22050) {
    brektest::WriteFile(name, brektest::SilentWav(ms, rate));
}

class SoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 0);   // headless unless told otherwise
        InitLog();
        WriteWav("one.wav", 2000);
        WriteWav("two.wav", 2000);
        brektest::WriteFile("notawav.wav", "this is not a sound\n");
        ASSERT_TRUE(vxSoundInit()) << "the dummy audio driver should open";
        ASSERT_TRUE(vxSoundEnabled());
    }
    void TearDown() override {
        Mix_HaltChannel(-1);
        vxSoundDone();
        Mix_CloseAudio();
    }
    brektest::ScratchDir dir_;
};

TEST_F(SoundTest, HandlesCountFromOneAndFailuresUseNoHandle) {
    EXPECT_EQ(vxSoundLoad("one.wav"), 1);
    EXPECT_EQ(vxSoundLoad("missing.wav"), -1);
    EXPECT_EQ(vxSoundLoad("notawav.wav"), -1);
    EXPECT_EQ(vxSoundLoad(nullptr), -1);
    EXPECT_EQ(vxSoundLoad("two.wav"), 2);

    const std::string log = brektest::ReadFile("BrekZapmor.log");
    EXPECT_NE(log.find("[Debug] src/sdl/vxsound line 82: ERROR: SOUNDLOAD(missing.wav): "
                       "Unable to load sound\n"),
              std::string::npos)
        << log;

    // After shut-down of the sound layer handles start again at 1.
    vxSoundDone();
    EXPECT_EQ(vxSoundLoad("two.wav"), 1);
}

TEST_F(SoundTest, EveryEffectPlaysOnChannelZero) {
    ASSERT_EQ(vxSoundLoad("one.wav"), 1);
    ASSERT_EQ(vxSoundLoad("two.wav"), 2);

    EXPECT_TRUE(vxSoundPlay(1));
    EXPECT_EQ(Mix_Playing(0), 1);
    Mix_Chunk* first = Mix_GetChunk(0);
    ASSERT_NE(first, nullptr);

    // The second effect replaces the first on the same channel.
    EXPECT_TRUE(vxSoundPlay(2));
    EXPECT_EQ(Mix_Playing(-1), 1);
    EXPECT_EQ(Mix_Playing(0), 1);
    EXPECT_NE(Mix_GetChunk(0), first);
}

TEST_F(SoundTest, HandlesThatAreNoLoadedSoundPlayNothing) {
    ASSERT_EQ(vxSoundLoad("one.wav"), 1);
    const unsigned int bad[] = {0u, (unsigned int)-1, 2u, 255u, 100000u};
    for (unsigned int h : bad) {
        EXPECT_TRUE(vxSoundPlay(h));
        EXPECT_EQ(Mix_Playing(-1), 0) << "handle " << h;
    }
    vxSoundDisable();
    EXPECT_TRUE(vxSoundPlay(1));
    EXPECT_EQ(Mix_Playing(-1), 0) << "disabled sound plays nothing";
    vxSoundEnable();
    vxSoundPlay(1);
    EXPECT_EQ(Mix_Playing(0), 1);

    // Once freed, the old handle names nothing.
    Mix_HaltChannel(-1);
    vxSoundDone();
    vxSoundPlay(1);
    EXPECT_EQ(Mix_Playing(-1), 0);
}

TEST_F(SoundTest, TheTableHoldsAtMost254Sounds) {
    for (int i = 1; i <= 254; ++i) ASSERT_EQ(vxSoundLoad("one.wav"), i);
    EXPECT_EQ(vxSoundLoad("one.wav"), -1);
    EXPECT_EQ(vxSoundLoad("two.wav"), -1);
    vxSoundPlay(254);
    EXPECT_EQ(Mix_Playing(0), 1);
}

TEST(SoundWithoutDevice, RefusedDeviceWarnsAndRunsSilent) {
    brektest::ScratchDir dir;
    WriteWav("one.wav", 200);

    const char* old = getenv("SDL_AUDIODRIVER");
    const std::string saved = old ? old : "";
    setenv("SDL_AUDIODRIVER", "no-such-audio-driver", 1);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);

    testing::internal::CaptureStderr();
    const bool opened = vxSoundInit();
    const std::string err = testing::internal::GetCapturedStderr();

    if (old) setenv("SDL_AUDIODRIVER", saved.c_str(), 1); else unsetenv("SDL_AUDIODRIVER");

    EXPECT_FALSE(opened);
    EXPECT_FALSE(vxSoundEnabled());
    const std::string head = "Warning: Couldn't set 22050 Hz 16-bit stereo audio\n- Reason : ";
    ASSERT_EQ(err.compare(0, head.size(), head), 0) << err;
    EXPECT_GT(err.size(), head.size() + 1) << "SDL's reason follows";
    EXPECT_EQ(err.back(), '\n');

    EXPECT_EQ(vxSoundLoad("one.wav"), -1) << "nothing decodes without a device";
    // The mixer has no channels now; playing must not reach it.
    EXPECT_TRUE(vxSoundPlay(1));
    EXPECT_TRUE(vxSoundPlay((unsigned int)-1));
}

// Without a device the mixer and the libraries it brings are never loaded; they come
// with the first device that opens. A fresh process: a test before may have loaded it.
TEST(SoundWithoutDevice, TheMixerIsLoadedOnlyOnceADeviceOpens) {
    // The child is started afresh by exec, which a user-mode emulator cannot do for a
    // foreign binary; forked instead, the sysroot's SDL refuses the second open there.
    if (!brektest::ToolCommand("").empty()) GTEST_SKIP() << "needs to exec the test program";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setenv("SDL_AUDIODRIVER", "no-such-audio-driver", 1);
            const bool bRefused = !vxSoundInit() && vxMixer() == nullptr;
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            const bool bLoaded = vxSoundInit() && vxMixer() != nullptr;
            // The device is closed before the exit: its thread must not mix on while
            // the program's statics go.
            Mix_CloseAudio();
            SDL_Quit();
            exit(bRefused && bLoaded ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

// The libraries under SDL print their own errors to stderr when they find no device;
// a player sees only the game's warning, and the log keeps the rest.
TEST(SoundWithoutDevice, LibraryNoiseGoesToTheLog) {
    brektest::ScratchDir dir;
    InitLog();
    const char* old = getenv("SDL_AUDIODRIVER");
    const std::string saved = old ? old : "";
    // ALSA, told to read a configuration that is not there, fails loudly on any machine.
    setenv("SDL_AUDIODRIVER", "alsa", 1);
    setenv("ALSA_CONFIG_PATH", "/nonexistent/alsa.conf", 1);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);

    testing::internal::CaptureStderr();
    const bool opened = vxSoundInit();
    const std::string err = testing::internal::GetCapturedStderr();

    if (old) setenv("SDL_AUDIODRIVER", saved.c_str(), 1); else unsetenv("SDL_AUDIODRIVER");
    unsetenv("ALSA_CONFIG_PATH");
    KillLog();

    ASSERT_FALSE(opened);
    EXPECT_EQ(err.rfind("Warning: Couldn't set 22050 Hz 16-bit stereo audio\n- Reason : ", 0), 0u) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 2) << err;
    const std::string log = brektest::ReadFile("BrekZapmor.log");
    EXPECT_NE(log.find("The sound libraries said:\nALSA lib "), std::string::npos) << log;
}

}  // namespace
