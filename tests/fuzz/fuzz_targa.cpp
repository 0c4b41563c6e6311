// A Targa file as the game's image loader reads it, then every pixel a sprite sheet
// lookup could ask for near its edges.
#include "fuzz.h"
#include "vximage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    brekfuzz::EnterScratch();
    brekfuzz::WriteFile("fuzz.tga", pData, nSize);
    vxImage image;
    if (image.Load("fuzz.tga") != 0) return 0;
    const int w = image.Width(), h = image.Height();
    unsigned int uSum = 0;
    for (int y = -1; y <= h; y += (h > 8 ? h / 4 : 1))
        for (int x = -1; x <= w; x += (w > 8 ? w / 4 : 1)) uSum += image.GetPixelColor(x, y).r;
    return uSum == 0xFFFFFFFFu;   // keeps the reads from being optimised away
}
