#!/usr/bin/env bash
# Checks that code runs on an 80386: check_i386.sh OBJDUMP AS FILE
# Disassembles FILE and assembles the listing again for the 386 alone; the
# assembler knows which processor brought each instruction, so cmov, the
# 486 and Pentium additions, long nops, MMX, SSE and later are all refused.
# Prints each refused instruction with its address, and fails if there is one.
set -u
objdump=$1 as=$2 file=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One instruction a line, its address kept aside. The linker puts the empty
# constructor lists (words of all ones and zeros) at the end of .text: they
# decode as "(bad)" and as plain 386 arithmetic, never as code that runs.
"$objdump" -d --no-show-raw-insn "$file" >"$work/listing" ||
  { echo "FAILED: cannot disassemble $file"; exit 1; }
awk -F'\t' '/^ +[0-9a-f]+:\t/ && $2 != "(bad)" {
  sub(/ *<[^>]*>/, "", $2); sub(/:$/, "", $1); gsub(/ /, "", $1)
  # With symbols, branch targets come without their 0x.
  if (match($2, /^[a-z]+ +[0-9a-f]+$/)) sub(/ +/, " 0x", $2)
  # Padding shows a zero index register that the assembler does not take.
  gsub(/,%eiz,[1248]\)/, ")", $2)
  print $1 >"'"$work"'/addresses"; print $2 }' "$work/listing" >"$work/code.s"
[ -s "$work/code.s" ] || { echo "FAILED: no code in $file"; exit 1; }

"$as" --32 -march=i386 -o "$work/code.o" "$work/code.s" 2>"$work/errors"
refused=0
while IFS= read -r line; do
  number=$(sed -E -n 's/^[^:]+:([0-9]+): Error: .*/\1/p' <<<"$line")
  [ -n "$number" ] || continue
  case $line in
  *"is not supported on"* | *"unsupported instruction"*) ;;
  *) echo "FAILED: the listing does not assemble: $line"; exit 1 ;;
  esac
  echo "not on the 386: $(sed -n "${number}p" "$work/addresses"):" \
    "$(sed -n "${number}p" "$work/code.s")  (${line#*Error: })"
  refused=$((refused + 1))
done <"$work/errors"
echo "$refused instructions not on the 386"
[ "$refused" -eq 0 ]
