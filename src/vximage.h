// In-memory pictures and the Targa reader.
#ifndef VXIMAGE_H
#define VXIMAGE_H

#include "vxgraph.h"

class vxImage {
public:
    vxImage();
    vxImage(int width, int height, int bpp);
    ~vxImage();
    vxImage(const vxImage&) = delete;
    vxImage& operator=(const vxImage&) = delete;

    // Frees any old buffer; pitch -1 (or anything below a row) means width * bytes per
    // pixel. Buffer is zero-filled; an empty size or failed allocation leaves it empty.
    void CreateImage(int width, int height, int bpp, int pitch);
    int Load(const char* filename);      // reader chosen by extension
    // 0 decoded, -1 otherwise (the old pixels stay). A file that ends inside the pixel
    // data still decodes; what it does not hold is left zero (transparent black).
    int LoadTGA(const char* filename);
    int LoadSPR(const char* filename);   // -1 null name, else 0; reads nothing
    int SaveRAW(const char* filename);   // 0, -1 file not created, -2 empty image

    void PutPixel(int x, int y, unsigned int value);
    int GetPixel(int x, int y) const {           // -1 outside or empty
        if (!m_pData || x < 0 || y < 0 || x >= m_nWidth || y >= m_nHeight) return -1;
        return (int)PixelValue(m_pData + (size_t)y * m_nPitch + (size_t)x * m_nPixelWidth, m_nPixelWidth);
    }
    vxColor GetPixelColor(int x, int y) const {
        if (!HasColors()) return vxColor(0, 0, 0);
        return ColorOf((unsigned int)GetPixel(x, y));
    }
    // The mean of GetPixelColor over the w x h block at (x, y): the sprite sheets' mean
    // colours read every pixel of every sheet at a game's start.
    vxColor MeanColor(int x, int y, int w, int h) const;
    static int CalculatePixelWidth(int bpp);

    int Width() const { return m_nWidth; }
    // New whenever the pixels may have changed, and never the same for two images, so
    // that what is worked out from the pixels can be kept while it stays the same.
    unsigned long long Version() const { return m_uVersion; }
    int Height() const { return m_nHeight; }
    int Pitch() const { return m_nPitch; }
    int BPP() const { return m_nBPP; }
    int PixelWidth() const { return m_nPixelWidth; }
    unsigned char* Data() const { return m_pData; }

private:
    bool HasColors() const { return m_nBPP == 24 || m_nBPP == 32; }
    // Spelled out by width, so that a walk over pixels is not a loop over bytes too.
    static unsigned int PixelValue(const unsigned char* p, int nWidth) {
        unsigned int v = 0;
        switch (nWidth) {
        case 4: v = (unsigned int)p[3] << 24; [[fallthrough]];
        case 3: v |= (unsigned int)p[2] << 16; [[fallthrough]];
        case 2: v |= (unsigned int)p[1] << 8; [[fallthrough]];
        case 1: v |= p[0]; break;
        default: break;
        }
        return v;
    }
    static vxColor ColorOf(unsigned int v) { return vxColor((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF); }

    unsigned char* m_pData;
    int m_nWidth;
    int m_nHeight;
    int m_nBPP;
    int m_nPixelWidth;
    int m_nPitch;
    unsigned long long m_uVersion;
};

#endif
