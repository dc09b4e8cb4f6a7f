#!/usr/bin/env python3
"""Holds the signed zips that `make dist` wrote from the kept signatures to
the images that were signed: check_signed.py SIGNED FOLDER RELEASE

SIGNED/PLATFORM/PROGRAM is each image as osslsigncode signed it; FOLDER
holds plainsh-RELEASE-PLATFORM-signed.zip, in which make_signed.py
attached each kept signature to the image built from the source. Each
program of each signed zip must be the signed image byte for byte: a kept
signature that fits the image but is not the one that was signed (signed
again, or another signer's) gives other bytes, which this refuses. It ends
with 1 and names each image that differs.
"""
import os
import sys
import zipfile

from make_signed import PLATFORMS, PROGRAMS


def main(signed, folder, release):
    differ = []
    for platform in PLATFORMS:
        name = f"plainsh-{release}-{platform}-signed.zip"
        with zipfile.ZipFile(os.path.join(folder, name)) as zf:
            for program in PROGRAMS:
                with open(os.path.join(signed, platform, program), "rb") as f:
                    same = zf.read(program) == f.read()
                print(f"{'ok' if same else 'FAILED'}: {name}'s {program} "
                      f"{'is' if same else 'is not'} the signed image, byte for byte")
                if not same:
                    differ.append(f"{platform}/{program}")
    if differ:
        print(f"check_signed.py: the kept signatures of {' '.join(differ)} are not those signed")
    return 1 if differ else 0


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    sys.exit(main(*sys.argv[1:]))
