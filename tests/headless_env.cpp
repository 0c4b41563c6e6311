// Linked into every test program: tests never open a real window or audio device,
// whether they run under ctest or by hand.
#include <cstdlib>

namespace {
struct HeadlessEnv {
    HeadlessEnv() {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
    }
} g_headlessEnv;
}  // namespace
