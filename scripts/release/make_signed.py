#!/usr/bin/env python3
"""Writes the signed archives from the kept signatures of a release:
make_signed.py FOLDER RELEASE SIGNATURES

SIGNATURES/RELEASE/PLATFORM/PROGRAM.sig is the detached signature that the
release made of that image (osslsigncode extract-signature). Where the
release's folder of them is there, each program of each zip in FOLDER
(plainsh-RELEASE-PLATFORM.zip) gets its signature attached
(osslsigncode attach-signature), and plainsh-RELEASE-PLATFORM-signed.zip is
written beside it: the same entries, the images signed, SHA256SUMS anew.
The unsigned zips are left as they are. Where there are none, nothing is
written and nothing is needed. Each attached signature must match its
image; with PLAINSH_SIGNATURE_CA set, it must also verify against that CA
file.
"""
import os
import subprocess
import sys
import tempfile
import zipfile

import make_dist
from platforms import platforms

PLATFORMS = [zip_platform for _, zip_platform, _, _, _ in platforms()]
PROGRAMS = ["plainsh.exe", "plainsh-status.exe"]


def attach(signature, image, work):
    """The image with the signature attached. osslsigncode also checks the
    certificate's chain, against PLAINSH_SIGNATURE_CA where it is set, else
    against the system's, which need not hold a code-signing CA: without
    the CA file only a digest that does not match this image is refused."""
    unsigned = os.path.join(work, "unsigned.exe")
    signed = os.path.join(work, "signed.exe")
    with open(unsigned, "wb") as f:
        f.write(image)
    ca = os.environ.get("PLAINSH_SIGNATURE_CA")
    trust = ["-CAfile", ca] if ca else []
    subprocess.run(["osslsigncode", "attach-signature", "-sigin", signature,
                    "-in", unsigned, "-out", signed] + trust,
                   capture_output=True, check=False)
    verify = subprocess.run(["osslsigncode", "verify", "-in", signed] + trust,
                            capture_output=True, text=True, check=False)
    said = verify.stdout + verify.stderr
    if not os.path.exists(signed) or "MISMATCH" in said or (ca and verify.returncode):
        sys.exit(f"make_signed.py: {signature} does not fit this build's image:\n{said[-2000:]}")
    with open(signed, "rb") as f:
        data = f.read()
    os.remove(signed)
    return data


def main(folder, release, signatures):
    kept = os.path.join(signatures, release)
    if not os.path.isdir(kept):
        return 0
    for platform in PLATFORMS:
        archive = os.path.join(folder, f"plainsh-{release}-{platform}.zip")
        with zipfile.ZipFile(archive) as zf:
            named = [(info.filename, zf.read(info)) for info in zf.infolist()
                     if info.filename != "SHA256SUMS"]
        with tempfile.TemporaryDirectory() as work:
            named = [(name, attach(os.path.join(kept, platform, f"{name}.sig"), data, work)
                      if name in PROGRAMS else data) for name, data in named]
        make_dist.write_named_zip(
            os.path.join(folder, f"plainsh-{release}-{platform}-signed.zip"), named)
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    sys.exit(main(*sys.argv[1:]))
