// Saving through a temporary file and a rename, the one way the game writes its files.
#include "safe_write.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "vxstore.h"

namespace {

// A link is saved through, as writing into it always did, and the temporary file then
// sits beside the file it replaces: a rename cannot cross folders.
std::string ResolvedPath(const char* path) {
    char* real = realpath(path, nullptr);
    if (!real) return path;  // not there yet
    std::string s = real;
    free(real);
    return s;
}

// The rename itself must reach the disk, or a crash soon after can bring the old file back.
void SyncFolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);  // too late to fail: the new file is already in place
    close(fd);
}

bool WriteAndClose(FILE* f, const FileContents& write) {
    bool ok = write(f);
    if (fflush(f) != 0 || ferror(f)) ok = false;
    if (ok && fsync(fileno(f)) != 0) ok = false;
    const int err = errno;
    if (fclose(f) != 0) ok = false;
    else errno = err;
    return ok;
}

// Devices and pipes cannot be replaced, only written into.
bool WriteInPlace(const std::string& path, const FileContents& write) {
    FILE* f = fopen(path.c_str(), "w");
    if (!f) return false;
    bool ok = write(f);
    if (fflush(f) != 0 || ferror(f)) ok = false;
    if (fclose(f) != 0) ok = false;
    return ok;
}

}  // namespace

bool SafeWriteFile(const char* path, const FileContents& write) {
    if (!path || !*path) {
        errno = EINVAL;
        return false;
    }
    const std::string target = ResolvedPath(path);
    struct stat old;
    const bool bExists = stat(target.c_str(), &old) == 0;
    if (bExists && S_ISDIR(old.st_mode)) {
        errno = EISDIR;
        return false;
    }
    if (bExists && !S_ISREG(old.st_mode)) return WriteInPlace(target, write);
    // A file made read-only was not to be written; the rename alone would not ask.
    if (bExists && access(target.c_str(), W_OK) != 0) return false;

    // One fixed name per file, so a temporary file left by a killed run is replaced, not
    // piled up; made anew, so whatever that name held before is not written through.
    const std::string temp = target + ".tmp";
    unlink(temp.c_str());
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    if (bExists) fchmod(fd, old.st_mode & 07777);  // a replaced file keeps its permissions
    FILE* f = fdopen(fd, "w");
    if (!f) {
        const int err = errno;
        close(fd);
        unlink(temp.c_str());
        errno = err;
        return false;
    }
    if (!WriteAndClose(f, write) || rename(temp.c_str(), target.c_str()) != 0) {
        const int err = errno;
        unlink(temp.c_str());
        errno = err;
        return false;
    }
    SyncFolderOf(target);
    vxStoreSaved(target.c_str());
    return true;
}

bool SafeWriteFile(const char* path, const void* data, size_t size) {
    return SafeWriteFile(path, [data, size](FILE* f) {
        return size == 0 || fwrite(data, 1, size, f) == size;
    });
}
