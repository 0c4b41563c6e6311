// The wall clock, for profiling only. The game's own time (ticks, waits) runs through
// vxtime, which demos and tests replace with a virtual clock; this one they never touch,
// so a figure taken with it is real time however the game's clock is driven.
#ifndef WALLCLOCK_H
#define WALLCLOCK_H

#include <chrono>

inline double WallClockMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

#endif
