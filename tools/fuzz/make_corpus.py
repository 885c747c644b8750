#!/usr/bin/env python3
"""Writes the seed corpus of the fuzz targets: valid settings files of every version and valid
upgrade executables of every family, in the layout the builder writes."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))

LAYOUT = [  # name, first version, is a number
    ("m_nBaudRateIndex", 1, True), ("m_nDataBitsIndex", 1, True),
    ("m_nFlowControlIndex", 1, True), ("m_nParityIndex", 1, True),
    ("m_nStopBitsIndex", 1, True), ("m_strSelectedModem", 1, False),
    ("m_strLoadModuleFile", 1, False), ("m_strFirmwareFile", 1, False),
    ("m_strUserAtCommand", 2, False), ("m_nModemFamily", 3, True),
    ("m_strBitPumpMessage", 4, False), ("m_strFirmwareRevision", 4, False),
    ("m_strResponse1", 4, False), ("m_strResponseTest", 4, False),
    ("m_strUserInfoMessage", 4, False), ("m_strResponse3", 4, False),
    ("m_strUpgradeMessage", 4, False), ("m_strWarningMessage", 4, False),
    ("m_strBrandName", 4, False), ("m_strProductName", 4, False),
    ("m_strSupportPhone", 4, False), ("m_bUpgradeAllRackModems", 5, True),
    ("m_strResponse2", 6, False), ("m_strAtCommand2", 7, False),
    ("m_strAtCommand1", 7, False), ("m_strAtCommand3", 7, False),
]


def num(n):
    return struct.pack("<I", n & 0xFFFFFFFF)


def string(s):
    b = s.encode("latin-1") if isinstance(s, str) else s
    n = len(b)
    if n < 255:
        return bytes([n]) + b
    if n < 65534:
        return b"\xff" + struct.pack("<H", n) + b
    return b"\xff\xff\xff" + num(n) + b


def settings(version, family, values):
    out = string("Korvo Zefra For Windows ZSP file %d" % version)
    for name, first, is_number in LAYOUT:
        if first > version:
            continue
        if name == "m_nModemFamily":
            out += num(family)
        elif is_number:
            out += num(values.get(name, 0))
        else:
            out += string(values.get(name, ""))
    return out


def srecord(kind, address, data):
    width = {0: 2, 1: 2, 2: 3, 3: 4, 5: 2, 7: 4, 8: 3, 9: 2}[kind]
    body = bytes([width + len(data) + 1]) + address.to_bytes(width, "big") + data
    return "S%d%s%02X" % (kind, body.hex().upper(), ~sum(body) & 0xFF)


def image(lines, eol="\r\n"):
    recs = [srecord(0, 0, b"zefra")]
    recs += [srecord(3, 0x1000 + 16 * i, bytes((i * 7 + k) & 0xFF for k in range(16)))
             for i in range(lines)]
    recs.append(srecord(7, 0, b""))
    return (eol.join(recs) + eol).encode()


def block(marker, size):
    return b"\x02" * 5 + string(marker) + num(size)


def package(program, zsp, module, firmware):
    out = program + block("ZEFRA_EXE_END_OF_FILE", len(program))
    out += zsp + block("ZEFRA_ZSP_END_OF_FILE", len(zsp))
    total = len(program) + len(zsp) + len(firmware)
    if module is not None:
        out += module + block("ZEFRA_MODULE_END_OF_FILE", len(module))
        total += len(module)
    out += firmware + block("ZEFRA_FIRMWARE_END_OF_FILE", len(firmware))
    return out + block("ZEFRA_EXE_FILE_GOOD", total)


def main():
    values = {
        "m_nBaudRateIndex": 14, "m_strSelectedModem": "Korvo Veloma on COM3",
        "m_strLoadModuleFile": "load.s37", "m_strFirmwareFile": "fw.s37",
        "m_strUserAtCommand": "at&f\r\n", "m_strUpgradeMessage": "Upgrade " * 40,
        "m_strBrandName": "Korvo", "m_strProductName": "Veloma",
        "m_strAtCommand1": "ati7", "m_strAtCommand2": "ati3", "m_strAtCommand3": "ati9",
        "m_strResponse1": "Veloma", "m_bUpgradeAllRackModems": 1,
    }
    for version in range(1, 8):
        path = os.path.join(HERE, "corpus", "settings", "v%d.zsp" % version)
        with open(path, "wb") as f:
            f.write(settings(version, version % 5, values))
    with open(os.path.join(HERE, "corpus", "settings", "long-text.zsp"), "wb") as f:
        f.write(settings(7, 1, dict(values, m_strWarningMessage="w" * 300)))
    program = b"\x7fELF" + bytes(range(256)) + b"ZEFRA_EXE_END_OF_FILE\x00"
    for family in range(5):
        zsp = settings(7, family, values)
        module = image(2) if family == 0 else None
        path = os.path.join(HERE, "corpus", "package", "family%d.exe" % family)
        with open(path, "wb") as f:
            f.write(package(program, zsp, module, image(4, "\n" if family % 2 else "\r\n")))
    with open(os.path.join(HERE, "corpus", "package", "empty-module.exe"), "wb") as f:
        f.write(package(program, settings(7, 0, values), b"", image(3)))


if __name__ == "__main__":
    main()
