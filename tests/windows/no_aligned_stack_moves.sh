#!/usr/bin/env bash
# Fails when the program holds an aligned 256- or 512-bit move to or from a
# stack slot (rsp or rbp based), listing the first few.
set -euo pipefail
objdump=$1 program=$2
found=$("$objdump" -d --no-show-raw-insn "$program" |
  grep -E '\svmov(aps|apd|dqa|dqa32|dqa64|ntps|ntpd|ntdq)\s.*%[yz]mm' | grep -E '\(%r[sb]p\)' || true)
if [ -n "$found" ]; then
  echo "aligned vector moves on the stack in $program:"
  echo "$found" | head -n 20
  exit 1
fi
echo "no aligned 256/512-bit stack moves in $program"
