"""The game's pictures as RGB rows, to hold the page's canvas against."""
import struct


def read_tga(path):
    """(width, height, list of rows of (r, g, b)) of an uncompressed true-colour Targa."""
    with open(path, 'rb') as f:
        data = f.read()
    id_len, _, kind = data[0], data[1], data[2]
    w, h, bpp, desc = struct.unpack_from('<HHBB', data, 12)
    if kind != 2 or bpp not in (24, 32):
        raise ValueError('%s: not a 24/32-bit true-colour Targa' % path)
    step = bpp // 8
    at = 18 + id_len
    rows = []
    for y in range(h):
        row = data[at + y * w * step: at + (y + 1) * w * step]
        rows.append([(row[i + 2], row[i + 1], row[i]) for i in range(0, w * step, step)])
    if not desc & 0x20:  # stored bottom row first
        rows.reverse()
    return w, h, rows
