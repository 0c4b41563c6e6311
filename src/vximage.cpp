// In-memory pictures and the Targa reader.
#include "vximage.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "safe_write.h"
#include "sys_error.h"
#include "vxstring.h"

namespace {

// No picture of the game comes near this (the largest is 640x480); anything bigger is a
// damaged header, and refusing it keeps a small handheld from being swamped.
const uint64_t kMaxImageBytes = 64u * 1024u * 1024u;

const int kTgaHeaderSize = 18;

// Buffer of height rows of pitch bytes, zero-filled when asked, or null when the size
// is nonsensical or memory is short. The size is worked out in 64 bits so that a 32-bit
// machine cannot wrap around to a small buffer.
unsigned char* AllocPixels(int height, int64_t pitch, bool bZero = true) {
    if (height <= 0 || pitch < 0) return nullptr;
    const uint64_t size = (uint64_t)height * (uint64_t)pitch;
    if (size > kMaxImageBytes) return nullptr;
    const size_t n = size == 0 ? 1 : (size_t)size;
    return bZero ? new (std::nothrow) unsigned char[n]() : new (std::nothrow) unsigned char[n];
}

// Targa's 16-bit pixels have their bytes the other way round from the image's.
void SwapBytePairs(unsigned char* p, size_t nBytes) {
    for (size_t i = 0; i + 1 < nBytes; i += 2) std::swap(p[i], p[i + 1]);
}

// Bottom-up rows turned top-down.
void FlipRows(unsigned char* p, int height, size_t pitch) {
    std::vector<unsigned char> row(pitch);
    for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
        unsigned char* a = p + (size_t)top * pitch;
        unsigned char* b = p + (size_t)bottom * pitch;
        memcpy(row.data(), a, pitch);
        memcpy(a, b, pitch);
        memcpy(b, row.data(), pitch);
    }
}

// 24-bit pixels made 32-bit and opaque.
void WidenRow(const unsigned char* in, size_t nPixels, unsigned char* out) {
    for (size_t px = 0; px < nPixels; ++px, in += 3, out += 4) {
        out[0] = in[0];
        out[1] = in[1];
        out[2] = in[2];
        out[3] = 255;
    }
}

unsigned long long NextVersion() {
    static unsigned long long s_uVersions = 0;
    return ++s_uVersions;
}

bool HasExtension(const char* lowered, const char* ext) {
    const size_t len = strlen(lowered);
    return len >= 4 && strcmp(lowered + len - 4, ext) == 0;
}

}  // namespace

vxImage::vxImage()
    : m_pData(nullptr), m_nWidth(0), m_nHeight(0), m_nBPP(0), m_nPixelWidth(0), m_nPitch(0),
      m_uVersion(NextVersion()) {}

vxImage::vxImage(int width, int height, int bpp) : vxImage() { CreateImage(width, height, bpp, -1); }

vxImage::~vxImage() {
    SYS_DEBUG("vxImage::~vxImage()\n");
    delete[] m_pData;
}

void vxImage::CreateImage(int width, int height, int bpp, int pitch) {
    m_uVersion = NextVersion();
    delete[] m_pData;
    m_pData = nullptr;
    m_nWidth = m_nHeight = m_nBPP = m_nPixelWidth = m_nPitch = 0;
    if (width <= 0 || height <= 0) return;

    const int pixelWidth = CalculatePixelWidth(bpp);
    const int64_t rowBytes = (int64_t)width * pixelWidth;
    // A pitch shorter than a row would let pixel access run past the buffer.
    const int64_t usePitch = (pitch < 0 || pitch < rowBytes) ? rowBytes : pitch;
    unsigned char* data = usePitch > INT32_MAX ? nullptr : AllocPixels(height, usePitch);
    if (!data) {
        SYS_ERROR("vxImage::CreateImage(): cannot allocate %dx%d image at %d bits\n", width, height, bpp);
        return;
    }
    m_pData = data;
    m_nWidth = width;
    m_nHeight = height;
    m_nBPP = bpp;
    m_nPixelWidth = pixelWidth;
    m_nPitch = (int)usePitch;
}

int vxImage::Load(const char* filename) {
    if (!filename) return -1;
    char* lowered = vxStrDeepCopy(filename);
    vxStrToLower(lowered);
    int result;
    if (HasExtension(lowered, ".tga"))
        result = LoadTGA(filename);
    else
        result = LoadSPR(filename);  // short names, ".spr" and everything else
    delete[] lowered;
    return result;
}

int vxImage::LoadTGA(const char* filename) {
    if (!filename || !*filename) return -1;
    SYS_DEBUG("vxImage::LoadTGA(%s)\n", filename);

    FILE* f = fopen(filename, "rb");
    if (!f) {
        SYS_ERROR("vxImage::LoadTGA(%s): Couldn't open file\n", filename);
        return -1;
    }

    unsigned char header[kTgaHeaderSize];
    if (fread(header, 1, sizeof header, f) != sizeof header) {
        SYS_ERROR("vxImage::LoadTGA(%s): file ends inside the header\n", filename);
        fclose(f);
        return -1;
    }
    const int idLength = header[0];
    const int type = header[2];
    const int width = header[12] | (header[13] << 8);
    const int height = header[14] | (header[15] << 8);
    const int depth = header[16];
    const bool topDown = (header[17] & 0x20) != 0;

    if (type != 2) {
        if (type == 1 || type == 3 || type == 9 || type == 10 || type == 11)
            SYS_ERROR("TGA type unsupported\n");
        else
            SYS_ERROR("Invalid TGA type!\n");
        fclose(f);
        return -1;
    }
    if (depth != 16 && depth != 24 && depth != 32) {
        fclose(f);
        return -1;
    }
    if (width == 0 || height == 0) {
        SYS_ERROR("vxImage::LoadTGA(%s): image has no pixels (%dx%d)\n", filename, width, height);
        fclose(f);
        return -1;
    }

    const int filePixel = depth / 8;
    const int bpp = depth == 16 ? 16 : 32;
    const int pixelWidth = CalculatePixelWidth(bpp);
    const int pitch = width * pixelWidth;
    const size_t fileRowBytes = (size_t)width * filePixel;
    const size_t fileBytes = fileRowBytes * (size_t)height;
    // Pixels the size they are in memory are read straight into the image; 24-bit ones
    // go through a buffer of their own to be widened.
    unsigned char* data = AllocPixels(height, pitch, false);
    unsigned char* raw = data && filePixel != pixelWidth ? new (std::nothrow) unsigned char[fileBytes] : data;
    if (!raw) {
        SYS_ERROR("vxImage::LoadTGA(%s): image too large (%dx%d)\n", filename, width, height);
        delete[] data;
        fclose(f);
        return -1;
    }

    // The ID field is skipped; a file that ends inside it simply has no pixels.
    unsigned char idField[256];
    const bool bNoPixels = idLength > 0 && fread(idField, 1, (size_t)idLength, f) != (size_t)idLength;
    // Only whole pixels are taken; what the file does not hold stays zero.
    const size_t got = bNoPixels ? 0 : fread(raw, 1, fileBytes, f) / filePixel * filePixel;
    fclose(f);
    if (got < fileBytes)
        SYS_WARNING("vxImage::LoadTGA(%s): file ends early, missing pixels left blank\n", filename);
    if (raw == data) {
        memset(data + got, 0, fileBytes - got);
        if (depth == 16) SwapBytePairs(data, got);
        if (!topDown) FlipRows(data, height, (size_t)pitch);
    } else {
        if (got < fileBytes) memset(data, 0, (size_t)height * pitch);
        for (size_t at = 0; at < got; at += fileRowBytes) {
            const size_t i = at / fileRowBytes;
            WidenRow(raw + at, std::min(got - at, fileRowBytes) / 3,
                     data + (topDown ? i : height - 1 - i) * (size_t)pitch);
        }
        delete[] raw;
    }

    m_uVersion = NextVersion();
    delete[] m_pData;
    m_pData = data;
    m_nWidth = width;
    m_nHeight = height;
    m_nBPP = bpp;
    m_nPixelWidth = pixelWidth;
    m_nPitch = pitch;
    return 0;
}

int vxImage::LoadSPR(const char* filename) { return filename ? 0 : -1; }

int vxImage::SaveRAW(const char* filename) {
    if (!m_pData) return -2;
    if (!filename) return -1;
    // A short or failed write is a failure too: the file does not hold the picture.
    const bool ok = SafeWriteFile(filename, [this](FILE* f) {
        const size_t rowBytes = (size_t)m_nWidth * m_nPixelWidth;
        for (int y = 0; y < m_nHeight; ++y)
            if (fwrite(m_pData + (size_t)y * m_nPitch, 1, rowBytes, f) != rowBytes) return false;
        return true;
    });
    return ok ? 0 : -1;
}

void vxImage::PutPixel(int x, int y, unsigned int value) {
    if (!m_pData || x < 0 || y < 0 || x >= m_nWidth || y >= m_nHeight) return;
    m_uVersion = NextVersion();
    unsigned char* p = m_pData + (size_t)y * m_nPitch + (size_t)x * m_nPixelWidth;
    for (int i = 0; i < m_nPixelWidth && i < 4; ++i) p[i] = (unsigned char)(value >> (8 * i));
}

vxColor vxImage::MeanColor(int x, int y, int w, int h) const {
    if (w <= 0 || h <= 0) return vxColor(0, 0, 0, 255);
    long long r = 0, g = 0, b = 0;
    const auto add = [&](const vxColor& c) {
        r += c.r;
        g += c.g;
        b += c.b;
    };
    const bool bInside = m_pData && HasColors() && x >= 0 && y >= 0 && x <= m_nWidth - w && y <= m_nHeight - h;
    if (bInside && m_nPixelWidth == 4) {
        // The usual sheet, read a row at a time with the width known.
        for (int j = y; j < y + h; ++j) {
            const unsigned char* p = m_pData + (size_t)j * m_nPitch + (size_t)x * 4;
            for (int i = 0; i < w; ++i, p += 4) add(ColorOf(PixelValue(p, 4)));
        }
    } else {
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i) add(GetPixelColor(i, j));
    }
    const long long n = (long long)w * h;
    return vxColor((int)(r / n), (int)(g / n), (int)(b / n), 255);
}

int vxImage::CalculatePixelWidth(int bpp) {
    switch (bpp) {
    case 8: return 1;
    case 16: return 2;
    case 24: return 3;
    case 32: return 4;
    default: return 0;
    }
}
