# The Win32 window program under Wine, driven by keyboard as a person would drive it: an
# upgrade executable built on Linux with zefra.exe as its program part, started without a
# switch (automatic operation), against the simulator on COM5. Each window is awaited by its
# title on the X display; a message box's text is read from Wine's message box channel
# (WINEDEBUG=+msgbox), which traces every box's text as the box opens.
# Sourced by test-under-wine.sh, whose work folder, display, helpers and check it uses.
# shellcheck shell=bash disable=SC2154

window_exe=$windows/src/win32/zefra.exe
probe_exe=$windows/tests/win32/zefra_window_probe.exe
# Seconds a window may take to come or go, and the program to end: a cold CI machine under
# Wine is slow. A silent modem is given up only after the protocol's own time-outs (76 s).
step_limit=${ZEFRA_WINE_STEP_LIMIT:-60}
silent_limit=$((step_limit + 90))
screens=$windows/wine-screens

window_id=   # the window last awaited
window_pid=  # the program under test
window_log=  # its Wine output, with the message box texts

# wait_window TITLE [LIMIT]: a shown window titled exactly TITLE, its id in window_id. Polled:
# xdotool search --sync dies of an X error when a window goes while it looks at it.
wait_window() {
  local pattern deadline=$((SECONDS + ${2:-$step_limit}))
  # shellcheck disable=SC2016
  pattern="^$(printf '%s' "$1" | sed 's/[][\.*^$()+?{}|]/\\&/g')\$"
  while [ "$SECONDS" -lt "$deadline" ]; do
    window_id=$(xdotool search --onlyvisible --name "$pattern" 2>/dev/null | head -n 1)
    [ -n "$window_id" ] && return 0
    if ! kill -0 "$window_pid" 2>/dev/null; then
      echo "  the program ended while \"$1\" was awaited" >&2
      return 1
    fi
    sleep 0.2
  done
  echo "  no window \"$1\" within ${2:-$step_limit} s" >&2
  return 1
}

# wait_gone: the window last awaited is no longer shown.
wait_gone() {
  local deadline=$((SECONDS + step_limit))
  while [ "$SECONDS" -lt "$deadline" ]; do
    xwininfo -id "$window_id" 2>/dev/null | grep -q 'IsViewable' || return 0
    sleep 0.2
  done
  echo "  window $window_id still shown after ${step_limit} s" >&2
  return 1
}

# press KEY: the key on the window last awaited, made active first.
press() {
  timeout "$step_limit" xdotool windowactivate --sync "$window_id" >/dev/null 2>&1 || {
    echo "  window $window_id could not be made active" >&2
    return 1
  }
  xdotool key --clearmodifiers "$1"
}

# last_box_text: the text of the newest message box, as Wine writes it (\n for a line feed).
last_box_text() {
  sed -n 's/^.*:trace:msgbox:[A-Za-z_]* L"\(.*\)"$/\1/p' "$window_log" | tail -n 1
}

# box CAPTION TEXT KEY [LIMIT]: a message box with that caption and exactly that text (in
# Wine's writing: \n for a line feed) comes, is answered with KEY and goes.
box() {
  wait_window "$1" "${4:-}" || return 1
  local text
  text=$(last_box_text)
  if [ "$text" != "$2" ]; then
    echo "  box \"$1\" says \"$text\", not \"$2\"" >&2
    return 1
  fi
  press "$3" && wait_gone
}

# probe ARG...: the window probe (texts inside a window, a close request to a disabled one,
# a button clicked, a field filled, a menu command), its output without carriage returns.
probe() {
  local out code=0
  out=$(wine "$probe_exe" "$@" </dev/null 2>/dev/null) || code=$?
  printf '%s' "$out" | tr -d '\r'
  return "$code"
}

# question CAPTION TEXT KEY: a question the program leaves open while it works (no system
# message box, so its text is read from the window), answered with KEY.
question() {
  wait_window "$1" || return 1
  if ! probe text "$1" | grep -qxF "$2"; then
    echo "  \"$1\" does not say \"$2\": $(probe text "$1" | tr '\n' '|')" >&2
    return 1
  fi
  press "$3" && wait_gone
}

# percent_sent: the percentage the progress window shows, as a number.
percent_sent() { probe text "Veloma Firmware Upgrade" | sed -n 's/^ *\([0-9]\{1,3\}\) *%$/\1/p'; }

# start_window EXE [ARG...]: the program under Wine, its output and box texts in window_log.
start_window() {
  WINEDEBUG=-all,+msgbox wine "$@" </dev/null >"$window_log" 2>&1 &
  window_pid=$!
}

# ends [CODE]: the program ends by itself, with CODE (0 unless given): the exit status tells
# the outcome, and an end by a crash on the way out has another code.
ends() {
  local deadline=$((SECONDS + step_limit)) code=0 expected=${1:-0}
  while kill -0 "$window_pid" 2>/dev/null; do
    if [ "$SECONDS" -ge "$deadline" ]; then
      echo "  the program has not ended within ${step_limit} s" >&2
      return 1
    fi
    sleep 0.2
  done
  wait "$window_pid" || code=$?
  window_pid=
  if [ "$code" != "$expected" ]; then
    echo "  the program ended with $code, not $expected" >&2
    return 1
  fi
}

# in_window SCENARIO [EXE]: runs the scenario function (on EXE when given); on a failure keeps
# a screenshot and names the windows shown. The program and the simulator are stopped in any
# case.
in_window() {
  local scenario=$1 result=0
  shift
  local name=$scenario${1:+-${1%.exe}}
  window_log=$work/window-$name.log
  "$scenario" "$@" || result=1
  if [ "$result" != 0 ]; then
    mkdir -p "$screens"
    import -window root "$screens/$name.png" 2>/dev/null &&
      echo "  screenshot: $screens/$name.png" >&2
    echo "  windows shown:" >&2
    local ids=''
    # A search that meets a window going dies of the X error: it is tried again.
    for _ in 1 2 3 4 5; do
      ids=$(xdotool search --onlyvisible --name . 2>/dev/null) && break
      sleep 0.2
    done
    for id in $ids; do
      echo "    \"$(xdotool getwindowname "$id" 2>/dev/null)\"" >&2
    done
  fi
  if [ -n "$window_pid" ]; then
    kill "$window_pid" 2>/dev/null || true
    wait "$window_pid" 2>/dev/null || true
    window_pid=
  fi
  stop_modems
  return "$result"
}

verify_box() {
  box "Verify Modem Upgrade" 'Begin Veloma upgrade?\nWARNING: Do not interrupt upgrade process!' \
    Return
}
choose_modem() { wait_window "Select Veloma modem" && press Return && wait_gone; }
progress_shows() { wait_window "Veloma Firmware Upgrade"; }

upgrades_the_modem() {  # [EXE]
  start_modems veloma 1 Veloma
  start_window "${1:-veloma-window.exe}" &&
    verify_box && choose_modem && progress_shows &&
    box Zefra "Firmware upgrade successful" Return &&
    ends && received 1
}

# The tail cut off, as by a broken download: the firmware's end and the trailer are missing.
# The file opened, so the window stays, without settings (nothing can start); closing it asks
# nothing in automatic operation.
damaged_package() {
  head -c -1000 veloma-window.exe >damaged-window.exe
  start_window damaged-window.exe &&
    box Zefra "Corrupt or bad executable file" Return &&
    wait_window "damaged-window.exe - Zefra" && press alt+F4 &&
    ends 1
}

# Told twice: by the probe that found nothing, then by the run it started.
no_modem() {
  start_window veloma-window.exe &&
    box Zefra "No modems found on system, Check power and cables" Return &&
    box Zefra "No modems found on system, Check power and cables" Return &&
    ends 1
}

silent_modem() {
  start_modems veloma 1 Veloma --set stop-at-line=100
  start_window veloma-window.exe &&
    verify_box && choose_modem && progress_shows &&
    box Zefra 'Failed firmware upgrade\nContact Korvo customer support at 800-555-0142\n' \
      Return "$silent_limit" &&
    box Zefra "Firmware upgrade failed" Return &&
    ends 1
}

# The modem takes a minute to program, so the close request surely meets the run. The abort
# question's default is No (Return keeps the upgrade going): Y answers it.
close_during_run() {
  start_modems veloma 1 Veloma --set program-ms=60000
  start_window veloma-window.exe &&
    verify_box && choose_modem && progress_shows &&
    press alt+F4 &&
    question "Abort Upgrade" "Abort firmware upgrade, and exit?" y &&
    box Zefra "Program Aborted" Return &&
    ends 130
}

# The abort question never stops the image: on a line paced as a real one, a close request to
# the main window (disabled under the progress window, so sent as taskkill sends it) opens the
# question; it stays open for three of the modem's idle time-outs while the lines go on, and
# No lets the upgrade end in success with the whole image.
abort_question_left_open() {
  local before after
  start_modems veloma 1 Veloma --paced --set idle-ms=2000
  start_window paced-window.exe &&
    verify_box && choose_modem && progress_shows &&
    sleep 2 && probe close "paced-window.exe - Zefra" &&
    wait_window "Abort Upgrade" && before=$(percent_sent) &&
    sleep 6 && after=$(percent_sent) &&
    question "Abort Upgrade" "Abort firmware upgrade, and exit?" n &&
    box Zefra "Firmware upgrade successful" Return "$silent_limit" &&
    ends && cmp -s big.s37 got1.s37 || return 1
  if [ -z "$before" ] || [ -z "$after" ] || [ "$after" -le "$before" ]; then
    echo "  no line went out while the question was open: $before % then $after %" >&2
    return 1
  fi
}

# The probe a loaded package asks for runs at the window's first idle moment, under its
# notice; the person waits for it to end before using the menus. A notice not seen within
# 15 s of the window came and went between two looks.
probe_ends() {
  local title='^Getting System Configuration\.\.\.$' seen=0
  local deadline=$((SECONDS + step_limit)) unseen=$((SECONDS + 15))
  while [ "$SECONDS" -lt "$deadline" ]; do
    if xdotool search --onlyvisible --name "$title" >/dev/null 2>&1; then
      seen=1
    elif [ "$seen" = 1 ] || [ "$SECONDS" -ge "$unseen" ]; then
      return 0
    fi
    sleep 0.2
  done
  echo "  the probe has not ended within ${step_limit} s" >&2
  return 1
}

# results_file_holds FILE: the results file's header (brand, the version it names, the
# firmware) and the log with the run's success line, in lines ending in a line feed alone. It
# is written once the save dialog has gone, and put in place whole.
results_file_holds() {
  local f=$1 deadline=$((SECONDS + step_limit))
  while [ ! -f "$f" ]; do
    if [ "$SECONDS" -ge "$deadline" ]; then
      echo "  no results file $f within ${step_limit} s; the folder holds:" >&2
      find . -maxdepth 1 -newer veloma-window.exe | sed 's/^/    /' >&2
      return 1
    fi
    sleep 0.2
  done
  if grep -q $'\r' "$f"; then
    echo "  $f has carriage returns" >&2
    return 1
  fi
  if ! { [ "$(sed -n 1p "$f")" = "Korvo " ] &&
    [ "$(sed -n 2p "$f")" = "Zefra for Windows 95/NT version 2.11" ] &&
    grep -q '^Korvo zefra firmware upgrade result file created at ' "$f" &&
    grep -qx 'Firmware upgrade file  : fw.s37' "$f" &&
    grep -qx 'Upgrade Results:' "$f" &&
    grep -qx 'Modem successfully programmed' "$f"; }; then
    echo "  $f is not the results of this run:" >&2
    sed 's/^/    /' "$f" >&2
    return 1
  fi
}

# Manual operation (/m): the person starts the upgrade from the Initiate menu, saves the
# results under the name the save dialog proposes, and closes the window, which asks first.
# In the File menu, R is the mnemonic of Save Upgrade Results and of Print Setup: Wine runs
# the first at once.
results_saved_by_hand() {
  start_modems veloma 1 Veloma
  rm -f veloma-window.txt
  start_window veloma-window.exe /m &&
    wait_window "veloma-window.exe - Zefra" && probe_ends &&
    press alt+i && xdotool key u &&
    verify_box && choose_modem && progress_shows &&
    box Zefra "Firmware upgrade successful" Return && received 1 &&
    wait_window "veloma-window.exe - Zefra" &&
    press alt+f && xdotool key r &&
    wait_window "Save Upgrade Results" && press Return && wait_gone &&
    results_file_holds veloma-window.txt &&
    wait_window "veloma-window.exe - Zefra" && press alt+F4 &&
    box "Exit Program" "Exit Zefra?" Return &&
    ends
}

# C:\Users\José\Desktop: the same with the upgrade executable in a folder whose name the
# ANSI code page lacks; the results are saved there.
results_saved_in_a_folder_of_any_name() {
  local folder="$work/José 固件" result=0
  local -x LC_ALL=C.UTF-8  # Wine turns Unix names into UTF-16 by the locale's character set
  mkdir -p "$folder" && cp veloma-window.exe fw.s37 "$folder/" && cd "$folder" || return 1
  results_saved_by_hand || result=1
  cd "$work"
  return "$result"
}

echo "== The window program under Wine, driven by keyboard (display $DISPLAY)"
rm -rf "$screens"  # a screenshot there is of this run's failure only
if [ -x "$window_exe" ]; then
  # Settings made only with zefra-cli keep the New default "NOFILE" as the loader module of a
  # Veloma modem, so no images count as chosen: the window takes the package's own.
  cp veloma.zsp veloma-window.zsp
  "$cli" set veloma-window.zsp m_strLoadModuleFile=NOFILE >/dev/null
  "$cli" build veloma-window.zsp --program "$window_exe" -o veloma-window.exe >/dev/null
  check "an upgrade executable upgrades the modem by itself and closes (exit 0)" in_window upgrades_the_modem
  check "a damaged package: the reader's message, an empty window named after the executable that closes without a question (exit 1)" in_window damaged_package
  check "no modem: the message, the program ends (exit 1)" in_window no_modem
  check "a modem silent mid-image: the failure report and the outcome (exit 1)" in_window silent_modem
  check "a close request during the run aborts it, the program ends (exit 130)" in_window close_during_run
  write_image 1000 big.s37
  cp veloma-window.zsp paced-window.zsp
  "$cli" set paced-window.zsp m_strFirmwareFile=big.s37 >/dev/null
  "$cli" build paced-window.zsp --program "$window_exe" -o paced-window.exe >/dev/null
  check "the abort question left open: the image goes on, No ends in success" \
    in_window abort_question_left_open
  check "manual operation: the upgrade from the menu, the results saved, the exit question" \
    in_window results_saved_by_hand
  check "  the same in a folder named \"José 固件\"" in_window results_saved_in_a_folder_of_any_name
else
  check "the window program $window_exe is built" false
fi
