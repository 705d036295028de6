#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what a desktop needs:
# both programs, the prompt sound, the menu entry, the icons, the AppStream
# metadata (validated when the validators are installed); that the installed
# copy, read-only, starts with its settings in the user's configuration
# folder and ends cleanly on SIGTERM; and that cpack builds a .deb whose
# dependencies come from the shared libraries.
#   install_tree_test.sh BUILD_DIR
set -uo pipefail
build=$(cd "$1" && pwd)
tmp=$(mktemp -d)
trap 'chmod -R u+w "$tmp"; rm -rf "$tmp"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
check_file() { [[ -s "$prefix/$1" ]] || fail "not installed: $1"; }

prefix=$tmp/usr
cmake --install "$build" --prefix "$prefix" >/dev/null || { echo "FAIL: cmake --install"; exit 1; }

id=com.quorvane.Quorvane
for f in bin/quorvane bin/quorvane-cli share/quorvane/sounds/ring001.wav \
         share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
         share/icons/hicolor/64x64/apps/$id.png share/icons/hicolor/128x128/apps/$id.png \
         share/icons/hicolor/scalable/apps/$id.svg; do
  check_file "$f"
done
[[ -x "$prefix/bin/quorvane" && -x "$prefix/bin/quorvane-cli" ]] || fail "programs not executable"

desktop=$prefix/share/applications/$id.desktop
for line in 'Exec=quorvane %F' 'Name[zh_CN]=QuorvaneMP3格式转换器' 'Icon=com.quorvane.Quorvane' \
            'Categories=AudioVideo;Audio;Video;AudioVideoEditing;'; do
  grep -qxF "$line" "$desktop" || fail "$id.desktop lacks: $line"
done
for type in audio/mpeg audio/x-wav audio/flac video/mp4 video/x-msvideo video/x-matroska; do
  grep -q "^MimeType=.*$type;" "$desktop" || fail "$id.desktop does not offer $type"
done
grep -q '^Comment=' "$desktop" || fail "$id.desktop has no Comment"

if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$desktop" || fail "desktop-file-validate"
else
  echo "note: desktop-file-validate not installed, not run"
fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml" >/dev/null ||
    fail "appstreamcli validate"
else
  echo "note: appstreamcli not installed, not run"
fi

"$prefix/bin/quorvane-cli" formats >/dev/null || fail "the installed quorvane-cli does not run"

# The installed copy, read-only, as a package leaves it under /usr: its
# settings go to $XDG_CONFIG_HOME/quorvane, nothing lands beside it.
chmod -R a-w "$prefix"
mkdir -p "$tmp/home" "$tmp/config"
HOME=$tmp/home XDG_CONFIG_HOME=$tmp/config QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy \
  DBUS_SESSION_BUS_ADDRESS=unix:path=$tmp/no-bus "$prefix/bin/quorvane" &
pid=$!
ini=$tmp/config/quorvane/option.ini
for _ in $(seq 100); do
  grep -q '^OutPath=' "$ini" 2>/dev/null && grep -q '^Overwrite_File=' "$ini" && break
  sleep 0.1
done
grep -q '^OutPath=' "$ini" 2>/dev/null || fail "the installed copy wrote no settings to $ini"
kill -TERM "$pid"
wait "$pid"
status=$?
[[ $status -eq 143 ]] || fail "the installed copy ended with status $status on SIGTERM, not 143"
[[ ! -e "$prefix/bin/option.ini" ]] || fail "option.ini was written beside the installed program"
[[ -d "$tmp/home/Quorvane视频软件/输出" ]] || fail "the default output folder was not made"

if command -v dpkg-shlibdeps >/dev/null && command -v cpack >/dev/null; then
  (cd "$build" && cpack -G DEB -B "$tmp/deb" >/dev/null) || fail "cpack -G DEB"
  deb=$(ls "$tmp"/deb/*.deb 2>/dev/null | head -1)
  if [[ -n "$deb" ]]; then
    depends=$(dpkg-deb -f "$deb" Depends)
    for p in libqt6widgets6 libavformat libsdl2 qt6-translations-l10n; do
      [[ "$depends" == *"$p"* ]] || fail ".deb does not depend on $p: $depends"
    done
    contents=$(dpkg-deb -c "$deb")
    for f in ./usr/bin/quorvane ./usr/bin/quorvane-cli ./usr/share/applications/$id.desktop \
             ./usr/share/quorvane/sounds/ring001.wav; do
      [[ "$contents" == *"$f"* ]] || fail ".deb does not hold $f"
    done
  else
    fail "cpack made no .deb"
  fi
else
  echo "note: dpkg-shlibdeps or cpack not installed, the package is not built"
fi

[[ $failures -eq 0 ]] && echo "install tree: all checks passed"
exit $((failures > 0))
