// What every reader harness shares: a scratch working directory whose data/ holds links
// to the game's own data, so a harness can put the file under test beside the real ones,
// and a started game for the harnesses that play what they read.
#ifndef FUZZ_H
#define FUZZ_H

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize);

namespace brekfuzz {

// Once per process: the scratch directory becomes the working directory.
void EnterScratch();
// Once per process: the game as brekzapmor-demo starts it (headless), log silenced.
void StartGame();
// Once per process: the game started and the first mission's sprite sets loaded.
void StartPlaying();
// The first level of the current mission started as a new game would start it.
void StartFirstLevel();
// Ticks of the world update with a fixed but busy player, so one input always plays
// the same; stops early when the game ends or has no level.
void PlayTicks(int nTicks);
// The things, bullets and items of the input's game deleted, keys let go.
void EndPlay();
void WriteFile(const std::string& sName, const uint8_t* pData, size_t nSize);
void WriteFile(const std::string& sName, const std::string& sText);
// The input cut at the first occurrence of each separator: "a\x01b\x01c" gives three parts.
std::string Part(const uint8_t* pData, size_t nSize, int nIndex, char cSeparator = '\x01');

}  // namespace brekfuzz

#endif
