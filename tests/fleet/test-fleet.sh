#!/usr/bin/env bash
# make test-fleet: the Ansible rollout of deploy/ansible against four hosts that are all this
# machine, reached over ssh on the loopback through an sshd this test starts. Each host has
# its own simulated Calvent rack (zefra-modem-sim, its own ZEFRA_PORTS) and its own folders;
# one host's second modem stops answering in the middle of the image.
#
# The hosts run zefra-cli from this build (zefra_cli), not an installed .deb: installing the
# package would change the machine the test runs on.
#
# Usage: tests/fleet/test-fleet.sh BUILD
set -euo pipefail

build=${1:-build}
root=$(cd "$(dirname "$0")/../.." && pwd)
case $build in /*) ;; *) build=$root/$build ;; esac
cli=$build/src/cli/zefra-cli
sim=$build/tools/modem-sim/zefra-modem-sim
for program in "$cli" "$sim" /usr/sbin/sshd "$(command -v ansible-playbook)"; do
  [ -x "$program" ] || { echo "test-fleet: $program is missing" >&2; exit 1; }
done

t=$(mktemp -d /tmp/zefra-fleet.XXXXXX)
pids=()
sshd_pid=
failures=0
cleanup() {
  stop_ssh_master
  for pid in "${pids[@]}" $sshd_pid; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}" $sshd_pid; do wait "$pid" 2>/dev/null || true; done
  if [ "${ZEFRA_FLEET_KEEP:-}" = 1 ]; then echo "test-fleet: files kept in $t"; else rm -rf "$t"; fi
}
trap cleanup EXIT
trap 'exit 143' TERM
trap 'exit 130' INT

# The connection ssh keeps open between Ansible's tasks (ControlPersist, one per address and
# port: a fixed path would carry every host over it, the unreachable one too) is this test's.
stop_ssh_master() {
  [ -n "${port:-}" ] || return 0
  ssh -q -p "$port" -o ControlPath="$t/ssh/cm-%C" -O exit 127.0.0.1 2>/dev/null || true
}
say() { echo "test-fleet: $(date +%T) $*"; }
fail() { echo "test-fleet: FAIL: $*" >&2; failures=$((failures + 1)); }
check() { # check "what" command...
  local what=$1; shift
  if "$@"; then say "ok: $what"; else fail "$what"; fi
}

free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# --- sshd on the loopback, with a host key and a client key of its own -------------------
mkdir -p "$t/ssh"
ssh-keygen -q -t ed25519 -N '' -f "$t/ssh/host_key"
ssh-keygen -q -t ed25519 -N '' -f "$t/ssh/client_key"
cp "$t/ssh/client_key.pub" "$t/ssh/authorized_keys"
port=$(free_port)
cat > "$t/ssh/sshd_config" <<CONF
ListenAddress 127.0.0.1
Port $port
HostKey $t/ssh/host_key
AuthorizedKeysFile $t/ssh/authorized_keys
PidFile $t/ssh/sshd.pid
PasswordAuthentication no
KbdInteractiveAuthentication no
PubkeyAuthentication yes
UsePAM no
StrictModes no
PermitRootLogin prohibit-password
Subsystem sftp internal-sftp
CONF
echo "[127.0.0.1]:$port $(cat "$t/ssh/host_key.pub")" > "$t/ssh/known_hosts"
# The privilege separation folder sshd wants when it runs as root.
[ "$(id -u)" -ne 0 ] || mkdir -p /run/sshd
/usr/sbin/sshd -D -f "$t/ssh/sshd_config" -E "$t/ssh/sshd.log" &
sshd_pid=$!
for _ in $(seq 50); do
  ssh -q -p "$port" -i "$t/ssh/client_key" -o IdentitiesOnly=yes -o BatchMode=yes \
    -o UserKnownHostsFile="$t/ssh/known_hosts" -o StrictHostKeyChecking=yes -o ConnectTimeout=2 \
    127.0.0.1 true 2>/dev/null && break
  sleep 0.2
done
check "sshd answers on 127.0.0.1:$port" ssh -q -p "$port" -i "$t/ssh/client_key" \
  -o IdentitiesOnly=yes -o BatchMode=yes -o UserKnownHostsFile="$t/ssh/known_hosts" \
  -o StrictHostKeyChecking=yes 127.0.0.1 true
[ "$failures" -eq 0 ] || { cat "$t/ssh/sshd.log" >&2; exit 1; }

# --- the upgrade: a Calvent settings file and its image ----------------------------------
mkdir -p "$t/input"
awk 'BEGIN {
  for (r = 0; r < 120; r++) {
    a = r * 16; line = sprintf("S113%04X", a); sum = 19 + int(a / 256) + a % 256
    for (i = 0; i < 16; i++) { b = (r * 7 + i * 13) % 256; line = line sprintf("%02X", b); sum += b }
    printf "%s%02X\r\n", line, 255 - sum % 256
  }
  printf "S9030000FC\r\n"
}' > "$t/input/firmware.s37"
"$cli" new "$t/input/rack.zsp" --family calvent >/dev/null
"$cli" set "$t/input/rack.zsp" m_strFirmwareFile=firmware.s37 m_strLoadModuleFile=NOFILEHERE \
  m_strAtCommand1=ati3 'm_strResponse1=Calvent' m_bUpgradeAllRackModems=1 >/dev/null
version=$("$cli" --version | sed 's/^zefra-cli //')
sha() { sha256sum "$1" | cut -d' ' -f1; }

# --- each host's rack: two simulated modems on pseudo-terminals --------------------------
# start_rack HOST [SIM OPTIONS...]: the host's ZEFRA_PORTS value in $ports
start_rack() {
  local host=$1; shift
  mkdir -p "$t/hosts/$host"
  timeout 1500 "$sim" -n 2 --family calvent --ident 'ati3=Calvent 2.14' \
    --set "image=$t/hosts/$host/received-{n}.s37" "$@" > "$t/hosts/$host/sim.out" &
  pids+=($!)
  for _ in $(seq 50); do
    grep -q '^ZEFRA_PORTS=' "$t/hosts/$host/sim.out" && break
    sleep 0.1
  done
  ports=$(sed -n 's/^ZEFRA_PORTS=//p' "$t/hosts/$host/sim.out")
}

cat > "$t/ansible.cfg" <<CONF
[defaults]
collections_path = $root/deploy/ansible
inventory = $t/inventory.yml
local_tmp = $t/ansible-local
remote_tmp = $t/ansible-remote
retry_files_enabled = false
interpreter_python = auto_silent
timeout = 10
[ssh_connection]
pipelining = true
ssh_args = -o IdentitiesOnly=yes -o BatchMode=yes -o UserKnownHostsFile=$t/ssh/known_hosts -o StrictHostKeyChecking=yes -o ControlMaster=auto -o ControlPersist=60s -o ControlPath=$t/ssh/cm-%C
CONF
export ANSIBLE_CONFIG=$t/ansible.cfg ANSIBLE_HOME=$t/ansible-home ANSIBLE_NOCOLOR=1

# host_entry NAME ZEFRA_PORTS [extra yaml lines]
host_entry() {
  local name=$1 ports=$2; shift 2
  echo "        $name:"
  echo "          ansible_port: $port"
  echo "          zefra_workdir: $t/hosts/$name/work"
  echo "          zefra_environment: {ZEFRA_PORTS: \"$ports\"}"
  for line in "$@"; do echo "          $line"; done
}
common_vars() {
  cat <<VARS
  vars:
    ansible_host: 127.0.0.1
    ansible_user: $(id -un)
    ansible_ssh_private_key_file: $t/ssh/client_key
    ansible_python_interpreter: /usr/bin/python3
    zefra_version: "$version"
    zefra_cli: $cli
    zefra_upgrade_file: $t/input/rack.zsp
    zefra_images: [$t/input/firmware.s37]
    zefra_sha256: {rack.zsp: $(sha "$t/input/rack.zsp"), firmware.s37: $(sha "$t/input/firmware.s37")}
    zefra_ports: [COM1, COM2]
    zefra_rack: all
    zefra_results_dir: $t/results
VARS
}

# playbook LOG [PLAYBOOK] [ansible-playbook options...]: the rollout (or PLAYBOOK), bounded
# in time
playbook() {
  local log=$1 book=$root/deploy/ansible/ansible_collections/korvo/zefra/playbooks/rollout.yml
  shift
  case ${1:-} in *.yml) book=$1; shift ;; esac
  timeout 480 ansible-playbook "$book" "$@" > "$log" 2>&1
}
# The hosts of each batch, in order: those that ran the role's first task on the host.
batches() {
  awk '/^TASK \[korvo.zefra.upgrade : Ask zefra-cli for its version\]/ { if (b != "") print b; b = ""; on = 1; next }
       /^TASK / { if (on && b != "") { print b; b = "" } on = 0 }
       on && /^(ok|fatal|unreachable): \[/ { h = $2; gsub(/[\[\]:]/, "", h); b = b (b == "" ? "" : " ") h }
       END { if (b != "") print b }' "$1" | paste -sd '|'
}
summary_status() { # HOST: its status in the fleet summary
  python3 -c 'import json, sys
for h in json.load(open(sys.argv[1]))["hosts"]:
    if h["host"] == sys.argv[2]: print(h["status"])' "$t/results/fleet-summary.json" "$1"
}
summary_reason() {
  python3 -c 'import json, sys
for h in json.load(open(sys.argv[1]))["hosts"]:
    if h["host"] == sys.argv[2]: print(h["reason"])' "$t/results/fleet-summary.json" "$1"
}
same_bytes() { cmp -s "$t/input/firmware.s37" "$1"; }

# --- 1. the rollout: canary, then batches of two and one ---------------------------------
start_rack good1; p1=$ports
start_rack good2; p2=$ports
start_rack broken --for 2 --set stop-at-line=50; p3=$ports
start_rack good3; p4=$ports
{
  echo "all:"
  common_vars
  echo "  children:"
  echo "    zefra_canary:"
  echo "      hosts:"
  host_entry good1 "$p1"
  echo "    zefra_fleet:"
  echo "      hosts:"
  host_entry good2 "$p2"
  host_entry broken "$p3"
  host_entry good3 "$p4"
} > "$t/inventory.yml"

say "rollout of four hosts (serial 1, 2, 1)"
rc=0
playbook "$t/rollout.log" -e '{"zefra_serial": [1, 2, 1]}' || rc=$?
check "the rollout ends with the failed host told (exit 2)" test "$rc" -eq 2
# max_fail_percentage 0: the batch with the broken host is the last one.
check "batches: the canary, then two; the failure stops the rollout" \
  test "$(batches "$t/rollout.log")" = "good1|good2 broken"
for h in good1 good2; do
  check "$h: both modems received the image byte for byte" \
    same_bytes "$t/hosts/$h/received-1.s37"
  same_bytes "$t/hosts/$h/received-2.s37" || fail "$h: modem 2 did not receive the image"
  check "$h: upgraded in the summary" test "$(summary_status $h)" = upgraded
done
check "good3: not run in the summary" test "$(summary_status good3)" = "not run"
check "good3: nothing flashed after the rollout stopped" test ! -e "$t/hosts/good3/received-1.s37"
check "broken: its report was fetched" test -s "$t/results/broken.report.json"
check "broken: failed in the summary" test "$(summary_status broken)" = failed
check "broken: the report says modem 2 failed mid-image, modem 1 upgraded" python3 - "$t/results/broken.report.json" <<'PY'
import json, sys
r = json.load(open(sys.argv[1]))
outcomes = {p["com"]: p["outcome"] for p in r["ports"]}
assert r["exit_status"] == 1, r["exit_status"]
assert outcomes == {"COM1": "upgraded", "COM2": "failed"}, outcomes
failed = [p for p in r["ports"] if p["outcome"] == "failed"][0]
assert failed["failure"], failed
PY
check "the summary lists every host, and the modems of those that ran" python3 - "$t/results/fleet-summary.json" "$t/results/fleet-summary.txt" <<'PY'
import json, sys
s = json.load(open(sys.argv[1]))
hosts = {h["host"]: h for h in s["hosts"]}
assert [h["host"] for h in s["hosts"]] == ["good1", "good2", "broken", "good3"], list(hosts)
for name in ("good1", "good2", "broken"):
    h = hosts[name]
    assert [m["com"] for m in h["modems"]] == ["COM1", "COM2"], (name, h["modems"])
    assert h["minutes"] is not None, h
assert (hosts["good1"]["upgraded"], hosts["broken"]["upgraded"], hosts["broken"]["failed"]) == (2, 1, 1)
text = open(sys.argv[2]).read()
for name in hosts:
    assert "\n" + name + " " in "\n" + text, (name, text)
assert "broken COM2: failed" in text, text
PY
reported_changed() {
  grep -A3 '^TASK \[korvo.zefra.upgrade : Report the modems upgraded\]' "$t/rollout.log" |
    grep -q "^changed: \[$1\]"
}
check "the upgrade is reported as a change" reported_changed good1

# --- 2. check mode changes nothing -------------------------------------------------------
state() { find "$t/hosts" -type f ! -name sim.out -printf '%p %s %T@\n' | sort; }
before=$(state)
say "check mode"
rc=0
playbook "$t/check.log" --check -e '{"zefra_serial": [1, 2, 1]}' --limit good1,good2 || rc=$?
check "check mode succeeds" test "$rc" -eq 0
check "check mode probed both modems of each host" test "$(grep -c '^ *".* on COM[12]"' "$t/check.log")" -eq 4
check "check mode changed nothing on the hosts" test "$before" = "$(state)"
check "check mode reported no change" grep -Eq 'good1 *: ok=[0-9]+ +changed=0' "$t/check.log"

# --- 3. bad inputs: each host fails with its reason, nothing is flashed ------------------
start_rack badsum; p5=$ports
start_rack nopackage; p6=$ports
start_rack noimage; p7=$ports
start_rack busy --lock 0; p8=$ports
{
  echo "all:"
  common_vars
  echo "  children:"
  echo "    zefra_fleet:"
  echo "      hosts:"
  # Another loopback address, where no sshd listens.
  host_entry unreachable "" "ansible_host: 127.0.0.9"
  host_entry badsum "$p5" "zefra_sha256: {rack.zsp: $(sha "$t/input/rack.zsp"), firmware.s37: $(printf '0%.0s' $(seq 64))}"
  host_entry nopackage "$p6" "zefra_cli: $t/hosts/nopackage/usr/bin/zefra-cli"
  host_entry noimage "$p7" "zefra_images: [$t/input/missing.s37]" \
    "zefra_sha256: {rack.zsp: $(sha "$t/input/rack.zsp"), missing.s37: $(sha "$t/input/firmware.s37")}"
  host_entry busy "$p8"
} > "$t/inventory.yml"
say "bad inputs"
rc=0
# Every host at once, none stopping the others: the role alone.
playbook "$t/bad.log" "$root/tests/fleet/every-host.yml" || rc=$?
check "the rollout of bad inputs fails" test "$rc" -ne 0
for case in "unreachable:unreachable" "badsum:has sha256" "nopackage:not installed" \
            "noimage:missing on the controller" "busy:exited with 1"; do
  h=${case%%:*} why=${case#*:}
  check "$h: failed in the summary" test "$(summary_status "$h")" = failed
  check "$h: the reason says \"$why\"" grep -q "$why" <<< "$(summary_reason "$h")"
  [ "$h" = unreachable ] && continue
  check "$h: nothing flashed" test ! -e "$t/hosts/$h/received-1.s37" -a ! -e "$t/hosts/$h/received-2.s37"
done

# --- every process the test started is stopped --------------------------------------------
stop_ssh_master
for pid in "${pids[@]}" $sshd_pid; do kill "$pid" 2>/dev/null || true; done
for pid in "${pids[@]}" $sshd_pid; do wait "$pid" 2>/dev/null || true; done
left=$(ps -eo pid=,args= | grep -F "$t" | grep -v grep || true)
check "no process of the test is left" test -z "$left"
pids=() sshd_pid=

if [ "$failures" -ne 0 ]; then
  say "$failures check(s) failed; logs:"
  for log in "$t"/*.log; do echo "=== $log"; tail -60 "$log"; done
  exit 1
fi
say "all checks passed"
