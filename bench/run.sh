#!/usr/bin/env bash
# Measures quorvane-cli convert against the ffmpeg command line on the same
# generated input and settings: wall time and peak memory, several runs
# alternating between the two, and prints ours/ffmpeg ratios.
#   bench/run.sh [runs]        (default 5 runs of each)
# Needs a built build/quorvane-cli and the ffmpeg tool (both from ./test.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-5}
cli=$PWD/build/quorvane-cli
[[ -x $cli ]] || { echo "build first: ./test.sh" >&2; exit 2; }
[[ -x /usr/bin/time ]] || { echo "needs /usr/bin/time (Debian package 'time')" >&2; exit 2; }
work=$PWD/bench/out
rm -rf "$work"; mkdir -p "$work/in" "$work/ours" "$work/ref"
ff() { ffmpeg -hide_banner -loglevel error -nostdin -y "$@"; }

echo "making inputs..."
ff -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=60" -ac 2 "$work/in/tone60.wav"
ff -f lavfi -i "testsrc2=duration=20:size=640x360:rate=25" \
   -f lavfi -i "sine=frequency=330:sample_rate=44100:duration=20" \
   -c:v libx264 -preset veryfast -crf 18 -c:a aac -b:a 160k -shortest "$work/in/clip20.mp4"
for i in 1 2 3 4 5 6 7 8; do
  ff -f lavfi -i "sine=frequency=$((200 + 50 * i)):sample_rate=44100:duration=20" -ac 2 "$work/in/t$i.wav"
done

# The options "libx264-default" sets, as ffmpeg spells them today.
x264="-coder cabac -deblock 0:0 -cmp +chroma -partitions i8x8,i4x4,p8x8,b8x8 -motion-est hex
      -subq 7 -me_range 16 -g 250 -keyint_min 25 -sc_threshold 40 -i_qfactor 0.71 -b_strategy 1
      -qcomp 0.6 -qmin 10 -qmax 51 -qdiff 4 -bf 3 -refs 3 -direct-pred spatial -trellis 1
      -mixed-refs 1 -weightb 1 -8x8dct 1 -fast-pskip 1 -weightp smart"

# measure FUNCTION -> appends "wall_s peak_kb user_s sys_s" to $work/FUNCTION.times
measure() {
  /usr/bin/time -f "%e %M %U %S" -o "$work/last.time" bash -c "$1" >/dev/null 2>"$work/last.err" ||
    { echo "failed: $1" >&2; cat "$work/last.err" >&2; exit 1; }
  cat "$work/last.time" >> "$work/$1.times"
}

ours_mp3()  { "$cli" convert --format 100 --overwrite --out "$work/ours" "$work/in/tone60.wav"; }
ref_mp3()   { ff -i "$work/in/tone60.wav" -c:a libmp3lame -b:a 128k -ar 44100 -ac 2 "$work/ref/tone60.mp3"; }
ours_h264() { "$cli" convert --format 304 --overwrite --out "$work/ours" "$work/in/clip20.mp4"; }
ref_h264()  { ff -i "$work/in/clip20.mp4" -c:v libx264 $x264 -b:v 1200k -r 30000/1001 \
                 -c:a libmp3lame -b:a 128k -ar 44100 -ac 2 "$work/ref/clip20.mp4"; }
ours_jobs() { "$cli" convert --format 100 --overwrite --jobs 2 --out "$work/ours" "$work"/in/t?.wav; }
ref_jobs()  { printf '%s\n' "$work"/in/t?.wav | xargs -P 2 -I{} sh -c \
                'ffmpeg -hide_banner -loglevel error -nostdin -y -i "$1" -c:a libmp3lame -b:a 128k -ar 44100 -ac 2 "$2/$(basename "$1" .wav).mp3"' _ {} "$work/ref"; }
export cli work x264
export -f ff ours_mp3 ref_mp3 ours_h264 ref_h264 ours_jobs ref_jobs
# Peak memory of the eight-way case is the largest single process for ffmpeg;
# for ours it is the one process doing all eight.

for case in mp3 h264 jobs; do
  for ((r = 0; r < runs; r++)); do
    measure "ours_$case"
    measure "ref_$case"
  done
done

median() { sort -n | awk '{a[NR]=$1} END {print (NR%2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }
printf '\n%-32s %8s %8s %6s %8s %8s %6s %8s %8s\n' case "ours s" "ffm s" ratio "ours cpu" "ffm cpu" ratio "ours MB" "ffm MB"
for case in mp3 h264 jobs; do
  o=$(cut -d' ' -f1 "$work/ours_$case.times" | median)
  f=$(cut -d' ' -f1 "$work/ref_$case.times" | median)
  oc=$(awk '{print $3 + $4}' "$work/ours_$case.times" | median)
  fc=$(awk '{print $3 + $4}' "$work/ref_$case.times" | median)
  om=$(cut -d' ' -f2 "$work/ours_$case.times" | sort -n | tail -1)
  fm=$(cut -d' ' -f2 "$work/ref_$case.times" | sort -n | tail -1)
  case $case in
    mp3)  label="60 s WAV -> MP3 128k (100)" ;;
    h264) label="20 s 640x360 -> MP4 H264 (304)" ;;
    jobs) label="8 x 20 s WAV -> MP3, 2 at once" ;;
  esac
  awk -v l="$label" -v o="$o" -v f="$f" -v oc="$oc" -v fc="$fc" -v om="$om" -v fm="$fm" \
    'BEGIN {printf "%-32s %8.2f %8.2f %6.2f %8.2f %8.2f %6.2f %8.1f %8.1f\n", l, o, f, o / f, oc, fc, oc / fc, om / 1024, fm / 1024}'
done
echo "(medians of $runs alternating runs: wall time, CPU time (user + system); memory is the"
echo " peak resident size of one process)"
