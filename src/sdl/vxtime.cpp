// Clock and sleep, behind a seam so tests and replays can run on virtual time.
#include "vxtime.h"

#include <SDL.h>

namespace {

unsigned int SdlTicks()
{
    return SDL_GetTicks();
}

void SdlDelay(unsigned int ms)
{
    SDL_Delay(ms);
}

vxTimeTicksFn s_pfnTicks = SdlTicks;
vxTimeDelayFn s_pfnDelay = SdlDelay;
vxTimeSleepHookFn s_pfnSleepHook = nullptr;
unsigned int s_nVirtualNow = 0;

unsigned int VirtualTicks()
{
    return s_nVirtualNow;
}

void VirtualDelay(unsigned int ms)
{
    s_nVirtualNow += ms;
    if (s_pfnSleepHook)
        s_pfnSleepHook(s_nVirtualNow);
}

}  // namespace

void vxTimeInit()
{
}

void vxTimeDone()
{
}

float vxTimeGetTime()
{
    return (float)s_pfnTicks() / 1000.0f;
}

unsigned int vxTimeGetTicks()
{
    return s_pfnTicks();
}

void vxTimeDelay(unsigned int ms)
{
    s_pfnDelay(ms);
}

void vxTimeSetClock(vxTimeTicksFn ticks, vxTimeDelayFn delay)
{
    s_pfnTicks = ticks ? ticks : SdlTicks;
    s_pfnDelay = delay ? delay : SdlDelay;
}

void vxTimeUseVirtualClock(unsigned int startMs)
{
    s_nVirtualNow = startMs;
    vxTimeSetClock(VirtualTicks, VirtualDelay);
}

void vxTimeAdvance(unsigned int ms)
{
    s_nVirtualNow += ms;
}

void vxTimeSetSleepHook(vxTimeSleepHookFn hook)
{
    s_pfnSleepHook = hook;
}
