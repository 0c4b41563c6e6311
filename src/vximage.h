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
    // Inline: the sprite sheets' mean colours read every pixel of every sheet.
    int GetPixel(int x, int y) const {           // -1 outside or empty
        if (!m_pData || x < 0 || y < 0 || x >= m_nWidth || y >= m_nHeight) return -1;
        const unsigned char* p = m_pData + (size_t)y * m_nPitch + (size_t)x * m_nPixelWidth;
        unsigned int v = 0;
        for (int i = 0; i < m_nPixelWidth && i < 4; ++i) v |= (unsigned int)p[i] << (8 * i);
        return (int)v;
    }
    vxColor GetPixelColor(int x, int y) const {
        if (m_nBPP != 24 && m_nBPP != 32) return vxColor(0, 0, 0);
        const unsigned int v = (unsigned int)GetPixel(x, y);
        return vxColor((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
    }
    static int CalculatePixelWidth(int bpp);

    int Width() const { return m_nWidth; }
    int Height() const { return m_nHeight; }
    int Pitch() const { return m_nPitch; }
    int BPP() const { return m_nBPP; }
    int PixelWidth() const { return m_nPixelWidth; }
    unsigned char* Data() const { return m_pData; }

private:
    unsigned char* m_pData;
    int m_nWidth;
    int m_nHeight;
    int m_nBPP;
    int m_nPixelWidth;
    int m_nPitch;
};

#endif
