// Helpers shared by the tests: a scratch working directory, headless SDL, pushed input.
#ifndef TESTUTIL_H
#define TESTUTIL_H

#include <SDL.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace brektest {

// The command line that starts one of our tools: on a cross build the emulator goes first.
inline std::string ToolCommand(const std::string& path) {
#ifdef BREK_TOOL_RUNNER
    const std::string runner = BREK_TOOL_RUNNER;
#else
    const std::string runner;   // programs built without the test settings (fuzz replays)
#endif
    return runner.empty() ? path : runner + " " + path;
}

// Runs the test inside a fresh temporary directory, so files the game writes
// (log, settings, scores) land there. Restores the old directory afterwards.
class ScratchDir {
public:
    explicit ScratchDir(const std::string& base = "/tmp") {
        std::string tmpl = base + "/brektest.XXXXXX";
        const char* d = mkdtemp(&tmpl[0]);
        path_ = d ? d : "/tmp";
        char buf[4096];
        old_ = getcwd(buf, sizeof buf) ? buf : ".";
        if (chdir(path_.c_str()) != 0) perror("chdir");
    }
    ~ScratchDir() {
        if (chdir(old_.c_str()) != 0) perror("chdir");
        std::string cmd = "rm -rf '" + path_ + "'";
        if (system(cmd.c_str()) != 0) perror("rm");
    }
    const std::string& path() const { return path_; }
    // Makes data/ of the scratch directory point at the repository's data.
    void LinkRepoData() const {
        std::string src = std::string(BREK_SOURCE_DIR) + "/data";
        if (symlink(src.c_str(), "data") != 0) perror("symlink");
    }

private:
    std::string path_, old_;
};

inline std::string ReadFile(const std::string& name) {
    std::string out;
    FILE* f = fopen(name.c_str(), "rb");
    if (!f) return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    fclose(f);
    return out;
}

inline void WriteFile(const std::string& name, const std::string& content) {
    FILE* f = fopen(name.c_str(), "wb");
    if (!f) return;
    fwrite(content.data(), 1, content.size(), f);
    fclose(f);
}

// A mono 16-bit PCM WAV of `ms` milliseconds of silence (long enough to still be playing
// when a test looks at the mixer).
inline std::string SilentWav(int ms = 1000, int rate = 22050) {
    const unsigned int nBytes = (unsigned int)(rate * ms / 1000) * 2;
    std::string w;
    auto u32 = [&w](unsigned int v) { for (int i = 0; i < 4; ++i) w.push_back((char)(v >> (8 * i))); };
    auto u16 = [&w](unsigned int v) { w.push_back((char)v); w.push_back((char)(v >> 8)); };
    w += "RIFF"; u32(36 + nBytes); w += "WAVE";
    w += "fmt "; u32(16); u16(1); u16(1); u32((unsigned int)rate); u32((unsigned int)rate * 2);
    u16(2); u16(16);
    w += "data"; u32(nBytes);
    w.append(nBytes, '\0');
    return w;
}

// Lets this process write files only up to `bytes`, as a nearly full disk would, while in
// scope. A write past it fails with EFBIG instead of killing the process.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &old_);
        oldHandler_ = signal(SIGXFSZ, SIG_IGN);
        rlimit r = old_;
        r.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &r);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        signal(SIGXFSZ, oldHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit old_;
    void (*oldHandler_)(int);
};

inline bool FileExists(const std::string& name) { return access(name.c_str(), F_OK) == 0; }

inline std::vector<std::string> SplitLines(const std::string& s) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < s.size()) {
        size_t nl = s.find('\n', start);
        if (nl == std::string::npos) { lines.push_back(s.substr(start)); break; }
        lines.push_back(s.substr(start, nl - start));
        start = nl + 1;
    }
    return lines;
}

// Headless video for tests that need real surfaces and a real event queue.
inline void InitHeadlessVideo() {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (!SDL_WasInit(SDL_INIT_VIDEO)) SDL_Init(SDL_INIT_VIDEO);
}

inline void PushKey(SDLKey key, bool down) {
    SDL_Event e;
    SDL_memset(&e, 0, sizeof e);
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.type = e.type;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = key;
    SDL_PushEvent(&e);
}

// What the window's close button sends.
inline void PushQuit() {
    SDL_Event e;
    SDL_memset(&e, 0, sizeof e);
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
}

// A gamepad's stick, d-pad and buttons, as SDL's joystick events.
inline SDL_Event PadAxis(int axis, int value) {
    SDL_Event e;
    SDL_memset(&e, 0, sizeof e);
    e.type = SDL_JOYAXISMOTION;
    e.jaxis.axis = (Uint8)axis;
    e.jaxis.value = (Sint16)value;
    return e;
}

inline SDL_Event PadHat(int value) {
    SDL_Event e;
    SDL_memset(&e, 0, sizeof e);
    e.type = SDL_JOYHATMOTION;
    e.jhat.value = (Uint8)value;
    return e;
}

inline SDL_Event PadButton(int button, bool down) {
    SDL_Event e;
    SDL_memset(&e, 0, sizeof e);
    e.type = down ? SDL_JOYBUTTONDOWN : SDL_JOYBUTTONUP;
    e.jbutton.button = (Uint8)button;
    e.jbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
    return e;
}

// Left Alt held, Enter pressed and let go, Alt let go: what a player's Alt+Enter sends,
// each key with SDL's modifier state after it.
inline std::vector<SDL_Event> AltEnterEvents() {
    struct SKey {
        SDLKey sym;
        bool bDown;
        int nMods;
    };
    const SKey keys[] = {{SDLK_LALT, true, KMOD_LALT},
                         {SDLK_RETURN, true, KMOD_LALT},
                         {SDLK_RETURN, false, KMOD_LALT},
                         {SDLK_LALT, false, KMOD_NONE}};
    std::vector<SDL_Event> a;
    for (const SKey& k : keys) {
        SDL_Event e;
        SDL_memset(&e, 0, sizeof e);
        e.type = k.bDown ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.state = k.bDown ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = k.sym;
        e.key.keysym.mod = (SDLMod)k.nMods;
        a.push_back(e);
    }
    return a;
}

inline void DrainEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
    }
}

}  // namespace brektest

#endif
