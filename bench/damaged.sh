#!/usr/bin/env bash
# How many damaged files convert: makes small files of eleven kinds, twenty
# damaged variants of each (cut short at 10 % to 90 %, stretches of noise or
# zeros written over the middle, scattered small bursts of noise, a stretch
# cut out), and converts every variant with quorvane-cli and with the ffmpeg
# command line. A conversion counts when it ends with status 0 and its output
# decodes from end to end (`ffmpeg -v error -f null -` exits 0). Prints one
# line per kind and the totals.
#   bench/damaged.sh [quorvane-cli] [other quorvane-cli to compare]
# Files go to bench/out/damaged/ (ignored by git). Needs ffmpeg, dd, timeout.
set -euo pipefail
cd "$(dirname "$0")"
cli=${1:-../build/quorvane-cli}
other=${2:-}
work=out/damaged
rm -rf "$work"
mkdir -p "$work/orig" "$work/var" "$work/out"

ff() { ffmpeg -nostdin -hide_banner -v error -y "$@"; }
pic=(-f lavfi -i testsrc=size=320x240:rate=25:duration=4)
snd=(-f lavfi -i sine=frequency=440:sample_rate=44100:duration=4)

ff "${pic[@]}" "${snd[@]}" -c:v mpeg4 -c:a aac "$work/orig/index-last.mp4"
ff "${pic[@]}" "${snd[@]}" -c:v mpeg4 -c:a aac -movflags +faststart "$work/orig/index-first.mp4"
ff "${pic[@]}" "${snd[@]}" -c:v mpeg4 -c:a aac -g 25 -movflags frag_keyframe "$work/orig/fragmented.mp4"
ff "${pic[@]}" "${snd[@]}" -c:v libx264 -preset ultrafast -c:a aac "$work/orig/h264.mkv"
ff "${pic[@]}" "${snd[@]}" -c:v mpeg4 -c:a libmp3lame "$work/orig/xvid.avi"
ff "${pic[@]}" "${snd[@]}" -c:v mpeg2video -c:a mp2 "$work/orig/mpeg2.ts"
ff "${snd[@]}" -c:a libmp3lame "$work/orig/song.mp3"
ff "${snd[@]}" -c:a flac "$work/orig/song.flac"
ff "${snd[@]}" -c:a libvorbis "$work/orig/song.ogg"
ff "${snd[@]}" "$work/orig/song.wav"
ff "${snd[@]}" -c:a aac "$work/orig/song.m4a"

noise() {  # noise N BYTES: deterministic noise bytes
  { ffmpeg -nostdin -v quiet -f lavfi -i "anoisesrc=seed=$1:sample_rate=48000:d=10" -f u8 - || true; } | head -c "$2"
}
over() {  # over FILE OFFSET: writes stdin over FILE at OFFSET
  dd of="$1" bs=1 seek="$2" conv=notrunc status=none
}

for orig in "$work"/orig/*; do
  base=$(basename "$orig")
  size=$(stat -c %s "$orig")
  for pct in 10 20 30 40 50 60 70 80 90; do
    head -c $((size * pct / 100)) "$orig" > "$work/var/$base.cut$pct.${base##*.}"
  done
  for pct in 20 35 50 65 80; do
    f="$work/var/$base.noise$pct.${base##*.}"
    cp "$orig" "$f"
    noise "$pct" $((size / 50)) | over "$f" $((size * pct / 100))
  done
  for pct in 30 60; do
    f="$work/var/$base.zero$pct.${base##*.}"
    cp "$orig" "$f"
    head -c $((size / 20)) /dev/zero | over "$f" $((size * pct / 100))
  done
  for seed in 1 2 3; do
    f="$work/var/$base.bursts$seed.${base##*.}"
    cp "$orig" "$f"
    for k in $(seq 1 20); do
      noise $((seed * 100 + k)) 16 | over "$f" $((size / 10 + (size * 9 / 10) * k / 21 + seed * 97))
    done
  done
  f="$work/var/$base.gap50.${base##*.}"
  { head -c $((size / 2)) "$orig"; tail -c $((size / 2 - size / 20)) "$orig"; } > "$f"
done

decodes() { [[ -s "$1" ]] && timeout 60 ffmpeg -nostdin -v error -i "$1" -f null - 2>/dev/null; }

declare -A ours theirs ffmpegs total
tools=(ours)
[[ -n "$other" ]] && tools+=(theirs)
for f in "$work"/var/*; do
  name=$(basename "$f")
  kind=${name%%.cut*}; kind=${kind%%.noise*}; kind=${kind%%.zero*}; kind=${kind%%.bursts*}; kind=${kind%%.gap*}
  total[$kind]=$(( ${total[$kind]:-0} + 1 ))
  case "$kind" in
    song.*) code=100; ext=mp3; args=(-vn -c:a libmp3lame -b:a 128k) ;;
    *)      code=201; ext=mp4; args=(-c:v mpeg4 -c:a libmp3lame) ;;
  esac
  for tool in "${tools[@]}"; do
    bin=$cli; [[ $tool == theirs ]] && bin=$other
    rm -rf "$work/out/$tool"; mkdir -p "$work/out/$tool"
    if timeout 120 "$bin" convert --format "$code" --out "$work/out/$tool" "$f" >/dev/null 2>&1 &&
       decodes "$work/out/$tool/${name%.*}.$ext"; then
      [[ $tool == ours ]] && ours[$kind]=$(( ${ours[$kind]:-0} + 1 ))
      [[ $tool == theirs ]] && theirs[$kind]=$(( ${theirs[$kind]:-0} + 1 ))
    fi
  done
  out="$work/out/ffmpeg.$ext"
  if timeout 120 ffmpeg -nostdin -v quiet -y -i "$f" "${args[@]}" "$out" && decodes "$out"; then
    ffmpegs[$kind]=$(( ${ffmpegs[$kind]:-0} + 1 ))
  fi
done

printf '%-20s %8s %8s %8s %8s\n' kind variants ours "${other:+other}" ffmpeg
t=0; o=0; h=0; g=0
for kind in $(printf '%s\n' "${!total[@]}" | sort); do
  printf '%-20s %8d %8d %8s %8d\n' "$kind" "${total[$kind]}" "${ours[$kind]:-0}" \
    "${other:+${theirs[$kind]:-0}}" "${ffmpegs[$kind]:-0}"
  t=$((t + total[$kind])); o=$((o + ${ours[$kind]:-0})); h=$((h + ${theirs[$kind]:-0})); g=$((g + ${ffmpegs[$kind]:-0}))
done
printf '%-20s %8d %8d %8s %8d\n' all "$t" "$o" "${other:+$h}" "$g"
