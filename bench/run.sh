#!/usr/bin/env bash
# Measures quorvane-cli convert against the ffmpeg command line on the same
# generated input and settings: wall time and peak memory, several runs
# alternating between the two, and prints ours/ffmpeg ratios.
#   bench/run.sh [runs] [set] [codes]  (default 5 runs of each; set "classic"
#                               (default) or "today": the formats of 新式格式
#                               from a 20 s 640x360 and a 30 s 1280x720 clip;
#                               codes: some of them only, "602 603")
# Needs a built build/quorvane-cli and the ffmpeg tool (both from ./test.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-5}
set=${2:-classic}
codes=${3:-600 601 602 603 604 605}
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
if [[ $set == today ]]; then
  # Light grain over the pattern: harder than a test pattern, as real
  # pictures are.
  ff -f lavfi -i "testsrc2=duration=30:size=1280x720:rate=30,noise=alls=6:allf=t+u" \
     -f lavfi -i "sine=frequency=330:sample_rate=48000:duration=30" \
     -c:v libx264 -preset veryfast -crf 18 -c:a aac -b:a 160k -shortest "$work/in/hd30.mp4"
fi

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
# Today's formats: the same encoder settings as the engine gives (its speed
# settings, the constant-quality level of the first video bit-rate item, hvc1,
# 4:2:0, Opus at 48 kHz, the web profile's High profile and index first).
x265="-c:v libx265 -preset faster -x265-params log-level=error -crf 28 -pix_fmt yuv420p"
svt="-c:v libsvtav1 -preset 10 -crf 35 -pix_fmt yuv420p"
vp9="-c:v libvpx-vp9 -deadline realtime -cpu-used 6 -row-mt 1 -crf 33 -b:v 0 -pix_fmt yuv420p"
aac="-c:a aac -b:a 128k -ar 48000 -ac 2"
opus="-c:a libopus -b:a 96k -ar 48000 -ac 2"
web="-c:v libx264 $x264 -crf 23 -profile:v high -pix_fmt yuv420p -movflags +faststart"
today_ref() {  # format, input, extension, ffmpeg settings...
  local code=$1 in=$2 ext=$3; shift 3
  SVT_LOG=1 ff -i "$work/in/$in" "$@" "$work/ref/$code-${in%.*}.$ext"
}
today_ours() {  # format, input
  SVT_LOG=1 "$cli" convert --format "$1" --overwrite --out "$work/ours/$1" "$work/in/$2"
}
for in in clip20.mp4 hd30.mp4; do
  n=${in%.*}
  eval "ours_600_$n() { today_ours 600 $in; }; ref_600_$n() { today_ref 600 $in mp4 \$x265 -tag:v hvc1 \$aac; }"
  eval "ours_601_$n() { today_ours 601 $in; }; ref_601_$n() { today_ref 601 $in mkv \$x265 \$opus; }"
  eval "ours_602_$n() { today_ours 602 $in; }; ref_602_$n() { today_ref 602 $in mp4 \$svt \$aac; }"
  eval "ours_603_$n() { today_ours 603 $in; }; ref_603_$n() { today_ref 603 $in webm \$svt \$opus; }"
  eval "ours_604_$n() { today_ours 604 $in; }; ref_604_$n() { today_ref 604 $in webm \$vp9 \$opus; }"
  eval "ours_605_$n() { today_ours 605 $in; }; ref_605_$n() { today_ref 605 $in mp4 \$web \$aac; }"
done
today_cases=()
for code in $codes; do
  mkdir -p "$work/ours/$code"
  today_cases+=("${code}_clip20" "${code}_hd30")
  export -f "ours_${code}_clip20" "ref_${code}_clip20" "ours_${code}_hd30" "ref_${code}_hd30"
done

export cli work x264 x265 svt vp9 aac opus web
export -f ff ours_mp3 ref_mp3 ours_h264 ref_h264 ours_jobs ref_jobs today_ref today_ours
# Peak memory of the eight-way case is the largest single process for ffmpeg;
# for ours it is the one process doing all eight.

cases=(mp3 h264 jobs)
[[ $set == today ]] && cases=("${today_cases[@]}")
for case in "${cases[@]}"; do
  for ((r = 0; r < runs; r++)); do
    measure "ours_$case"
    measure "ref_$case"
  done
done

median() { sort -n | awk '{a[NR]=$1} END {print (NR%2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }
printf '\n%-32s %8s %8s %6s %8s %8s %6s %8s %8s %7s\n' case "ours s" "ffm s" ratio "ours cpu" "ffm cpu" ratio "ours MB" "ffm MB" "x real"
for case in "${cases[@]}"; do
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
    *_clip20) label="20 s 640x360 -> ${case%%_*}" ;;
    *_hd30) label="30 s 1280x720 -> ${case%%_*}" ;;
  esac
  # Speed: seconds of media converted per second of wall time.
  case $case in *_hd30) length=30 ;; mp3) length=60 ;; jobs) length=160 ;; *) length=20 ;; esac
  awk -v l="$label" -v o="$o" -v f="$f" -v oc="$oc" -v fc="$fc" -v om="$om" -v fm="$fm" -v len="$length" \
    'BEGIN {printf "%-32s %8.2f %8.2f %6.2f %8.2f %8.2f %6.2f %8.1f %8.1f %7.2f\n", l, o, f, o / f, oc, fc, oc / fc, om / 1024, fm / 1024, len / o}'
done
echo "(medians of $runs alternating runs: wall time, CPU time (user + system); memory is the"
echo " peak resident size of one process)"
