#!/usr/bin/env bash
# Converts the same skies with the Linux and the Windows tool (under Wine) and
# compares every output file and the report (timings aside). The runs are
# judged by their outputs: under Wine a crashed worker can still exit 0.
# Two of the skies sit in directories with non-ASCII names, which the Windows
# tool must read from and write into.
#
#   same_bytes.sh LINUX_TOOL WINDOWS_TOOL EMULATOR MAKE_SKY SAMPLE_HDR WORKDIR
set -euo pipefail
linux_tool=$1 windows_tool=$2 emulator=$3 make_sky=$4 sample=$5 work=$6
export LC_ALL=C.UTF-8  # Wine turns the arguments into UTF-16 from the locale's encoding

rm -rf "$work"
mkdir -p "$work/inputs"

# name | arguments before the images | images (made below, in inputs/name)
cases=(
  "latlong||sky.hdr"
  "ciel-é|envSize 128 skySize 256|pano.hdr"
  "天空|envSize 128|x_pos.hdr x_neg.hdr y_pos.hdr y_neg.hdr z_pos.hdr z_neg.hdr"
)

mkdir -p "$work/inputs/latlong" "$work/inputs/ciel-é" "$work/inputs/天空"
cp "$sample" "$work/inputs/latlong/sky.hdr"
"$make_sky" "$work/inputs/ciel-é/pano.hdr" width 512 height 256 sun 0.3 -0.5 0.8 seed 7 >/dev/null
seed=11
for face in x_pos x_neg y_pos y_neg z_pos z_neg; do
  "$make_sky" "$work/inputs/天空/$face.hdr" width 128 height 128 sun 0 0.6 0.8 seed $seed >/dev/null
  seed=$((seed + 1))
done

run() {  # side case options images...
  local side=$1 name=$2 options=$3
  shift 3
  local dir="$work/$side"
  mkdir -p "$dir"
  cp -r "$work/inputs/$name" "$dir/"
  local args=()
  for image in "$@"; do args+=("$name/$image"); done
  local status=0
  # shellcheck disable=SC2086  # options are words
  if [ "$side" = linux ]; then
    (cd "$dir" && "$linux_tool" $options "${args[@]}") > "$dir/$name.out" 2> "$dir/$name.err" || status=$?
  else
    (cd "$dir" && "$emulator" "$windows_tool" $options "${args[@]}") > "$dir/$name.out" 2> "$dir/$name.err" || status=$?
  fi
  echo "$status" > "$dir/$name.status"
}

digest() {  # side case: one line per output file, then the report without timings
  local dir="$work/$1" name=$2
  (cd "$dir/$name" && find . -type f ! -name '*.hdr' | LC_ALL=C sort | xargs -d '\n' md5sum)
  grep -v ' ms$' "$dir/$name.out" || true
  cat "$dir/$name.err" "$dir/$name.status"
}

failed=0
for entry in "${cases[@]}"; do
  IFS='|' read -r name options images <<< "$entry"
  # shellcheck disable=SC2086  # images are words
  run linux "$name" "$options" $images
  # shellcheck disable=SC2086
  run windows "$name" "$options" $images
  digest linux "$name" > "$work/$name.linux"
  digest windows "$name" > "$work/$name.windows"
  files=$(find "$work/linux/$name" -name '*.dds' | wc -l)
  if [ "$files" -ne 87 ] || ! grep -q 'estimated parameters' "$work/linux/$name.out"; then
    echo "FAIL $name: the Linux run wrote $files DDS files (want 87):"
    cat "$work/linux/$name.err"
    failed=1
  elif ! diff -u "$work/$name.linux" "$work/$name.windows"; then
    echo "FAIL $name: the Windows build wrote other bytes (diff above: - Linux, + Windows)"
    failed=1
  else
    echo "ok   $name: $files DDS files and the report are the same on both"
  fi
done
exit $failed
