#!/usr/bin/env python3
"""Checks the application manifest of a Windows image.

check_manifest.py IMAGE  reads the resource of type 24 (RT_MANIFEST) from
the image's resource directory and checks that it is the only one, has ID 1
(the one that Windows reads when it starts a program), is well-formed XML,
asks for the asInvoker execution level and for UTF-8 as the active code
page. Prints what it found; exits with 1 if anything is missing.
"""
import struct
import sys
import xml.etree.ElementTree as ET

RT_MANIFEST = 24
ASM_V1 = "{urn:schemas-microsoft-com:asm.v1}"
ASM_V3 = "{urn:schemas-microsoft-com:asm.v3}"
SETTINGS_2019 = "{http://schemas.microsoft.com/SMI/2019/WindowsSettings}"


def fail(why):
    print(f"FAILED: {why}")
    sys.exit(1)


def manifest_bytes(image):
    """The bytes of each manifest in the image, by resource ID."""
    (pe,) = struct.unpack_from("<I", image, 0x3C)
    if image[pe:pe + 4] != b"PE\0\0":
        fail("not a PE image")
    sections, optional_size = struct.unpack_from("<H12xH", image, pe + 6)
    optional = pe + 24
    (magic,) = struct.unpack_from("<H", image, optional)
    directories = optional + {0x10B: 96, 0x20B: 112}[magic]
    resource_rva, _ = struct.unpack_from("<II", image, directories + 2 * 8)
    if not resource_rva:
        return {}
    table = []
    for i in range(sections):
        _, rva, raw_size, raw = struct.unpack_from(
            "<8xIIII", image, optional + optional_size + 40 * i)
        table.append((rva, raw_size, raw))

    def offset(rva):
        for start, size, raw in table:
            if start <= rva < start + size:
                return raw + rva - start
        fail(f"RVA {rva:#x} is in no section")

    base = offset(resource_rva)

    def entries(directory):
        named, ids = struct.unpack_from("<12xHH", image, base + directory)
        for i in range(named + ids):
            name, target = struct.unpack_from(
                "<II", image, base + directory + 16 + 8 * i)
            yield name, target

    found = {}
    for kind, types in entries(0):
        if kind != RT_MANIFEST:
            continue
        for ident, languages in entries(types & 0x7FFFFFFF):
            for _, data in entries(languages & 0x7FFFFFFF):
                rva, size = struct.unpack_from("<II", image, base + data)
                found.setdefault(ident, []).append(
                    image[offset(rva):offset(rva) + size])
    return found


def main(path):
    with open(path, "rb") as f:
        found = manifest_bytes(f.read())
    if list(found) != [1] or len(found[1]) != 1:
        fail(f"want one manifest, ID 1; found IDs {sorted(found)}")
    text = found[1][0]
    try:
        root = ET.fromstring(text)
    except ET.ParseError as error:
        fail(f"the manifest is not well-formed: {error}")
    if root.tag != ASM_V1 + "assembly" or root.get("manifestVersion") != "1.0":
        fail(f"the root is {root.tag}, manifestVersion "
             f"{root.get('manifestVersion')}")
    level = root.find(f"{ASM_V3}trustInfo/{ASM_V3}security/"
                      f"{ASM_V3}requestedPrivileges/"
                      f"{ASM_V3}requestedExecutionLevel")
    if level is None or level.get("level") != "asInvoker" or \
            level.get("uiAccess", "false") != "false":
        fail("no requestedExecutionLevel asInvoker without uiAccess")
    code_page = root.find(f"{ASM_V3}application/{ASM_V3}windowsSettings/"
                          f"{SETTINGS_2019}activeCodePage")
    if code_page is None or code_page.text != "UTF-8":
        fail("no activeCodePage UTF-8")
    print(f"ok: one manifest, ID 1, {len(text)} bytes: asInvoker, "
          "active code page UTF-8")


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    main(sys.argv[1])
