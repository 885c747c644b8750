#!/usr/bin/env bash
# make demo: a whole firmware upgrade of a simulated Veloma modem.
#
# Starts zefra-modem-sim as a Veloma modem on a pseudo-terminal and writes a small settings
# file (zefra-cli new/set) with a generated S-record image next to it. With a display, it
# builds an upgrade executable from them and starts it: the upgrade runs by itself in the
# window (answer its questions) and the window closes at the end. Without a display, or with
# ZEFRA_DEMO=cli, zefra-cli upgrade runs the same upgrade in the terminal. The files stay in
# BUILD/demo for a look afterwards.
set -euo pipefail

build=${1:-build}
root=$(cd "$(dirname "$0")/.." && pwd)
case $build in /*) ;; *) build=$root/$build ;; esac
cli=$build/src/cli/zefra-cli
gui=$build/src/gui/zefra
sim=$build/tools/modem-sim/zefra-modem-sim
demo=$build/demo
for program in "$cli" "$sim"; do
  [ -x "$program" ] || { echo "demo: $program is missing; run make demo" >&2; exit 1; }
done

# Writes a Motorola S-record image of `lines` data records (32 bytes each, S3, from address
# 0x00010000), framed by an S0 header and an S7 end record, with CR LF line ends.
write_srecord_image() {
  local lines=$1 out=$2
  awk -v n="$lines" '
    function hex(v) { return sprintf("%02X", v) }
    function record(type, bytes, count,   sum, line, i) {
      line = type hex(count + 1); sum = count + 1
      for (i = 0; i < count; i++) { line = line hex(bytes[i]); sum += bytes[i] }
      printf "%s%s\r\n", line, hex(255 - sum % 256)
    }
    function address(a, bytes,   k) {
      for (k = 0; k < 4; k++) bytes[k] = int(a / 256 ^ (3 - k)) % 256
    }
    BEGIN {
      title = "zefra demo image"
      for (c = 32; c < 127; c++) ascii = ascii sprintf("%c", c)
      b[0] = 0; b[1] = 0
      for (i = 1; i <= length(title); i++) b[i + 1] = index(ascii, substr(title, i, 1)) + 31
      record("S0", b, length(title) + 2)
      for (r = 0; r < n; r++) {
        split("", b); address(65536 + r * 32, b)
        for (j = 0; j < 32; j++) b[4 + j] = (r * 37 + j * 11 + int(r / 7)) % 256
        record("S3", b, 36)
      }
      split("", b); address(65536, b); record("S7", b, 4)
    }' > "$out"
}

rm -rf "$demo"
mkdir -p "$demo"

simpid=
cleanup() {
  if [ -n "$simpid" ]; then
    kill "$simpid" 2>/dev/null || true
    wait "$simpid" 2>/dev/null || true
  fi
}
trap cleanup EXIT

echo "== Starting the simulated Veloma modem"
"$sim" --family veloma --ports 1 --ident "ati3=Veloma V.92 5.31" \
  --set "image=$demo/received.s37" >"$demo/sim.out" 2>"$demo/sim.err" &
simpid=$!
for _ in $(seq 100); do
  grep -q '^ZEFRA_PORTS=' "$demo/sim.out" && break
  kill -0 "$simpid" 2>/dev/null || { cat "$demo/sim.err" >&2; exit 1; }
  sleep 0.1
done
ports=$(grep '^ZEFRA_PORTS=' "$demo/sim.out" | head -1)
[ -n "$ports" ] || { echo "demo: the simulator announced no port" >&2; exit 1; }
export "${ports?}"
echo "   $ports"

echo "== Writing the settings file demo.zsp and the image demo-veloma.s37 in $demo"
write_srecord_image 200 "$demo/demo-veloma.s37"
"$cli" new "$demo/demo.zsp" --family veloma --force
"$cli" set "$demo/demo.zsp" \
  'm_strLoadModuleFile=NOFILEHERE' \
  'm_strFirmwareFile=demo-veloma.s37' \
  'm_strAtCommand1=ati3' \
  'm_strResponse1=Veloma V.92' \
  'm_strUserAtCommand=AT&W' \
  'm_strUpgradeMessage=This demo upgrades a simulated Veloma modem.'

status=0
if [ "${ZEFRA_DEMO:-gui}" != cli ] && [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -x "$gui" ]; then
  echo "== Building the upgrade executable demo-upgrade (zefra-cli build)"
  "$cli" build "$demo/demo.zsp" --program "$gui" -o "$demo/demo-upgrade"
  echo "== Starting demo-upgrade: answer OK to the demo's message, Yes to begin and OK to the"
  echo "   modem choice; the window closes by itself when the upgrade has ended"
  (cd "$demo" && ./demo-upgrade) || status=$?
  echo "== demo-upgrade exited with $status"
else
  if [ "${ZEFRA_DEMO:-gui}" != cli ]; then
    echo "== No display (DISPLAY and WAYLAND_DISPLAY are empty): running the zefra-cli demo instead"
  fi
  echo "== zefra-cli upgrade demo.zsp --port COM1 --yes"
  "$cli" upgrade "$demo/demo.zsp" --port COM1 --yes || status=$?
  echo "== zefra-cli exited with $status"
fi
if [ -f "$demo/received.s37" ]; then
  if cmp -s "$demo/demo-veloma.s37" "$demo/received.s37"; then
    echo "   the simulated modem received the image byte for byte"
  else
    echo "   the image the simulated modem received differs" >&2
    status=1
  fi
else
  echo "   the simulated modem received no image" >&2
  status=1
fi
exit "$status"
