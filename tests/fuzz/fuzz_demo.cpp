// A demo file parsed, and when it reads, played headless as brekzapmor-demo's time mode
// plays it; its end is brought forward so one input stays a short game.
#include <string>

#include "demo.h"
#include "fuzz.h"

namespace {

const int kMaxTicks = 120;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    brekfuzz::StartGame();
    SDemo demo;
    std::string sError;
    if (!DemoParse(std::string((const char*)pData, nSize), demo, sError)) return 0;
    if (demo.nEndTick > kMaxTicks) demo.nEndTick = kMaxTicks;
    SDemoOptions options;
    options.eMode = DEMO_TIME;
    SDemoResult result;
    DemoRunGame(demo, options, result, sError);
    return 0;
}
