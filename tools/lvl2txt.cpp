// lvl2txt: turns a raw 51200-byte level file back into a readable level source.
//
//   lvl2txt [-a ASSETS] [-o OUT] LEVEL.lvl [SOURCE.txt]
//
// With SOURCE (normally the level's own file under assets/levels), its comments, legend,
// size and fill are kept and only the map is rewritten, so a level saved by the editor
// comes back as a small diff; blocks the legend lacks get new legend lines. Without it a
// fresh legend is made, naming sprites from assets/levels/SPRITES.txt.
// The result goes to OUT, or to standard output.
#include <cstdio>
#include <string>
#include <vector>
#include "worldtext.h"

using namespace world;

static int Usage() {
    fprintf(stderr, "usage: lvl2txt [-a ASSETS] [-o OUT] LEVEL.lvl [SOURCE.txt]\n");
    return 2;
}

int main(int argc, char** argv) {
    std::string assets = "assets", outPath, levelPath, sourcePath;
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        if (a == "-a" && i + 1 < argc)
            assets = argv[++i];
        else if (a == "-o" && i + 1 < argc)
            outPath = argv[++i];
        else if (!a.empty() && a[0] == '-')
            return Usage();
        else if (levelPath.empty())
            levelPath = a;
        else if (sourcePath.empty())
            sourcePath = a;
        else
            return Usage();
    }
    if (levelPath.empty()) return Usage();

    CSpriteNames names;
    std::string err;
    if (!LoadSpriteNames(assets + "/levels/SPRITES.txt", names, err)) {
        fprintf(stderr, "lvl2txt: %s\n", err.c_str());
        return 1;
    }
    std::string raw;
    if (!ReadWholeFile(levelPath, raw)) {
        fprintf(stderr, "lvl2txt: %s: can't read\n", levelPath.c_str());
        return 1;
    }
    // A level file is exactly the block buffer; anything else is not one of ours.
    if (raw.size() != MAP_BYTES) {
        fprintf(stderr, "lvl2txt: %s: %zu bytes, a level has %d\n", levelPath.c_str(),
                raw.size(), (int)MAP_BYTES);
        return 1;
    }
    SLevelText ref;
    bool haveRef = false;
    if (!sourcePath.empty()) {
        std::string text;
        if (!ReadWholeFile(sourcePath, text)) {
            fprintf(stderr, "lvl2txt: %s: can't read\n", sourcePath.c_str());
            return 1;
        }
        if (!ParseLevelText(text, names, ref, err)) {
            fprintf(stderr, "lvl2txt: %s: %s\n", sourcePath.c_str(), err.c_str());
            return 1;
        }
        haveRef = true;
    }
    std::vector<unsigned char> bytes(raw.begin(), raw.end());
    std::string text;
    if (!LevelToText(bytes, names, haveRef ? &ref : nullptr, text, err)) {
        fprintf(stderr, "lvl2txt: %s: %s\n", levelPath.c_str(), err.c_str());
        return 1;
    }
    FILE* out = outPath.empty() ? stdout : fopen(outPath.c_str(), "wb");
    if (!out) {
        fprintf(stderr, "lvl2txt: %s: can't create\n", outPath.c_str());
        return 1;
    }
    bool ok = fwrite(text.data(), 1, text.size(), out) == text.size();
    if (out != stdout) ok = fclose(out) == 0 && ok;
    else ok = fflush(out) == 0 && ok;
    if (!ok) {
        fprintf(stderr, "lvl2txt: write failed\n");
        return 1;
    }
    return 0;
}
