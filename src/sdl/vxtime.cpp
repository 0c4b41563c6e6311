// Clock and sleep, behind a seam so tests and replays can run on virtual time.
#include "vxtime.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <poll.h>

namespace {

unsigned int SdlTicks()
{
    return SDL_GetTicks();
}

void SdlDelay(unsigned int ms)
{
    SDL_Delay(ms);
}

// SDL 1.2 cannot wait for an event with a time limit. Where the window is an X11 one,
// the wait sleeps on the display connection itself, so it wakes when the server sends
// something and not before; elsewhere it sleeps in slices this long and looks at the
// queue between them, so a key is seen at most this late.
const unsigned int kWaitSliceMs = 4;

// The X11 display connection of the window, or -1.
int WindowConnection()
{
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetVideoSurface() && SDL_GetWMInfo(&info) > 0 && info.subsystem == SDL_SYSWM_X11 &&
        info.info.x11.display)
        return ConnectionNumber(info.info.x11.display);
#endif
    return -1;
}

// Whether an event is queued, leaving it there; Emscripten's SDL can only tell it this way.
bool InputWaiting()
{
#ifdef __EMSCRIPTEN__
    return SDL_PollEvent(nullptr) != 0;
#else
    SDL_Event event;
    return SDL_PeepEvents(&event, 1, SDL_PEEKEVENT, SDL_ALLEVENTS) > 0;
#endif
}

void SdlWaitForInput(unsigned int ms, unsigned int)
{
    const Uint32 uStart = SDL_GetTicks();
    for (;;) {
        // Pumping reads everything the connection holds, so nothing is left unseen
        // in a buffer while we sleep on it below.
        SDL_PumpEvents();
        if (InputWaiting())
            return;
        const Uint32 uWaited = SDL_GetTicks() - uStart;
        if (uWaited >= ms)
            return;
        const Uint32 uLeft = ms - uWaited;
        const int nFd = WindowConnection();
        if (nFd >= 0) {
            pollfd pfd = {nFd, POLLIN, 0};
            // A signal (a quit request) ends the wait at once.
            if (poll(&pfd, 1, (int)uLeft) < 0)
                return;
        } else {
            SDL_Delay(uLeft < kWaitSliceMs ? uLeft : kWaitSliceMs);
        }
    }
}

vxTimeTicksFn s_pfnTicks = SdlTicks;
vxTimeDelayFn s_pfnDelay = SdlDelay;
vxTimeWaitFn s_pfnWait = SdlWaitForInput;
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

void vxTimeWaitForInput(unsigned int ms, unsigned int stepMs)
{
    if (s_pfnWait)
        s_pfnWait(ms, stepMs);
    else
        s_pfnDelay(stepMs);
}

void vxTimeSetClock(vxTimeTicksFn ticks, vxTimeDelayFn delay, vxTimeWaitFn wait)
{
    const bool bSdl = !ticks && !delay;
    s_pfnTicks = ticks ? ticks : SdlTicks;
    s_pfnDelay = delay ? delay : SdlDelay;
    s_pfnWait = wait ? wait : (bSdl ? SdlWaitForInput : nullptr);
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
