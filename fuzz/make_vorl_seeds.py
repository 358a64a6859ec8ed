#!/usr/bin/env python3
"""Writes the small seed files of the record-file fuzz targets into fuzz/corpus/."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def header(version_model=b"BHC-600 ", version_text=b"V6.00", pixels=b"0360", counts=b"002",
           direction=b"D", utf16=False):
    h = bytearray(512)

    def put(offset, text):
        h[offset:offset + len(text)] = text

    put(0, b"24/05/17"); put(8, b"13:45:09"); put(16, b" " * 10); put(26, b" " * 8)
    put(34, b"+"); put(37, b"."); put(39, b"0000.000"); put(47, counts); put(50, b"A")
    put(51, b"0.25"); put(55, direction + b"M"); put(67, b"R"); put(71, b"000"); put(74, b"-90")
    put(77, b"000"); put(87, b"+0001.000"); put(105, b"00"); put(107, b"3"); put(108, pixels)
    put(112, b"BGR"); put(115, b"+00.0"); put(120, b"+00.0"); put(128, version_model)
    put(150, b"066.00"); put(213, b"2024/05/17"); put(223, b"000.0"); put(228, b"-90.0")
    put(260, version_text)
    if utf16:
        put(158, b"\xff\xfe"); put(272, "試験".encode("utf-16-le")); put(57, "山田".encode("utf-16-le"))
    else:
        put(272, "試験".encode("cp932"))
    return bytes(h)


def legacy():
    h = bytearray(512)
    h[0:8] = b"24/05/17"; h[8:16] = b"13:45:09"; h[16:26] = b"JOB1      "
    h[34:39] = b"+\x01\x02.\x05"; h[39:47] = b"12.50000"; h[47:50] = b"002"; h[50:51] = b"C"
    h[51:55] = b"0.25"; h[68:71] = b" 45"
    return bytes(h)


def records(count, size, step):
    return b"".join(struct.pack(">i", i * step) + bytes([i]) * (size - 4) for i in range(count))


SEEDS = {
    "v600_360": header() + records(2, 1084, 50),
    "v600_720_up": header(pixels=b"0720", counts=b"001", direction=b"U") + records(1, 2164, 25),
    "v600_utf16": header(utf16=True) + records(1, 1084, 50) + b"\x00" * 7,
    "v715": header(b"BHC-X1  ", b"V7.15") + records(1, 1084, 50),
    "v400": header(b"BHC-400 ", b"V4.00"),
    "v330": header(b"BHC-400 ", b"") + records(1, 1084, 50),
    "legacy_200": legacy() + records(1, 1084, 50),
    "zero_step": header(counts=b"000") + records(1, 1084, 50),
}

for target in ("vorl_header_fuzz", "vorl_file_fuzz"):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    for name, data in SEEDS.items():
        with open(os.path.join(folder, name), "wb") as out:
            out.write(data[:512] if target == "vorl_header_fuzz" else data)
