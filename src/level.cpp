// The level store: raw levels of 51200 bytes in numbered slots, and the level file.
#include "level.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <string>
#include <unistd.h>
#include <vector>

#include "paths.h"
#include "safe_write.h"
#include "sys_error.h"

unsigned char* g_pLevel = nullptr;
std::vector<unsigned char*> apLevels;

namespace {

std::string ReadPath(const char* name) { return M_ReadPath(M_DataName(name)); }
std::string WritePath(const char* name) { return M_WritePath(M_DataName(name)); }

bool SlotExists(int slot) {
    return slot >= 0 && slot < (int)apLevels.size();
}

}  // namespace

void InitLevelSystem() {}

void KillLevelSystem() {
    while (!apLevels.empty()) level_delete(0);
}

int level_count() {
    return (int)apLevels.size();
}

unsigned char* level_use(int slot) {
    g_pLevel = SlotExists(slot) ? apLevels[slot] : nullptr;
    return g_pLevel;
}

void level_delete(int slot) {
    if (!SlotExists(slot)) return;
    unsigned char* buf = apLevels[slot];
    // The game reads slot 0 through g_pLevel; never leave it pointing at freed memory.
    if (buf && buf == g_pLevel) g_pLevel = nullptr;
    delete[] buf;
    apLevels.erase(apLevels.begin() + slot);
}

unsigned char* level_load(int slot, const char* filename) {
    printf("level_load( %s ): loading at slot %d.\n", filename ? filename : "(null)", slot);
    fflush(stdout);
    if (slot < 0) return nullptr;
    level_delete(slot);

    const std::string path = ReadPath(filename);
    if (path.empty()) {
        printf("level_load( %s ): not a file name inside data/.\n", filename ? filename : "(null)");
        fflush(stdout);
        return nullptr;
    }
    int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) {
        printf("level_load( %s ): failed to open file.\n", path.c_str());
        fflush(stdout);
        return nullptr;
    }
    // Zero-filled, so blocks that a short file doesn't supply are empty.
    unsigned char* buf = new (std::nothrow) unsigned char[LEVEL_BYTES]();
    if (!buf) {
        printf("level_load( %s ): failed to allocate level buffer.\n", filename);
        fflush(stdout);
        close(fd);
        return nullptr;
    }
    size_t got = 0;
    bool bReadError = false;
    while (got < (size_t)LEVEL_BYTES) {
        ssize_t n = read(fd, buf + got, LEVEL_BYTES - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) bReadError = true;
        if (n <= 0) break;
        got += (size_t)n;
    }
    close(fd);
    if (bReadError) {
        // A directory or a failing disk is not an empty level: the editor would save
        // that emptiness over the real file.
        printf("level_load( %s ): failed to read file.\n", path.c_str());
        fflush(stdout);
        delete[] buf;
        return nullptr;
    }
    if (got < (size_t)LEVEL_BYTES)
        SYS_WARNING("level_load( %s ): only %d of %d bytes, the rest of the level is empty\n",
                    path.c_str(), (int)got, (int)LEVEL_BYTES);

    // A slot past the end is reached through empty slots, so the level sits where asked.
    if (slot > (int)apLevels.size()) apLevels.resize(slot, nullptr);
    apLevels.insert(apLevels.begin() + slot, buf);
    return buf;
}

unsigned char* level_new(int slot) {
    if (slot < 0) return nullptr;
    unsigned char* buf = new (std::nothrow) unsigned char[LEVEL_BYTES]();
    if (!buf) return nullptr;
    if (slot > (int)apLevels.size()) apLevels.resize(slot, nullptr);
    apLevels.insert(apLevels.begin() + slot, buf);
    return buf;
}

int level_save(int slot, const char* filename) {
    const std::string path = WritePath(filename);
    unsigned char* buf = SlotExists(slot) ? apLevels[slot] : nullptr;
    if (!buf) {
        SYS_DEBUG("level_save( %d, %s ): NULL level!\n", slot, path.c_str());
        return -1;
    }
    printf(" level_save( %s ): saving.\n", path.c_str());
    fflush(stdout);
    if (!SafeWriteFile(path.c_str(), buf, LEVEL_BYTES)) {
        // The old file is still whole; only this save is lost, and it must not look done.
        const char* szWhy = strerror(errno);
        printf("level_save( %s ): failed to write file (%s).\n", path.c_str(), szWhy);
        fflush(stdout);
        SYS_ERROR("level_save( %s ): failed to write file (%s)\n", path.c_str(), szWhy);
        return -2;
    }
    return 0;
}

unsigned char* level_pointer(int slot, int x, int y) {
    if (!SlotExists(slot) || !apLevels[slot]) return nullptr;
    if (x < 0 || x >= LEVEL_WIDTH || y < 0 || y >= LEVEL_HEIGHT) {
        // Outside the grid: an empty block that nothing else shares, so a stray read sees
        // nothing and a stray write lands nowhere that matters.
        static unsigned char s_aOutside[4];
        memset(s_aOutside, 0, sizeof s_aOutside);
        return s_aOutside;
    }
    return apLevels[slot] + (y * LEVEL_WIDTH + x) * 4;
}

SLevelBlock level_get_block(int slot, int x, int y) {
    SLevelBlock b = {0, 0, 0, 0};
    const unsigned char* p = level_pointer(slot, x, y);
    if (p) {
        b.fg_set = p[0];
        b.fg_sprite = p[1];
        b.bg_set = p[2];
        b.bg_sprite = p[3];
    }
    return b;
}
