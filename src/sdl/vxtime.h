// Time for the fixed-rate loops. The game reads the clock and sleeps only through here,
// so tests and demo playback can put a virtual clock in SDL's place.
#ifndef VXTIME_H
#define VXTIME_H

void vxTimeInit();
void vxTimeDone();
float vxTimeGetTime();              // seconds since start, millisecond resolution
unsigned int vxTimeGetTicks();      // milliseconds since start
void vxTimeDelay(unsigned int ms);  // sleep
// Sleeps until input is waiting or `ms` have passed, whichever comes first, so a loop
// that polls once per wait neither spins nor misses a key by more than a few
// milliseconds. On a clock without a wait of its own this sleeps `stepMs` (1 ms, or
// what the loop slept between polls before it waited): demos count the polls of every
// tick, and that keeps their input where it was recorded.
void vxTimeWaitForInput(unsigned int ms, unsigned int stepMs = 1);

// The clock seam: nullptr restores SDL_GetTicks / SDL_Delay and SDL's input wait.
// A wait is told the step its caller's polls took on a clock without a wait, so a
// replay that knows its next input can stand in for the empty polls before it.
typedef unsigned int (*vxTimeTicksFn)();
typedef void (*vxTimeDelayFn)(unsigned int ms);
typedef void (*vxTimeWaitFn)(unsigned int ms, unsigned int stepMs);
void vxTimeSetClock(vxTimeTicksFn ticks, vxTimeDelayFn delay, vxTimeWaitFn wait = nullptr);

// A virtual clock that advances only when slept on (or by hand): vxTimeUseVirtualClock
// installs it starting at `startMs`; vxTimeAdvance moves it on.
void vxTimeUseVirtualClock(unsigned int startMs);
void vxTimeAdvance(unsigned int ms);
// Called after every virtual sleep, so a test can feed input at chosen moments.
typedef void (*vxTimeSleepHookFn)(unsigned int nowMs);
void vxTimeSetSleepHook(vxTimeSleepHookFn hook);

#endif
