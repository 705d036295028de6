#!/bin/bash
# Measures what each format's output holds beyond its streams' nominal bit
# rates, for the table of catalogue/output_sizes.cpp: every format converts a
# generated 320x240 25 fps clip (moving detail, pink-noise stereo sound) at its
# default choices, 10 s and 20 s long; the two sizes give the bytes per second
# and the fixed bytes beyond duration x (video + audio bit rate).
# Needs a built tree (build/quorvane-cli) and python3; works in bench/out/sizes.
set -euo pipefail
cd "$(dirname "$0")/.."
cli=build/quorvane-cli
work=bench/out/sizes
mkdir -p "$work"
"$cli" formats --json > "$work/formats.json"
for seconds in 10 20; do
  clip="$work/clip$seconds.mkv"
  ffmpeg -nostdin -hide_banner -loglevel error -y \
    -f lavfi -i "mandelbrot=size=320x240:rate=25,trim=duration=$seconds" \
    -f lavfi -i "anoisesrc=d=$seconds:c=pink:r=44100:a=0.3" -ac 2 \
    -c:v libx264 -qp 0 -preset ultrafast -c:a pcm_s16le "$clip"
  : > "$work/sizes$seconds.txt"
  for code in $("$cli" formats | awk '/^ +[0-9]+ /{print $1}'); do
    out="$work/out$seconds/$code"
    rm -rf "$out" && mkdir -p "$out"
    "$cli" convert --format "$code" --out "$out" "$clip" > /dev/null
    echo "$code $(stat -c %s "$out"/*)" >> "$work/sizes$seconds.txt"
  done
done
python3 - "$work" <<'PY'
import json, sys
work = sys.argv[1]
formats = json.load(open(f"{work}/formats.json"))
def sizes(n): return {int(l.split()[0]): int(l.split()[1]) for l in open(f"{work}/sizes{n}.txt")}
s10, s20 = sizes(10), sizes(20)
def rate(text): return float(text.split()[0]) * 1000 if "kbps" in text else 0.0
print("format code, extra bytes per second, extra bytes (bit-rate formats; PCM and lossless by hand)")
for f in formats:
    c = f["choices"]
    v = rate(c["video_bitrate"]["items"][c["video_bitrate"]["default"]])
    a = rate(c["audio_bitrate"]["items"][c["audio_bitrate"]["default"]])
    nominal = (v + a) / 8
    code = f["selection_code"]
    per_second = (s20[code] - s10[code]) / 10 - nominal
    fixed = s10[code] - nominal * 10 - per_second * 10
    print(f["format_code"], round(per_second), round(fixed))
PY
