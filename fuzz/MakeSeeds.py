#!/usr/bin/env python3
# Writes the seed corpora (fuzz/corpus/<harness>/) from cases of the test
# tables, in the byte layout each harness reads (fuzz/FuzzInput.h: a range
# value is two little-endian bytes, a double its eight bytes). Run by hand
# after changing a harness's layout; the files are checked in.
import hashlib
import os
import shutil
import struct

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")


def rng(value, lo):
    return struct.pack("<H", value - lo)


def dbl(value):
    return struct.pack("<d", value)


def write(harness, seeds):
    folder = os.path.join(ROOT, harness)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    for seed in seeds:
        name = hashlib.sha1(seed).hexdigest()[:16]
        with open(os.path.join(folder, name), "wb") as out:
            out.write(seed)


FORMULAS = [
    "z = z * z + c", "z = z/0", "z = z/(z-z) + c", "z = (z*z + c)/z", "z = z/c/c",
    "z = z*z*z*z*z*z*z*z*z*z*z*z*z*z*z*z + c", "z = 2i*z + c - 1.5", "z = 2*3+4i", "c = z*z + c",
    "z = c", "z = (z + c)*(z - c)", "z = 1.5-2i", "z = 0.5-i", "z = ", "z = z * (c", "z = z * q",
    "z = c + (", "", "z = z + c)", "z = -z*z + c", "z = ((((((((((z))))))))))",
]

write("formula", [dbl(0.25) + dbl(-0.5) + dbl(0.1) + dbl(0.7) + f.encode() for f in FORMULAS])

CONSTANTS = ["0.5", "-0.5 - 0.3i", "12 + 3j", "0.5 + i", "0.3 - 0i", "0.300000 + 0.000000i",
             "-0.700000 + 0.270150i", "0.5 + -0.000000i", "i", "-", "1.", "  2 3 i", "0.0000004 - 0.0000004i"]
write("constant", [dbl(0.3) + dbl(-0.0) + c.encode() for c in CONSTANTS] +
      [c.encode() for c in CONSTANTS])

NUMBERS = ["2.000000", "-0.750000", "  +3.25", "1.5abc", "1e3", "0x10", ".5", "abc", "", "-", "1,5", "0x",
           "0xg", "infin", "infinity", "nan(123)", "-nan", "1e400", "1e-400", "0x1p-1075", "0X.8P+1",
           "ff", "0x00ff00", "  0X1F0000", "1f0000zz", "-1", "+a", "123456789", "ffffffffffffffffffff",
           "-10000000000000000", "g1", "4.9406564584124654e-324"]
VALUES = [0.0, -0.0, 0.5, -0.75, 1e-7, 5e-7, 123456789.123456789, 1e300, float("inf"), float("nan")]
seeds = []
for k, text in enumerate(NUMBERS):
    seeds.append(rng(6, 0) + rng(4 if k % 2 else 0, 0) + dbl(VALUES[k % len(VALUES)]) + text.encode())
write("numbertext", seeds)

def tm(year, mon, mday, wday, hour, minute, sec):
    return (rng(year, -1900) + rng(mon, 0) + rng(mday, 1) + rng(wday, 0) + rng(hour, 0) +
            rng(minute, 0) + rng(sec, 0))

NAMES = [(0, (0.0, 0.0), ""), (1, (-0.7, 0.27015), ""), (2, (0.0, 0.0), "z = z * z + c"),
         (3, (0.3, -0.4), "z = z/c/c"), (3, (0.3, -0.0), "z = z*" * 60), (5, (0.0, 0.0), "z"),
         (2, (0.0, 0.0), "z = a:b\\c|d<e>f?\"g\x01"), (3, (1e300, -1e300), "z = \u00e9" * 40)]
seeds = []
for k, (kind, (re, im), function) in enumerate(NAMES):
    depth = [18, 4000, 4060, 3900, 1, 200, 4095, 4064][k % 8]
    seeds.append(rng(kind, -2) + dbl(re) + dbl(im) + tm(103, 2, 1, 6, 9, 5, 7) + rng(k % 9, 0) +
                 rng(depth, 1) + function.encode())
write("autoname", seeds)

# flags: 16 a file there, 32 an automatic name; then the area, the depth,
# the picture held and the seed of its pixels.
DEPTHS = [1, 4, 8, 16, 24, 32, 0, 40, 24, 32]
seeds = []
for k, bits in enumerate(DEPTHS):
    flags = [0, 16, 48, 32, 0, 16, 48, 32][k % 8]
    seeds.append(bytes([flags]) + rng(5 + k, -3) + rng(3, -3) + rng(bits, 0) + rng(4 + k % 3, 0) +
                 rng(2 + k % 4, 0) + bytes([k]))
seeds.append(bytes([0]) + rng(-1, -3) + rng(3, -3) + rng(24, 0) + rng(2, 0) + rng(2, 0) + bytes([1]))
seeds.append(bytes([0]) + rng(0, -3) + rng(0, -3) + rng(32, 0) + rng(0, 0) + rng(0, 0) + bytes([1]))
write("bitmapfile", seeds)

# choice: 1 a raw bound, 2 a raw viewport, 4 no compile, 32 an iteration limit.
def picture(kind, bound, constant, view, screen, formula, threads=2, color=0x1F0000, limit=None):
    choice = 0 if limit is None else 32
    out = b""
    if isinstance(bound, float) and bound not in (2.0, 0.0, -1.0, 0.5, 4.0, 100.0, 1e300):
        choice |= 1
    if view is not None and view[2] not in [2.0 / (1 << s) for s in range(57)]:
        choice |= 2
    if formula is None:
        choice |= 4
    out += bytes([choice]) + rng(kind, -1) + rng(threads, 1) + rng(screen[0], 0) + rng(screen[1], 0)
    out += rng(color & 0xFFFF, 0) + rng(color >> 16, 0)
    if choice & 1:
        out += dbl(bound)
    else:
        out += rng([2.0, 0.0, -1.0, 0.5, 4.0, 100.0, 1e300].index(bound), 0)
    out += dbl(constant[0]) + dbl(constant[1])
    if choice & 2:
        out += dbl(view[0]) + dbl(view[1]) + dbl(view[2])
    else:
        out += rng(int(round(view[0] * 10000)), -20000) + rng(int(round(view[1] * 10000)), -20000)
        out += rng([2.0 / (1 << s) for s in range(57)].index(view[2]), 0)
    if limit is not None:
        out += rng(limit, 1)
    return out + (formula or "").encode()

seeds = []
for kind in range(4):
    for bound in (2.0, 0.0, -1.0, 100.0, float("inf"), float("nan")):
        seeds.append(picture(kind, bound, (0.0, 1.0), (0.0, 0.0, 2.0), (21, 15), "z = z * z + c"))
seeds.append(picture(0, 2.0, (0.0, 0.0), (-0.743643887037151, 0.131825904205330, 3e-14), (25, 17), None))
seeds.append(picture(3, 2.0, (-0.1, 0.65), (0.3, 0.1, 1e-16), (21, 15), "z = z * z + c"))
seeds.append(picture(0, 2.0, (0.0, 0.0), (0.0, 0.0, float("inf")), (9, 7), None))
seeds.append(picture(1, 2.0, (-0.8, 0.156), (0.0, 0.0, 2.0), (3, 9), None, threads=3))
# Limits about the kernels' first steps, beside the set's edge.
for limit in (1, 2, 5, 32, 33, 96, 97, 199, 201, 300):
    seeds.append(picture(0, 2.0, (0.0, 0.0), (0.25, 0.0, 2.0 / (1 << 6)), (21, 15), None, limit=limit))
    seeds.append(picture(3, 2.0, (0.25, 0.0), (0.5, 0.0, 2.0 / (1 << 5)), (17, 11), "z = z * z * z + c",
                         limit=limit))
for formula in FORMULAS:
    seeds.append(picture(2, 2.0, (0.0, 0.0), (0.0, 0.0, 2.0), (17, 11), formula))
    seeds.append(picture(3, 100.0, (0.3, -0.4), (0.0, 0.0, 2.0), (17, 11), formula))
write("renderer", seeds)

# Whole PNG images as zentavo-render writes them (a 2 x 2 picture), with the
# view text among other chunks, and the view texts on their own.
import zlib


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def png(texts, damage=None):
    rows = b"".join(b"\0" + bytes([10 * y, 20, 30, 40, 50, 60]) for y in range(2))
    image = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 2, 2, 8, 2, 0, 0, 0)) +
             b"".join(chunk(b"tEXt", key + b"\0" + text) for key, text in texts) +
             chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))
    return damage(image) if damage else image


VIEWS = [
    b"Type=0\nXPos=0\nYPos=0\nSize=2\nBound=2\nConstant=0.000000 + 0.000000i\nFunction=z = z * z + c\n"
    b"Color=2031616\nScreen=1920x1080\n",
    b"Type=0\nXPos=-0.10109636384562\nYPos=0.95628651080914\nSize=1.2345678901234566e-07\nBound=2\n"
    b"Constant=0.000000 + 0.000000i\nFunction=z = z * z + c\\n\\\\\\xE9\nColor=2031616\nScreen=160x120\n",
    b"Type=1\r\nConstant=-0.7 + 0.27015i\r\nScreen=64X48",
    b"Size=0x1p-3\nBound=inf\nXPos=-nan\nColor=-5\n",
    b"Type=1\nType=2\n", b"Iterations=1000\n", b"Function=\\q\n", b"Size\n", b"", b"\n",
    b"Function=x\\nType=3\\x00\\xff\n",
    b"Type=0\nXPos=0\nYPos=0\nSize=2\nBound=2\nConstant=0.000000 + 0.000000i\nFunction=z = z * z + c\n"
    b"Color=2031616\nScreen=1920x1080\nWidth=300\nHeight=77\nPixels=square\n",
    b"Height=2147483647\nWidth=1\n", b"Width=300\nPixels=stretched\n", b"Pixels=square\n",
    # A deep view: the limit, deep zoom and exact texts longer than a double.
    b"Type=0\nXPos=-1.7499999999999998\nYPos=0\nSize=1.5e-300\nBound=2\nConstant=0.000000 + 0.000000i\n"
    b"Function=z = z * z + c\nColor=2031616\nScreen=64x36\nIterations=263010\nDeepZoom=on\n"
    b"ExactX=-1.74999999999999981853018745872224867343902587890625" + b"0123456789" * 30 + b"\n"
    b"ExactSize=1.50000000000000000000000001e-300\n",
    b"XPos=0\nExactX=-1e-1000\nSize=-0\nExactSize=-.5E-99999999999999999999\nDeepZoom=off\n",
    b"XPos=0.3\nExactX=0.30000000000000004\n", b"ExactY=1\n", b"Iterations=100000001\nDeepZoom=1\n",
    b"XPos=500\nExactX=+5.E+2\nIterations=0001\n",
    # The colour: a built-in palette by its name, one of its own stops,
    # anti-aliasing, and values out of their forms.
    b"Type=0\nXPos=0\nYPos=0\nSize=2\nBound=2\nConstant=0.000000 + 0.000000i\nFunction=z = z * z + c\n"
    b"Color=2031616\nScreen=1920x1080\nColorRule=palette\nPalette=fire\nDensity=0.25\nOffset=1.5\nLogScale=on\n"
    b"Smooth=on\nInterior=1056816\nSupersample=3\n",
    b"ColorRule=palette\nPalette=#ff0000 #008000 #1020ff\nDensity=1\nOffset=0\nLogScale=off\nSmooth=off\nInterior=0\n",
    b"Palette=nowhere\n", b"Palette=#ff00 1\n", b"ColorRule=parts\nPalette=FIRE\n", b"Smooth=yes\nPalette=ice\n",
    b"Supersample=5\n", b"Supersample=2\nInterior=16777216\n", b"Palette=\\xE9\nDensity=nan\n",
]
seeds = list(VIEWS)
seeds.append(png([(b"Software", b"Zentavo 1.0"), (b"Zentavo", VIEWS[0])]))
seeds.append(png([(b"Software", b"Zentavo 1.0"), (b"Zentavo", VIEWS[1])]))
seeds.append(png([(b"Zentavo", VIEWS[2]), (b"Zentavo", VIEWS[3])]))
seeds.append(png([(b"Software", b"Zentavo 1.0")]))
seeds.append(png([(b"Zentavo", VIEWS[1])], damage=lambda b: b[:60]))
seeds.append(png([(b"Zentavo", VIEWS[0])], damage=lambda b: b[:50] + b"X" + b[51:]))
write("viewtext", seeds)


# choice: 1 Julia, 8 an iteration limit.
def formularow(julia, vectors, n, bound_index, constant, y, x0, dx, formula, limit=None):
    return (bytes([(1 if julia else 0) | (0 if limit is None else 8)]) + rng(vectors, 1) + rng(n, 1) +
            rng(bound_index, 0) + dbl(constant[0]) + dbl(constant[1]) + rng(y, -20000) + rng(x0, -20000) +
            rng(dx, 0) + (b"" if limit is None else rng(limit, 1)) + formula.encode())


seeds = []
for k, formula in enumerate(FORMULAS + ["z = z * z * z + c", "z = (z * z + c) / (z - c)",
                                        "z = z * z - c * z + 0.5i - (z + 1) / (z - 1i)"]):
    seeds.append(formularow(False, 1 + k % 8, 37 + k, 0, (0.0, 0.0), 3000, -20000, 750, formula))
    seeds.append(formularow(True, 8 - k % 8, 64, 3, (0.3, -0.4), -1000, -15000, 500, formula))
for k, limit in enumerate((1, 2, 5, 31, 32, 33, 34, 199, 201, 300)):
    seeds.append(formularow(False, 1 + k % 8, 40 + k, 0, (0.0, 0.0), 0, 2000, 100, "z = z * z * z + c", limit))
write("formulacode", seeds)

# The palette files: the kind (0 a map file, 1 a GIMP palette), the index
# of the colour looked up, then the file's bytes, from the reader's tests.
PALETTES = [
    (0, 0.5, b"0 0 0 black\n10 20 30\n255 128 7   the last one\n"),
    (0, 2.25, b"\t1\t2\t3\r\n\r\n  4  5  6\r\n"),
    (0, -1.5, b"1 2 3\n4 5\n"),
    (0, 1e300, b"0 256 0\n"),
    (0, 0.0, b""),
    (0, 3.75, b"\x89PNG\r\n\x1a\n\x00\x00\x00\rIHDR"),
    (1, 1.5, b"GIMP Palette\nName: Warm Tones\nColumns: 4\n#\n# a comment\n255 0 0 Red\n  0 128 255\tSky blue\n"),
    (1, float("nan"), b"GIMP Palette\nColumns: many\n1 2 3\n"),
    (1, 0.5, b"Name: x\n1 2 3\n"),
]
write("palettefile", [bytes([kind]) + dbl(index) + text for kind, index, text in PALETTES])

# A profile case: the section and key of the text written (indices into the
# harness's lists), the text, and the file.
def profile(section, key, text, ini):
    return bytes([section, key, len(text)]) + text + ini

PROFILES = [
    (0, 0, b"3.000000", b"[Zentavo]\nSize=1.000000\nType=0\n"),
    (0, 1, b"1", b"\xEF\xBB\xBF[Zentavo]\r\nSize=1.000000\r\nType=0\r\n"),
    (1, 2, b"v", b"; mine\n[Other]\n; the key\nK=v\n;last\n"),
    (4, 3, b"w", b"[Other\\Sec]\nKey=v\n[Zentavo]\nSize=1.000000\n"),
    (0, 0, b"a,b", b"[Zentavo]\njust words\n\n  \nSize=1.000000\n=no key\n"),
    (2, 4, b"@x", b"top=1\n[General]\na=\"x, y\"\n[%General]\nb=@@z\n"),
    # A section whose name ends in a backslash lists a key with "//" in it,
    # which a lookup reaches as the key without them.
    (2, 4, b"@x", b"top=1\n[General\\\na=\"x, y\"\n[%General]\nb=@@z\n"),
    (0, 0, b"z = z * z + c", b"[Zentavo]\nFunction=\"z = z * z + c\"\nPath=/home/user/a,b\nE=\"\\x1f\\\"\\\\\"\n"),
    (5, 1, b"\xff\xc3", b"[Zentavo]\nName=caf\xc3\xa9 \xff\xfe\nSize =  1.000000 \t\n"),
    (3, 2, b" a ", b"[Zentavo]\r\nSize=1.000000"),
    (1, 0, b"", b""),
]
write("profile", [profile(s, k, t, ini) for s, k, t, ini in PROFILES])
