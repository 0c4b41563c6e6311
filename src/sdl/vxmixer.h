// SDL_mixer, reached through a table that is filled only once a sound device has opened.
// Debian's SDL_mixer brings some fifty decoder and sound-server libraries with it (about
// 5 MB resident); a game on a machine without sound never needs them.
#ifndef VXMIXER_H
#define VXMIXER_H

#include <SDL.h>
#include <SDL_mixer.h>

struct vxMixerCalls {
    int (*OpenAudio)(int frequency, Uint16 format, int channels, int chunksize);
    Mix_Chunk* (*LoadWAV_RW)(SDL_RWops* src, int freesrc);
    int (*PlayChannelTimed)(int channel, Mix_Chunk* chunk, int loops, int ticks);
    void (*FreeChunk)(Mix_Chunk* chunk);
    Mix_Music* (*LoadMUS)(const char* file);
    void (*FreeMusic)(Mix_Music* music);
    int (*PlayMusic)(Mix_Music* music, int loops);
    int (*HaltMusic)();
    int (*VolumeMusic)(int volume);
    int (*PlayingMusic)();
};

// Opens the sound device through the mixer: SDL alone tries the device first, and the
// mixer is loaded only when that works. False when there is no device or no mixer.
bool vxMixerOpenAudio(int frequency, Uint16 format, int channels, int chunksize);
// The mixer's calls once loaded; nullptr before (nothing can have been loaded then).
const vxMixerCalls* vxMixer();

#endif
