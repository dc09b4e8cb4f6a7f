#!/usr/bin/env bash
# The signing chain of the release, with a certificate of its own:
# check_signatures.sh ARCHIVES RELEASE SOURCE_DIR WORK_DIR
# A throwaway CA (openssl) certifies a code-signing key; each image of the
# release's zips in ARCHIVES is signed with it (osslsigncode sign), and its
# signature extracted, as the release does. make_signed.py, `make dist`'s
# step, then attaches those kept signatures to this build's images: each
# signed image must be the same bytes as the one signed, and verify
# against the CA; the unsigned zips must stay as they were. An image of
# other bytes, given another's kept signature, must fail to verify.
set -u
archives=$1 release=$2 source_dir=$3 work=$4
# shellcheck source=tests/image/checks.sh
. "$(dirname "$0")/checks.sh"
quiet() { "$@" >>"$work/log" 2>&1; }
stop() { cat "$work/log"; echo "FAILED: $*"; exit 1; }
unpack() { python3 -m zipfile -e "$1" "$2"; }
rm -rf "$work"
mkdir -p "$work/ca" "$work/folder" "$work/signed"
cd "$work/ca" || exit 1
printf '%s\n' basicConstraints=CA:FALSE keyUsage=digitalSignature \
  extendedKeyUsage=codeSigning >signer.ext
quiet openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem \
  -days 2 -subj "/CN=plainsh test CA, $(date +%s)" || stop "the throwaway CA"
quiet openssl req -newkey rsa:2048 -nodes -keyout signer.key -out signer.csr \
  -subj "/CN=plainsh test signer" || stop "the signer's key"
quiet openssl x509 -req -in signer.csr -CA ca.pem -CAkey ca.key \
  -CAcreateserial -out signer.pem -days 2 -extfile signer.ext ||
  stop "the signer's certificate"

platforms=$(python3 "$source_dir/scripts/release/platforms.py")
cp "$archives"/plainsh-"$release"-*.zip "$work/folder/"
rm -f "$work"/folder/*-signed.zip
for platform in $platforms; do
  mkdir -p "$work/signatures/$release/$platform" "$work/signed/$platform"
  unpack "$work/folder/plainsh-$release-$platform.zip" \
    "$work/signed/$platform/unsigned"
  for program in plainsh.exe plainsh-status.exe; do
    signed=$work/signed/$platform/$program
    quiet osslsigncode sign -certs signer.pem -key signer.key -h sha256 \
      -in "$work/signed/$platform/unsigned/$program" -out "$signed" ||
      stop "signing $platform/$program"
    quiet osslsigncode extract-signature -in "$signed" \
      -out "$work/signatures/$release/$platform/$program.sig" ||
      stop "extracting $platform/$program's signature"
  done
done
echo "ok: each image signed by the throwaway CA's signer, its signature kept"

export PLAINSH_SIGNATURE_CA=$work/ca/ca.pem
quiet python3 "$source_dir/scripts/release/make_signed.py" "$work/folder" \
  "$release" "$work/signatures" || stop make_signed.py
for platform in $platforms; do
  zip=plainsh-$release-$platform
  check "$zip.zip is as it was" cmp -s "$work/folder/$zip.zip" "$archives/$zip.zip"
  unpack "$work/folder/$zip-signed.zip" "$work/attached/$platform"
  for program in plainsh.exe plainsh-status.exe; do
    got=$work/attached/$platform/$program
    check "$zip-signed.zip's $program verifies against the CA" \
      quiet osslsigncode verify -CAfile "$work/ca/ca.pem" -in "$got"
  done
  check "$zip-signed.zip's SHA256SUMS" \
    sh -c "cd '$work/attached/$platform' && sha256sum -c --quiet SHA256SUMS"
done

# The release's own check: the signed zips hold the signed images.
check "check_signed.py: every image with its kept signature is the signed one" \
  quiet python3 "$source_dir/scripts/release/check_signed.py" "$work/signed" \
  "$work/folder" "$release"

# A kept signature that fits the image but is not the one that was signed:
# plainsh.exe signed again, with another description. make_signed.py takes
# it; the check names the image.
quiet osslsigncode sign -certs "$work/ca/signer.pem" -key "$work/ca/signer.key" \
  -h sha256 -n "signed again" -in "$work/signed/win32-i386/unsigned/plainsh.exe" \
  -out "$work/again.exe" || stop "signing plainsh.exe again"
cp -r "$work/signatures" "$work/planted"
rm "$work/planted/$release/win32-i386/plainsh.exe.sig"
quiet osslsigncode extract-signature -in "$work/again.exe" \
  -out "$work/planted/$release/win32-i386/plainsh.exe.sig" || stop "extracting it"
cp -r "$work/folder" "$work/planted-folder"
quiet python3 "$source_dir/scripts/release/make_signed.py" "$work/planted-folder" \
  "$release" "$work/planted" || stop "make_signed.py with the planted signature"
planted=$(python3 "$source_dir/scripts/release/check_signed.py" "$work/signed" \
  "$work/planted-folder" "$release")
check "check_signed.py refuses the planted signature, naming its image" \
  test "$?" = 1 -a -n "$(grep -x "check_signed.py: .* win32-i386/plainsh.exe are not those signed" <<<"$planted")"

# plainsh.exe's signature on plainsh-status.exe: other bytes, so no match.
quiet osslsigncode attach-signature \
  -sigin "$work/signatures/$release/win32-i386/plainsh.exe.sig" \
  -CAfile "$work/ca/ca.pem" -in "$work/signed/win32-i386/unsigned/plainsh-status.exe" \
  -out "$work/mismatched.exe"
verified=$(osslsigncode verify -CAfile "$work/ca/ca.pem" -in "$work/mismatched.exe" 2>&1)
check "another image with plainsh.exe's kept signature fails to verify: its digest differs" \
  test -e "$work/mismatched.exe" -a "$?" != 0 -a -n "$(grep MISMATCH <<<"$verified")"
check "make_signed.py refuses a kept signature that does not fit" sh -c "
  cp '$work/signatures/$release/win32-i386/plainsh.exe.sig' \
     '$work/signatures/$release/win32-i386/plainsh-status.exe.sig' &&
  ! python3 '$source_dir/scripts/release/make_signed.py' '$work/folder' '$release' \
     '$work/signatures' >>'$work/log' 2>&1"
echo "$failures failed"
[ "$failures" -eq 0 ]
