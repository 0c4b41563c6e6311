// Background music over SDL_mixer. The track asked for is kept apart from the track
// loaded, so that turning music off and on again, or a device that refuses a file,
// never loses what the game wants to hear.
#include "vxmusic.h"

#include <string>

#include "sys_error.h"
#include "vxmixer.h"
#include "vxsound.h"

namespace {

// The tracks are tracker modules, which browsers cannot decode: the page plays the
// effects alone.
#ifdef __EMSCRIPTEN__
const bool kCanPlayTracks = false;
#else
const bool kCanPlayTracks = true;
#endif

bool s_bOn = true;
std::string s_sWanted;   // the file asked for last; "" for silence
std::string s_sLoaded;   // the file s_pMusic came from
Mix_Music* s_pMusic = nullptr;

void FreeTrack() {
    if (!s_pMusic) return;
    vxMixer()->HaltMusic();  // a track came from the mixer
    vxMixer()->FreeMusic(s_pMusic);
    s_pMusic = nullptr;
    s_sLoaded.clear();
}

// Brings what sounds in line with what is wanted.
void Update() {
    const vxMixerCalls* mixer = vxMixer();
    if (!kCanPlayTracks || !s_bOn || !vxSoundEnabled() || !mixer || s_sWanted.empty()) {
        FreeTrack();
        return;
    }
    if (s_pMusic && s_sLoaded == s_sWanted) return;
    FreeTrack();
    s_pMusic = mixer->LoadMUS(s_sWanted.c_str());
    if (!s_pMusic) {
        SYS_DEBUG("vxMusicPlay(%s): unable to load music\n", s_sWanted.c_str());
        return;
    }
    s_sLoaded = s_sWanted;
    mixer->VolumeMusic(MIX_MAX_VOLUME * 3 / 4);  // under the effects, which tell the player things
    mixer->PlayMusic(s_pMusic, -1);
}

}  // namespace

void vxMusicPlay(const char* filename) {
    const std::string sWanted = filename ? filename : "";
    // A file that failed to load is not tried again every frame.
    if (sWanted == s_sWanted) return;
    s_sWanted = sWanted;
    Update();
}

void vxMusicSetOn(bool bOn) {
    s_bOn = bOn;
    Update();
}

bool vxMusicOn() { return s_bOn; }

bool vxMusicPlaying() { return s_pMusic && vxMixer()->PlayingMusic(); }

void vxMusicDone() {
    FreeTrack();
    s_sWanted.clear();
}
