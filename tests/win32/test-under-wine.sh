#!/usr/bin/env bash
# make test-windows: the Windows build under Wine, talking to the simulator through COM ports.
#
# Wine's registry key HKLM\Software\Wine\Ports gives COM5 and COM6 the paths of two links here,
# which are pointed at the pseudo-terminals of each simulator started (a link edited in Wine's
# dosdevices by hand would be undone by Wine). Then: the Windows build's unit tests (CTest,
# with a simulated Veloma modem on COM5 for the serial port's tests), and zefra-cli.exe
# upgrading a simulated Veloma modem from a settings file and from an upgrade executable built
# on Linux, and a Calvent rack of two. Then the Win32 window program, driven by keyboard
# (window-under-wine.sh). With the 32-bit build too: its zefra-cli.exe the same way, its window
# program in one upgrade, its installer (installer-under-wine.sh); without Wine's 32-bit part
# the run says so and goes on with the 64-bit programs. Then signed upgrade executables
# (signed-under-wine.sh). Every Wine program runs on an X server of the script's own (Xvfb, on
# a display it finds free) with a window manager (openbox).
# Usage: tests/win32/test-under-wine.sh NATIVE_BUILD WINDOWS_BUILD [WINDOWS_BUILD32]
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
absolute() { case $1 in /*) echo "$1" ;; *) echo "$root/$1" ;; esac; }
native=$(absolute "$1")
windows=$(absolute "$2")
windows32=${3:+$(absolute "$3")}
started=$SECONDS
cli=$native/src/cli/zefra-cli
sim=$native/tools/modem-sim/zefra-modem-sim
cli_exe=$windows/src/cli/zefra-cli.exe
# Program parts: small programs of each system that carry the window program's mark (the Qt
# window program is Linux only, and the Win32 one does not exist yet).
standin=$native/tests/zefra_window_stand_in
standin_exe=$windows/tests/win32/zefra_window_stand_in.exe
for program in "$cli" "$sim" "$cli_exe" "$standin" "$standin_exe"; do
  [ -x "$program" ] || { echo "test-windows: $program is missing" >&2; exit 1; }
done

for tool in Xvfb openbox xdotool xprop xwininfo import; do
  command -v "$tool" >/dev/null ||
    { echo "test-windows: $tool is missing (tools/install-deps.sh windows installs it)" >&2; exit 1; }
done

work=$(mktemp -d /tmp/zefra-wine.XXXXXX)
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
simpid=''
xvfbpid=''
openboxpid=''
cleanup() {
  [ -n "$simpid" ] && { kill "$simpid" 2>/dev/null || true; wait "$simpid" 2>/dev/null || true; }
  wineserver -k 2>/dev/null || true
  for pid in $openboxpid $xvfbpid; do kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# An X server on the first free display (Xvfb writes its number to fd 3 when it is ready),
# and openbox on it: a fixed number could be taken by another run on the same machine.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfbpid=$!
for _ in $(seq 300); do
  [ -s "$work/display" ] && break
  kill -0 "$xvfbpid" 2>/dev/null || break
  sleep 0.1
done
[ -s "$work/display" ] || { echo "test-windows: Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }
DISPLAY=:$(head -n 1 "$work/display")
export DISPLAY
openbox >"$work/openbox.log" 2>&1 &
openboxpid=$!
for _ in $(seq 300); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done
xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' ||
  { echo "test-windows: openbox did not start" >&2; cat "$work/openbox.log" >&2; exit 1; }

failures=0
check() {  # NAME COMMAND...: runs it, counts a failure
  local name=$1
  shift
  if "$@"; then echo "ok   $name"; else echo "FAIL $name"; failures=$((failures + 1)); fi
}

echo "== Wine prefix in $work"
wineboot --init >"$work/wineboot.log" 2>&1
for n in 5 6; do
  wine reg add 'HKLM\Software\Wine\Ports' /v "COM$n" /t REG_SZ /d "$work/com$n" /f \
    >>"$work/wineboot.log" 2>&1
done
wineserver -w
# The server is started here, with its output in a file and no terminal: one that a program
# under test started would take the simulator's pseudo-terminal as its own.
setsid wineserver -p </dev/null >"$work/wineserver.log" 2>&1
# Wine's own services start with the first program and would hold that program's output
# open (CTest waits for its end): they are started here, with their output in the file too.
wineboot </dev/null >>"$work/wineserver.log" 2>&1

# The 32-bit programs run when Wine has its 32-bit part (Debian's wine32:i386).
cli32_exe=
window32_exe=
if [ -n "$windows32" ]; then
  for program in "$windows32/src/cli/zefra-cli.exe" "$windows32/src/win32/zefra.exe"; do
    [ -x "$program" ] || { echo "test-windows: $program is missing" >&2; exit 1; }
  done
  if wine "$windows32/src/cli/zefra-cli.exe" version </dev/null >"$work/wine32.log" 2>&1; then
    cli32_exe=$windows32/src/cli/zefra-cli.exe
    window32_exe=$windows32/src/win32/zefra.exe
  else
    echo "test-windows: Wine cannot run 32-bit programs here (without its 32-bit part," \
         "wine32:i386, which tools/install-deps.sh windows installs where the kernel runs" \
         "32-bit programs): the 32-bit programs are not tested; the 64-bit ones are, and the" \
         "64-bit build's installer"
    sed 's/^/  /' "$work/wine32.log" | head -n 5
  fi
fi

# start_modems FAMILY COUNT PRODUCT [SIMULATOR OPTION...]: a simulator whose modems become
# COM5, COM6...
start_modems() {
  stop_modems
  rm -f "$work"/got*.s37
  "$sim" -n "$2" --family "$1" --ident "ati3=$3 2.10" --set "image=$work/got{n}.s37" \
    --set program-ms=100 "${@:4}" >"$work/sim.out" 2>"$work/sim.err" &
  simpid=$!
  for _ in $(seq 100); do
    grep -q '^ZEFRA_PORTS=' "$work/sim.out" && break
    sleep 0.1
  done
  local n=5
  for device in $(head -n "$2" "$work/sim.out"); do
    ln -sfn "$device" "$work/com$n"
    n=$((n + 1))
  done
}
stop_modems() {
  [ -n "$simpid" ] && { kill "$simpid" 2>/dev/null || true; wait "$simpid" 2>/dev/null || true; }
  simpid=
}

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

cd "$work"
write_image 200 fw.s37
settings() {  # FILE FAMILY PRODUCT
  "$cli" new "$1" --family "$2" --force >/dev/null
  "$cli" set "$1" m_strFirmwareFile=fw.s37 m_strLoadModuleFile=NOFILEHERE m_strAtCommand1=ati3 \
    "m_strResponse1=$3" m_nBaudRateIndex=13 m_nParityIndex=4 m_bUpgradeAllRackModems=1 >/dev/null
}
settings veloma.zsp veloma Veloma
settings rack.zsp calvent Calvent
"$cli" build veloma.zsp --program "$standin" -o veloma-upgrade >/dev/null

echo "== Unit tests of the Windows build (a simulated Veloma modem on COM5)"
start_modems veloma 1 Veloma
check "ctest under Wine" env ZEFRA_TEST_PORT=COM5 \
  ctest --test-dir "$windows" --output-on-failure -j 1

received() { for n in "$@"; do cmp -s fw.s37 "$work/got$n.s37" || return 1; done; }
upgrade() {  # LOG FILE PORT...: zefra-cli.exe upgrade, its output in LOG
  local log=$1 file=$2
  shift 2
  local ports=()
  for p in "$@"; do ports+=(--port "$p"); done
  wine "$cli_exe" upgrade "$file" "${ports[@]}" --yes </dev/null >"$log" 2>&1
}

# The same texts and outcome as on Linux, where COM64 has no device either; only the line that
# gives the system's own reason differs.
same_as_linux() {
  local code=0 native_code=0
  wine "$cli_exe" "$@" </dev/null >windows.out 2>windows.err || code=$?
  env -u ZEFRA_PORTS "$cli" "$@" </dev/null >linux.out 2>linux.err || native_code=$?
  [ "$code" = "$native_code" ] && [ "$code" != 0 ] &&
    diff <(tr -d '\r' <windows.err | grep -v '^zefra-cli: COM64') \
         <(grep -v '^zefra-cli: COM64' linux.err) &&
    diff <(tr -d '\r' <windows.out) linux.out
}
# cli_checks BITS CLI_EXE: zefra-cli.exe of one word size against the simulator; the logs are
# named after the word size.
cli_checks() {
  local bits=$1 cli_exe=$2
  start_modems veloma 1 Veloma
  check "$bits: Veloma upgrade from a settings file" upgrade "$bits-veloma.log" veloma.zsp COM5
  check "$bits:   the modem received the image" received 1

  start_modems veloma 1 Veloma
  check "$bits: inspect an upgrade executable built on Linux" \
    sh -c "wine '$cli_exe' inspect veloma-upgrade | grep -q 'fw.s37'"
  check "$bits: extract its firmware byte for byte" \
    sh -c "wine '$cli_exe' extract veloma-upgrade --firmware out.s37 >/dev/null && cmp -s fw.s37 out.s37"
  check "$bits: Veloma upgrade from that upgrade executable" upgrade "$bits-veloma-exe.log" veloma-upgrade COM5
  check "$bits:   the modem received the image" received 1

  # An upgrade executable built on Windows, with a marked Windows program as its program part;
  # a Linux program, even a marked one, and zefra-cli.exe itself are refused there.
  check "$bits: build with a marked Windows program as the program part" \
    sh -c "wine '$cli_exe' build veloma.zsp --program '$standin_exe' -o veloma-win.exe >$bits-build.log 2>&1 &&
           wine '$cli_exe' inspect veloma-win.exe | grep -q 'fw.s37'"
  check "$bits:   a Linux program is refused as its program part" \
    sh -c "! wine '$cli_exe' build veloma.zsp --program '$standin' -o refused.exe >$bits-refused.log 2>&1 &&
           grep -q 'is a program for another processor, not the Zefra window program' $bits-refused.log"
  check "$bits:   zefra-cli.exe is refused as its program part" \
    sh -c "! wine '$cli_exe' build veloma.zsp --program '$cli_exe' -o refused.exe >$bits-refused-cli.log 2>&1 &&
           grep -q 'is another program, not the Zefra window program' $bits-refused-cli.log"

  start_modems veloma 1 Veloma
  check "$bits: no --port: Wine's telephony lists no line, COM1 to COM65 are probed" \
    upgrade "$bits-probed.log" veloma.zsp
  check "$bits:   the modem received the image" received 1

  start_modems calvent 2 Calvent
  check "$bits: Calvent rack of two upgraded through COM5 and COM6" upgrade "$bits-rack.log" rack.zsp COM5 COM6
  check "$bits:   both modems received the image" received 1 2

  stop_modems
  check "$bits: an absent COM port: the texts and outcome of Linux" \
    same_as_linux upgrade veloma.zsp --port COM64 --yes
}

echo "== zefra-cli.exe against the simulator"
cli_checks 64-bit "$cli_exe"
if [ -n "$cli32_exe" ]; then
  echo "== The 32-bit zefra-cli.exe against the simulator"
  cli_checks 32-bit "$cli32_exe"
fi

# shellcheck source=tests/win32/names-under-wine.sh
. "$root/tests/win32/names-under-wine.sh"

# shellcheck source=tests/win32/window-under-wine.sh
. "$root/tests/win32/window-under-wine.sh"
# shellcheck source=tests/win32/builder-under-wine.sh
. "$root/tests/win32/builder-under-wine.sh"
# shellcheck source=tests/win32/signed-under-wine.sh
. "$root/tests/win32/signed-under-wine.sh"
# shellcheck source=tests/win32/installer-under-wine.sh
. "$root/tests/win32/installer-under-wine.sh"

if [ "$failures" -ne 0 ]; then
  for log in *.log names/*/*.log names/*/*/*.log; do
    [ -f "$log" ] && { echo "--- $log"; cat "$log"; }
  done
  echo "test-windows: $failures failed ($((SECONDS - started)) s)" >&2
  exit 1
fi
echo "test-windows: all passed in $((SECONDS - started)) s"
