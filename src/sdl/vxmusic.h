// Background music over SDL_mixer: one track at a time, looped, while music is on.
#ifndef VXMUSIC_H
#define VXMUSIC_H

// Asks for a track; the one already playing goes on uninterrupted. Null or "" asks for
// silence. While music is off or no audio device is open, the wish is only remembered.
void vxMusicPlay(const char* filename);
void vxMusicSetOn(bool bOn);     // off stops the track; on starts the one last asked for
bool vxMusicOn();
bool vxMusicPlaying();           // a track is loaded and sounding
void vxMusicDone();              // stops and frees the track

#endif
