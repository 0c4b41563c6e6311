// The clock seam: SDL's clock by default, a virtual clock for tests and replays.
#include <gtest/gtest.h>

#include <SDL.h>
#include <chrono>
#include <vector>

#include "vxtime.h"

namespace {

std::vector<unsigned int> g_anHookTimes;

void RecordHook(unsigned int nowMs)
{
    g_anHookTimes.push_back(nowMs);
}

class VirtualClock : public ::testing::Test {
protected:
    void SetUp() override { g_anHookTimes.clear(); }
    void TearDown() override
    {
        vxTimeSetSleepHook(nullptr);
        vxTimeSetClock(nullptr, nullptr);
    }
};

TEST_F(VirtualClock, ReadsInSecondsAndMilliseconds)
{
    struct Case {
        unsigned int ms;
        float seconds;
    };
    const Case cases[] = {{0, 0.0f}, {2500, 2.5f}, {1, 0.001f}, {55, 0.055f}, {3600000, 3600.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ms);
        vxTimeUseVirtualClock(c.ms);
        EXPECT_EQ(c.ms, vxTimeGetTicks());
        EXPECT_FLOAT_EQ(c.seconds, vxTimeGetTime());
    }
}

TEST_F(VirtualClock, SleepAdvancesAndCallsHookWithNewTime)
{
    vxTimeUseVirtualClock(1000);
    vxTimeSetSleepHook(RecordHook);
    vxTimeDelay(5);
    vxTimeDelay(0);
    vxTimeDelay(20);
    EXPECT_EQ(1025u, vxTimeGetTicks());
    EXPECT_EQ((std::vector<unsigned int>{1005, 1005, 1025}), g_anHookTimes);

    // Moving the clock by hand is not a sleep: no hook call.
    vxTimeAdvance(100);
    EXPECT_EQ(1125u, vxTimeGetTicks());
    EXPECT_EQ(3u, g_anHookTimes.size());

    vxTimeSetSleepHook(nullptr);
    vxTimeDelay(1);
    EXPECT_EQ(1126u, vxTimeGetTicks());
    EXPECT_EQ(3u, g_anHookTimes.size());

    // Installing the clock again restarts it.
    vxTimeUseVirtualClock(7);
    EXPECT_EQ(7u, vxTimeGetTicks());
}

TEST_F(VirtualClock, ThousandsOfSleepsCostNoRealTime)
{
    // A fixed-rate loop like the game's: poll, sleep 1 ms, tick every 1/18 s.
    vxTimeUseVirtualClock(0);
    vxTimeSetSleepHook(RecordHook);
    const auto realStart = std::chrono::steady_clock::now();

    int ticks = 0;
    float next = vxTimeGetTime() + 1.0f / 18.0f;
    while (vxTimeGetTicks() < 20000) {
        if (vxTimeGetTime() >= next) {
            ++ticks;
            next += 1.0f / 18.0f;
        }
        vxTimeDelay(1);
    }
    const auto realMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now() - realStart)
                            .count();

    EXPECT_EQ(20000u, vxTimeGetTicks());
    ASSERT_EQ(20000u, g_anHookTimes.size());
    EXPECT_EQ(1u, g_anHookTimes.front());
    EXPECT_EQ(20000u, g_anHookTimes.back());
    EXPECT_NEAR(20 * 18, ticks, 1);
    EXPECT_LT(realMs, 1000) << "virtual sleeps must not sleep for real";
}

unsigned int FixedTicks()
{
    return 4242;
}

unsigned int g_nDelayed = 0;
void CountDelay(unsigned int ms)
{
    g_nDelayed += ms;
}

TEST_F(VirtualClock, CustomClockAndRestoringSdl)
{
    ASSERT_EQ(0, SDL_Init(SDL_INIT_TIMER));

    g_nDelayed = 0;
    vxTimeSetClock(FixedTicks, CountDelay);
    EXPECT_EQ(4242u, vxTimeGetTicks());
    EXPECT_FLOAT_EQ(4.242f, vxTimeGetTime());
    vxTimeDelay(30);
    EXPECT_EQ(30u, g_nDelayed);

    // nullptr puts SDL's clock and sleep back.
    vxTimeSetClock(nullptr, nullptr);
    const unsigned int sdlBefore = SDL_GetTicks();
    const unsigned int ours = vxTimeGetTicks();
    EXPECT_GE(ours, sdlBefore);
    EXPECT_LE(ours, SDL_GetTicks());

    const auto realStart = std::chrono::steady_clock::now();
    vxTimeDelay(30);
    const auto realMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now() - realStart)
                            .count();
    EXPECT_GE(realMs, 25);
    EXPECT_EQ(30u, g_nDelayed);
    EXPECT_GE(vxTimeGetTicks(), ours + 29);

    // One missing half falls back to SDL on its own.
    vxTimeSetClock(FixedTicks, nullptr);
    EXPECT_EQ(4242u, vxTimeGetTicks());
    vxTimeDelay(1);
    EXPECT_EQ(30u, g_nDelayed);
    SDL_Quit();
}

TEST_F(VirtualClock, WaitingForInputStepsOneMillisecond)
{
    // Demos count polls per tick; a virtual clock must keep their cadence, also the
    // menus' 10 ms one.
    vxTimeUseVirtualClock(100);
    vxTimeSetSleepHook(RecordHook);
    vxTimeWaitForInput(40);
    vxTimeWaitForInput(0);
    vxTimeWaitForInput(95, 10);
    EXPECT_EQ(112u, vxTimeGetTicks());
    EXPECT_EQ((std::vector<unsigned int>{101, 102, 112}), g_anHookTimes);
}

class SdlWait : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(0, SDL_Init(SDL_INIT_VIDEO)) << SDL_GetError();
        ASSERT_NE(nullptr, SDL_SetVideoMode(32, 32, 32, SDL_SWSURFACE)) << SDL_GetError();
        vxTimeSetClock(nullptr, nullptr);
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
        }
    }
    void TearDown() override { SDL_Quit(); }

    static double WaitedMs(unsigned int ms)
    {
        const auto t0 = std::chrono::steady_clock::now();
        vxTimeWaitForInput(ms);
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    }
};

TEST_F(SdlWait, LastsItsTimeWithoutInputAndEndsWhenInputIsQueued)
{
    const double fIdle = WaitedMs(30);
    // SDL's clock counts whole milliseconds on a clock of its own, so the wait may end
    // up to a millisecond or so early by ours; it must not end a tick early.
    EXPECT_GE(fIdle, 28.0);
    EXPECT_LT(fIdle, 250.0) << "a busy machine may be late, but not by a tick";

    SDL_Event event = {};
    event.type = SDL_USEREVENT;
    ASSERT_EQ(0, SDL_PushEvent(&event));
    EXPECT_LT(WaitedMs(2000), 500.0);
    // The wait only looks: the input is still there for the poll.
    SDL_Event got;
    ASSERT_EQ(1, SDL_PollEvent(&got));
    EXPECT_EQ(SDL_USEREVENT, got.type);
}

}  // namespace
