// Every file the game writes goes through here, so that a failed or interrupted write
// leaves either the old file or the new one, whole, and never half of either.
#ifndef SAFE_WRITE_H
#define SAFE_WRITE_H

#include <cstddef>
#include <cstdio>
#include <functional>

// Writes the file's contents; false when it could not write all of them.
using FileContents = std::function<bool(FILE*)>;

// Writes `path` as a temporary file beside it, flushed to the disk, then renamed over the
// old one. On any failure the old file is left as it was, the temporary file is removed,
// errno says why and the result is false.
bool SafeWriteFile(const char* path, const FileContents& write);
bool SafeWriteFile(const char* path, const void* data, size_t size);

#endif
