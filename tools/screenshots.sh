#!/usr/bin/env bash
# make screenshots: the pictures of the guide, taken from the programs themselves.
#
# Runs the window programs on an X server of this script's own (Xvfb on a free display, with
# openbox) against simulated modems, drives them by keyboard as a person would (xdotool), and
# writes each picture into docs/images as a small PNG (cropped to the windows shown, metadata
# stripped, an 8-bit palette). Run it again when a window changes and look at the pictures.
#
# Each group of pictures is one function below (linux_builder, linux_upgrade,
# windows_upgrade); a new group is one more function and one more line at the end. Windows
# pictures are taken when WINDOWS_BUILD holds zefra.exe and Wine is installed.
# Usage: tools/screenshots.sh [BUILD [WINDOWS_BUILD]]
#        ZEFRA_SCREENSHOTS="linux_upgrade ..." takes only those groups again.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
absolute() { case $1 in /*) echo "$1" ;; *) echo "$root/$1" ;; esac; }
native=$(absolute "${1:-build}")
windows=$(absolute "${2:-build-windows}")
cli=$native/src/cli/zefra-cli
gui=$native/src/gui/zefra
sim=$native/tools/modem-sim/zefra-modem-sim
window_exe=$windows/src/win32/zefra.exe
images=$root/docs/images
step_limit=${ZEFRA_SCREENSHOT_STEP_LIMIT:-60}

for program in "$cli" "$gui" "$sim"; do
  [ -x "$program" ] || { echo "screenshots: $program is missing; run make screenshots" >&2; exit 1; }
done
for tool in Xvfb openbox xdotool xprop xwininfo import convert; do
  command -v "$tool" >/dev/null ||
    { echo "screenshots: $tool is missing (tools/install-deps.sh windows installs it)" >&2; exit 1; }
done
with_windows=0
if [ -x "$window_exe" ] && command -v wine >/dev/null; then
  with_windows=1
else
  echo "screenshots: no $window_exe or no Wine: the Windows pictures are left as they are" >&2
fi

work=$(mktemp -d /tmp/zefra-screens.XXXXXX)
simpid=''
xvfbpid=''
openboxpid=''
apppid=''
cleanup() {
  for pid in $apppid $simpid; do kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
  if [ "$with_windows" = 1 ]; then WINEPREFIX=$work/prefix wineserver -k 2>/dev/null || true; fi
  for pid in $openboxpid $xvfbpid; do kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# The X server on the first free display, and openbox on it.
Xvfb -displayfd 3 -br -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfbpid=$!
for _ in $(seq 300); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || { echo "screenshots: Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }
DISPLAY=:$(head -n 1 "$work/display")
export DISPLAY
openbox >"$work/openbox.log" 2>&1 &
openboxpid=$!
for _ in $(seq 300); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done

# ---- driving the windows ------------------------------------------------------------------

window_id=''
# find_window TITLE [LIMIT]: a shown window titled exactly TITLE within LIMIT seconds (default
# the step limit); its id in window_id.
find_window() {
  local pattern deadline=$((SECONDS + ${2:-$step_limit}))
  # shellcheck disable=SC2016
  pattern="^$(printf '%s' "$1" | sed 's/[][\.*^$()+?{}|]/\\&/g')\$"
  while [ "$SECONDS" -lt "$deadline" ]; do
    window_id=$(xdotool search --onlyvisible --name "$pattern" 2>/dev/null | head -n 1 || true)
    [ -n "$window_id" ] && return 0
    sleep 0.2
  done
  return 1
}

# wait_window TITLE: find_window, or the windows shown, the screen and the program's output.
wait_window() {
  find_window "$1" && return 0
  echo "screenshots: no window \"$1\" within $step_limit s; shown:" >&2
  for id in $(xdotool search --onlyvisible --name . 2>/dev/null); do
    echo "  \"$(xdotool getwindowname "$id" 2>/dev/null)\"" >&2
  done
  import -window root /tmp/zefra-screens-failed.png 2>/dev/null &&
    echo "  the screen: /tmp/zefra-screens-failed.png" >&2
  [ -s "$work/app.log" ] && { echo "  the program's output:" >&2; tail -n 20 "$work/app.log" >&2; }
  return 1
}

# command_opens TITLE KEY...: the keys on the window last awaited until a window TITLE opens.
# A command is disabled while the modems are being detected, which may take a while on a busy
# machine: the keys are pressed again every few seconds.
command_opens() {
  local title=$1 owner=$window_id deadline=$((SECONDS + step_limit))
  shift
  while [ "$SECONDS" -lt "$deadline" ]; do
    window_id=$owner
    press "$@"
    find_window "$title" 4 && return 0
  done
  wait_window "$title"
}

# wait_gone ID: the window is no longer shown.
wait_gone() {
  local deadline=$((SECONDS + step_limit))
  while [ "$SECONDS" -lt "$deadline" ]; do
    xwininfo -id "$1" 2>/dev/null | grep -q 'IsViewable' || return 0
    sleep 0.2
  done
  echo "screenshots: window $1 still shown" >&2
  return 1
}

# press KEY...: the keys on the window last awaited, made active first.
press() {
  xdotool windowactivate --sync "$window_id" >/dev/null 2>&1 || true
  for key in "$@"; do
    xdotool key --clearmodifiers "$key"
    sleep 0.2
  done
}

# type_text TEXT: typed into the window last awaited.
type_text() {
  xdotool windowactivate --sync "$window_id" >/dev/null 2>&1 || true
  xdotool type --delay 20 "$1"
}

# frame ID: "X Y W H" of the window with its frame, on the screen.
frame() {
  local x y w h l=0 r=0 t=0 b=0 extents
  eval "$(xwininfo -id "$1" | awk '
    /Absolute upper-left X/ { print "x=" $NF } /Absolute upper-left Y/ { print "y=" $NF }
    /Width:/ { print "w=" $NF } /Height:/ { print "h=" $NF }')"
  extents=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= //p' | tr -d ',')
  [ -n "$extents" ] && read -r l r t b <<<"$extents"
  echo "$((x - l)) $((y - t)) $((w + l + r)) $((h + t + b))"
}

# shot NAME ID...: the part of the screen that holds these windows (the first one's frame
# grown to take in the others), as docs/images/NAME.png.
shot() {
  local name=$1 x0=99999 y0=99999 x1=0 y1=0 x y w h
  shift
  sleep 0.6   # the last paint
  for id in "$@"; do
    read -r x y w h <<<"$(frame "$id")"
    [ "$x" -lt "$x0" ] && x0=$x
    [ "$y" -lt "$y0" ] && y0=$y
    [ $((x + w)) -gt "$x1" ] && x1=$((x + w))
    [ $((y + h)) -gt "$y1" ] && y1=$((y + h))
  done
  [ "$x0" -lt 0 ] && x0=0
  [ "$y0" -lt 0 ] && y0=0
  import -window root -crop "$((x1 - x0))x$((y1 - y0))+$x0+$y0" +repage "$work/$name.png"
  convert "$work/$name.png" -strip +dither -colors 256 "PNG8:$images/$name.png"
  echo "   $name.png ($(stat -c %s "$images/$name.png") bytes)"
}

# ---- the simulated modem and the files of an upgrade ---------------------------------------

# An S-record image of LINES data records, CR LF line ends.
write_image() {
  awk -v n="$1" 'BEGIN {
    for (r = 0; r < n; r++) {
      a = r * 16; line = sprintf("S113%04X", a); sum = 19 + int(a / 256) + a % 256
      for (i = 0; i < 16; i++) { b = (r * 7 + i * 13) % 256; line = line sprintf("%02X", b); sum += b }
      printf "%s%02X\r\n", line, 255 - sum % 256
    }
    printf "S9030000FC\r\n"
  }' >"$2"
}

# start_modem [LINK]: a simulated Veloma modem on COM1 (ZEFRA_PORTS), and LINK pointed at it.
start_modem() {
  stop_modem
  "$sim" --family veloma --ident 'ati3=Veloma V.92 5.31' --set program-ms=3000 \
    >"$work/sim.out" 2>"$work/sim.err" &
  simpid=$!
  for _ in $(seq 100); do
    grep -q '^ZEFRA_PORTS=' "$work/sim.out" && break
    sleep 0.1
  done
  export "$(grep '^ZEFRA_PORTS=' "$work/sim.out")"
  [ -n "${1:-}" ] && ln -sfn "$(head -n 1 "$work/sim.out")" "$1"
  return 0
}
stop_modem() {
  [ -n "$simpid" ] && { kill "$simpid" 2>/dev/null || true; wait "$simpid" 2>/dev/null || true; }
  simpid=
}

# build_upgrade SETTINGS PROGRAM OUTPUT: an upgrade executable, quietly unless it fails.
build_upgrade() {
  "$cli" build "$1" --program "$2" -o "$3" --force >"$work/build.log" 2>&1 ||
    { cat "$work/build.log" >&2; return 1; }
}

# start APP [ARG...]: a program under test; ends: it ends by itself.
start() {
  "$@" </dev/null >"$work/app.log" 2>&1 &
  apppid=$!
}
ends() {
  local deadline=$((SECONDS + step_limit))
  while kill -0 "$apppid" 2>/dev/null; do
    [ "$SECONDS" -lt "$deadline" ] || { echo "screenshots: the program has not ended" >&2; return 1; }
    sleep 0.2
  done
  wait "$apppid" 2>/dev/null || true
  apppid=
}

cd "$work"
# A Veloma upgrade as the guide's walkthrough makes it, with an image that takes the modem
# some seconds, so the progress window can be seen.
write_image 600 firmware.s37
"$cli" new first.zsp --family veloma >/dev/null
"$cli" set first.zsp m_strFirmwareFile=firmware.s37 m_strLoadModuleFile=NOFILEHERE \
  m_strAtCommand1=ati3 'm_strResponse1=Veloma V.92' >/dev/null
mkdir -p "$images"

# ---- the pictures --------------------------------------------------------------------------

# The builder (Qt, Linux): the main window with a settings file open, its dialogs, a build,
# and an upgrade tried from it.
linux_builder() {
  echo "== The builder"
  start_modem
  start "$gui" first.zsp /m
  wait_window "first.zsp - Zefra"
  local main=$window_id
  xdotool windowsize --sync "$main" 720 460
  sleep 3   # the detection

  command_opens "Select Upgrade Files" ctrl+u
  local files=$window_id
  shot builder-upgrade-files "$main" "$files"
  press shift+Tab space        # Options, the button below Cancel
  wait_window "Options "
  shot builder-options "$window_id"
  press Escape
  wait_gone "$window_id"
  window_id=$files
  press Escape
  wait_gone "$files"

  window_id=$main
  command_opens "Build Executable" ctrl+e
  shot builder-build "$window_id"
  local dialog=$window_id
  press Return
  wait_gone "$dialog"
  wait_window "Build Executable"   # the box that tells it was built
  shot builder-built "$main" "$window_id"
  press Return
  wait_gone "$window_id"

  window_id=$main
  command_opens "Verify Modem Upgrade" alt+i u
  press Return
  wait_window "Select Veloma modem"
  press Return
  wait_window "Veloma Firmware Upgrade"
  sleep 8
  shot builder-upgrade "$main" "$window_id"
  wait_window Zefra
  press Return
  wait_gone "$window_id"
  shot builder-main "$main"

  # New: the file name, then the family.
  window_id=$main
  command_opens "Create New Zefra zsp" ctrl+n
  type_text second.zsp
  press Return
  wait_window "Modem Types"
  # Its radio buttons take no arrow keys: Veloma, the second row, is clicked.
  xdotool mousemove --window "$window_id" 60 75 click 1 mousemove 0 0
  shot builder-modem-types "$main" "$window_id"
  press Escape
  wait_gone "$window_id"
  window_id=$main
  press alt+F4
  wait_window "Exit Program"
  press Return
  ends
  stop_modem
}

# The upgrade executable on Linux, as the person who upgrades sees it.
linux_upgrade() {
  echo "== An upgrade executable on Linux"
  build_upgrade first.zsp "$gui" first-upgrade
  start_modem
  start ./first-upgrade
  wait_window "first-upgrade - Zefra"
  local main=$window_id
  wait_window "Verify Modem Upgrade"
  shot upgrade-verify "$main" "$window_id"
  press Return
  wait_window "Select Veloma modem"
  shot upgrade-choose "$main" "$window_id"
  press Return
  wait_window "Veloma Firmware Upgrade"
  sleep 8
  shot upgrade-progress "$main" "$window_id"
  wait_window Zefra
  shot upgrade-done "$main" "$window_id"
  press Return
  ends
  stop_modem
}

# The upgrade executable on Windows (zefra.exe under Wine as its program part). Wine's
# registry gives COM5 the path of a link here, pointed at the simulated modem (COM1 to COM4
# are the machine's own serial ports under Wine).
windows_upgrade() {
  echo "== An upgrade executable on Windows (Wine)"
  export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  wineboot --init >"$work/wineboot.log" 2>&1
  wine reg add 'HKLM\Software\Wine\Ports' /v COM5 /t REG_SZ /d "$work/com5" /f >>"$work/wineboot.log" 2>&1
  wineserver -w
  setsid wineserver -p </dev/null >"$work/wineserver.log" 2>&1
  wineboot </dev/null >>"$work/wineserver.log" 2>&1
  # The modem the builder's own try chose was on COM1, and a label that names no modem found
  # preselects none: a package for other machines is built without it.
  cp first.zsp windows.zsp
  "$cli" set windows.zsp m_strSelectedModem= >/dev/null
  build_upgrade windows.zsp "$window_exe" first-upgrade.exe
  start_modem "$work/com5"
  WINEDEBUG=-all,+msgbox start wine first-upgrade.exe
  wait_window "first-upgrade.exe - Zefra"
  local main=$window_id
  wait_window "Verify Modem Upgrade"
  shot windows-upgrade-verify "$main" "$window_id"
  press Return
  wait_window "Select Veloma modem"
  shot windows-upgrade-choose "$main" "$window_id"
  press Return
  wait_window "Veloma Firmware Upgrade"
  sleep 8
  shot windows-upgrade-progress "$main" "$window_id"
  wait_window Zefra
  shot windows-upgrade-done "$main" "$window_id"
  press Return
  ends
  stop_modem
}

# ZEFRA_SCREENSHOTS names the groups to take again (default: all of them).
for group in ${ZEFRA_SCREENSHOTS:-linux_builder linux_upgrade windows_upgrade}; do
  case $group in
    windows_*) [ "$with_windows" = 1 ] || continue ;;
  esac
  "$group"
done
echo "== The pictures are in $images: look at them before committing"
