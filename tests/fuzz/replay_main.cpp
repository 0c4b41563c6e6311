// Replays saved inputs through a harness without libFuzzer: every file named, and every
// file in every folder named. The sanitizers, not this program, judge each run.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz.h"
#include "testutil.h"


int main(int argc, char** argv) {
    std::vector<std::string> asFiles;
    for (int i = 1; i < argc; ++i) {
        struct stat st;
        // A target without findings has no folder of them yet.
        if (stat(argv[i], &st) != 0) {
            fprintf(stderr, "%s: no such file or folder, nothing replayed from it\n", argv[i]);
            continue;
        }
        if (!S_ISDIR(st.st_mode)) {
            asFiles.push_back(argv[i]);
            continue;
        }
        if (DIR* d = opendir(argv[i])) {
            while (dirent* e = readdir(d))
                if (e->d_name[0] != '.') asFiles.push_back(std::string(argv[i]) + "/" + e->d_name);
            closedir(d);
        }
    }
    std::sort(asFiles.begin(), asFiles.end());
    // An empty list would make a replay test pass without replaying anything.
    if (asFiles.empty()) {
        fprintf(stderr, "no inputs to replay\n");
        return 2;
    }
    for (const std::string& sFile : asFiles) {
        const std::string sInput = brektest::ReadFile(sFile);
        fprintf(stderr, "replaying %s (%zu bytes)\n", sFile.c_str(), sInput.size());
        LLVMFuzzerTestOneInput((const uint8_t*)sInput.data(), sInput.size());
    }
    fprintf(stderr, "%zu inputs replayed\n", asFiles.size());
    return 0;
}
