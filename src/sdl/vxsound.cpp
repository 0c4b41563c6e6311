// Sound effects over SDL_mixer. Every effect plays on mixer channel 0, so a new
// effect cuts off the one still sounding. Music has its own module (vxmusic).
#include "vxsound.h"

#include <SDL.h>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "sys_error.h"
#include "sys_log.h"
#include "vxmixer.h"
#include "vxmusic.h"

namespace {

// Slot 0 stays empty so that handle 0 never names a sound.
enum { MAX_SOUND_SLOTS = 255 };

bool bSoundEnabled = false;
Mix_Chunk* sounds[MAX_SOUND_SLOTS];
int numsounds = 0;

// The sound libraries below SDL print a screen of their own errors when there is no
// device; those go to the log, so the player sees only our warning.
class CStderrToLog {
public:
    CStderrToLog() {
        fflush(stderr);
        m_pFile = tmpfile();
        m_nSaved = m_pFile ? dup(2) : -1;
        if (m_nSaved >= 0 && dup2(fileno(m_pFile), 2) < 0) {
            close(m_nSaved);
            m_nSaved = -1;
        }
    }
    ~CStderrToLog() {
        fflush(stderr);
        if (m_nSaved >= 0) {
            dup2(m_nSaved, 2);
            close(m_nSaved);
            std::string sText;
            char ach[512];
            rewind(m_pFile);
            while (sText.size() < 16384 && fgets(ach, sizeof ach, m_pFile)) sText += ach;
            if (!sText.empty() && sText.back() != '\n') sText += '\n';
            if (!sText.empty()) Log("The sound libraries said:\n%s", sText.c_str());
        }
        if (m_pFile) fclose(m_pFile);
    }
    CStderrToLog(const CStderrToLog&) = delete;
    CStderrToLog& operator=(const CStderrToLog&) = delete;

private:
    FILE* m_pFile = nullptr;
    int m_nSaved = -1;
};

bool OpenAudioQuietly() {
    CStderrToLog quiet;
    return vxMixerOpenAudio(22050, AUDIO_S16, 2, 1024);
}

}  // namespace

bool vxSoundInit() {
    numsounds = 0;
    if (!OpenAudioQuietly()) {
        fprintf(stderr, "Warning: Couldn't set 22050 Hz 16-bit stereo audio\n- Reason : %s\n",
                SDL_GetError());
        vxSoundDisable();
        return false;
    }
    vxSoundEnable();
    return true;
}

void vxSoundEnable() { bSoundEnabled = true; }
void vxSoundDisable() { bSoundEnabled = false; }
bool vxSoundEnabled() { return bSoundEnabled; }

bool vxSoundPlay(unsigned int handle) {
    if (!bSoundEnabled) return true;
    // Failed loads hand out -1, which arrives here as a huge handle.
    if (handle < 1 || handle > (unsigned int)numsounds) return true;
    Mix_Chunk* chunk = sounds[handle];
    if (chunk) vxMixer()->PlayChannelTimed(0, chunk, 0, -1);  // a chunk came from the mixer
    return true;
}

void vxSoundDone() {
    vxMusicDone();   // the track goes with the samples, before the device closes
    for (int i = 1; i <= numsounds; ++i) {
        if (sounds[i]) vxMixer()->FreeChunk(sounds[i]);
        sounds[i] = nullptr;
    }
    numsounds = 0;
}

// Opens the file and decodes it; null when the file is missing, unreadable or not a
// WAV, when no device is open, or when every slot is taken.
static Mix_Chunk* LoadChunk(const char* filename) {
    if (!filename) return nullptr;
    if (numsounds + 1 >= MAX_SOUND_SLOTS) return nullptr;
    const vxMixerCalls* mixer = vxMixer();
    if (!mixer) return nullptr;     // no device has opened yet
    SDL_RWops* rw = SDL_RWFromFile(filename, "rb");
    if (!rw) return nullptr;
    return mixer->LoadWAV_RW(rw, 1);   // the loader frees the stream
}

/*
 * Handles
 * -------
 * A sound's handle is its slot: 1 for the first sound loaded in a run, 2 for the
 * next, and so on. Handles are never reused until vxSoundDone empties the table,
 * after which counting starts at 1 again. At most 254 sounds fit in one run.
 *
 * A load that fails returns -1 and leaves the count alone, so the sounds that do
 * load keep consecutive handles. Callers store the -1 and pass it to vxSoundPlay
 * like any handle; the range check there makes it play nothing.
 *
 * Every load fails while the device is closed, since SDL_mixer cannot decode then.
 */
int vxSoundLoad(const char* filename) {
    Mix_Chunk* chunk = LoadChunk(filename);
    if (!chunk) {
        // Tagged with a fixed place, so the log line stays the same whatever moves here.
        _SetFileAndLine("src/sdl/vxsound", 82);
        _SYS_Debug("ERROR: SOUNDLOAD(%s): Unable to load sound\n", filename ? filename : "(null)");
        return -1;
    }
    sounds[++numsounds] = chunk;
    return numsounds;
}
