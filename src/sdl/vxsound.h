// Sound effects over SDL_mixer: handles 1, 2, 3 ... in load order, all on channel 0.
#ifndef VXSOUND_H
#define VXSOUND_H

bool vxSoundInit();                       // opens the device; false (and silent) when refused
int vxSoundLoad(const char* filename);    // handle >= 1, or -1
bool vxSoundPlay(unsigned int handle);    // bad handles play nothing
void vxSoundDone();                       // frees every sample; handles start again at 1
void vxSoundEnable();
void vxSoundDisable();
bool vxSoundEnabled();

#endif
