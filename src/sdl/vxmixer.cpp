// Loading SDL_mixer on demand. Web builds link it in; everywhere else it is opened by
// its library name the first time a device opens.
#include "vxmixer.h"

#include <cstring>

#ifndef __EMSCRIPTEN__
#include <dlfcn.h>
#endif

namespace {

vxMixerCalls s_calls;
bool s_bLoaded = false;

// Nothing is played through the probe; SDL 1.2 still wants a callback.
void Silence(void*, Uint8* stream, int len) { memset(stream, 0, (size_t)len); }

bool DeviceOpens(int frequency, Uint16 format, int channels, int chunksize) {
    SDL_AudioSpec want;
    memset(&want, 0, sizeof want);
    want.freq = frequency;
    want.format = format;
    want.channels = (Uint8)channels;
    want.samples = (Uint16)chunksize;
    want.callback = Silence;
    if (SDL_OpenAudio(&want, nullptr) < 0) return false;
    SDL_CloseAudio();
    return true;
}

#ifdef __EMSCRIPTEN__
bool Load() {
    s_calls = vxMixerCalls{Mix_OpenAudio, Mix_LoadWAV_RW, Mix_PlayChannelTimed, Mix_FreeChunk, Mix_LoadMUS,
                           Mix_FreeMusic, Mix_PlayMusic, Mix_HaltMusic, Mix_VolumeMusic, Mix_PlayingMusic};
    return true;
}
#else
template <typename F>
bool Find(void* lib, const char* szName, F& fn) {
    fn = reinterpret_cast<F>(dlsym(lib, szName));
    return fn != nullptr;
}

bool Load() {
    // Kept open for the rest of the run: chunks and music point into it.
    void* lib = dlopen("libSDL_mixer-1.2.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        SDL_SetError("SDL_mixer could not be loaded: %s", dlerror());
        return false;
    }
    vxMixerCalls c;
    const bool bAll = Find(lib, "Mix_OpenAudio", c.OpenAudio) && Find(lib, "Mix_LoadWAV_RW", c.LoadWAV_RW) &&
                      Find(lib, "Mix_PlayChannelTimed", c.PlayChannelTimed) &&
                      Find(lib, "Mix_FreeChunk", c.FreeChunk) && Find(lib, "Mix_LoadMUS", c.LoadMUS) &&
                      Find(lib, "Mix_FreeMusic", c.FreeMusic) && Find(lib, "Mix_PlayMusic", c.PlayMusic) &&
                      Find(lib, "Mix_HaltMusic", c.HaltMusic) && Find(lib, "Mix_VolumeMusic", c.VolumeMusic) &&
                      Find(lib, "Mix_PlayingMusic", c.PlayingMusic);
    if (!bAll) {
        SDL_SetError("SDL_mixer lacks a call the game uses");
        dlclose(lib);
        return false;
    }
    s_calls = c;
    return true;
}
#endif

}  // namespace

bool vxMixerOpenAudio(int frequency, Uint16 format, int channels, int chunksize) {
    // Once loaded the mixer opens the device itself, also when it is open already.
    if (!s_bLoaded) {
        if (!DeviceOpens(frequency, format, channels, chunksize)) return false;
        s_bLoaded = Load();
        if (!s_bLoaded) return false;
    }
    return s_calls.OpenAudio(frequency, format, channels, chunksize) >= 0;
}

const vxMixerCalls* vxMixer() { return s_bLoaded ? &s_calls : nullptr; }
