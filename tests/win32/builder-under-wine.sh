# The Win32 window program in builder mode under Wine (started as zefra.exe), driven by
# keyboard as an engineer would drive it; the window probe fills the fields the keys cannot
# reach without counting Tab presses, and clicks the buttons that have no mnemonic.
# Sourced by test-under-wine.sh after window-under-wine.sh, whose helpers it uses.
# shellcheck shell=bash disable=SC2154

# type_name NAME: the file dialog's name field (focused when the dialog opens) gets NAME.
type_name() { xdotool key --clearmodifiers ctrl+a && xdotool type --delay 20 "$1"; }

# New FAMILY_KEY: New (Ctrl+N), the name proposed ("zefra"), the family by its mnemonic.
new_settings() {
  press ctrl+n && wait_window "Create New Zefra zsp" && press Return && wait_gone &&
    wait_window "Modem Types" && press "$1" && press Return && wait_gone &&
    wait_window "Select Upgrade Files"
}

# The identification the simulated modem answers, through Options.
options_identify() {
  probe click "Select Upgrade Files" 1014 && wait_window "Options " &&
    probe settext "Options " 1023 ati3 && probe settext "Options " 1015 Veloma &&
    press Return && wait_gone
}

# Build Executable File (File menu, E), the name proposed; its box names the file.
build_upgrade() {
  wait_window "zefra.zsp - Zefra" && press alt+f && xdotool key e &&
    wait_window "Build Executable" && press Return && wait_gone &&
    box "Build Executable" "Create executable file upgrade.exe" Return
}

# Extract Source Files EXE (its menu key R is taken): the pieces of upgrade.exe, the firmware
# written as back.s37 (and the loader module as back-loader.s37 when there is one).
extract_from_upgrade() {
  local with_loader=$1
  probe command "zefra.zsp - Zefra" 32795 &&
    wait_window "Extract Source from EXE File" && type_name upgrade.exe && press Return &&
    wait_gone || return 1
  if [ "$with_loader" = 1 ]; then
    wait_window "Save Module Source File" && type_name back-loader.s37 && press Return &&
      wait_gone || return 1
  fi
  wait_window "Save Firmware Source File" && type_name back.s37 && press Return && wait_gone &&
    box "File Extraction" "File Extraction Completed" Return
}

# New Veloma, Options, Save, Build; the built upgrade executable upgrades the simulated modem
# byte for byte; Extract gives the image back byte for byte.
builder_veloma() {
  rm -rf builder && mkdir builder && cp fw.s37 builder/ && cd builder || return 1
  # The modem is there before New: the detection a new record asks for finds it.
  start_modems veloma 1 Veloma
  start_window "$window_exe" /m &&
    wait_window "Untitled - Zefra" &&
    new_settings v &&
    press Down && options_identify &&
    probe click "Select Upgrade Files" 1 && wait_gone &&
    wait_window "zefra.zsp - Zefra" && probe_ends && press ctrl+s &&
    build_upgrade || { cd ..; return 1; }
  local builder_pid=$window_pid builder_log=$window_log
  window_log=$work/window-built-upgrade.log
  start_window upgrade.exe &&
    verify_box && choose_modem && progress_shows &&
    box Zefra "Firmware upgrade successful" Return && ends &&
    cmp -s fw.s37 "$work/got1.s37" || { cd ..; return 1; }
  window_pid=$builder_pid window_log=$builder_log
  extract_from_upgrade 0 && cmp -s fw.s37 back.s37 &&
    wait_window "zefra.zsp - Zefra" && press alt+F4 &&
    box "Exit Program" "Exit Zefra?" Return && ends
  local result=$?
  cd ..
  return "$result"
}

# Tessin: the loader module and the firmware chosen in the two lists (sorted: fw.s37,
# loader.s37), both in the package and both extracted byte for byte.
builder_tessin() {
  rm -rf builder && mkdir builder && cp fw.s37 builder/ && write_image 20 builder/loader.s37 &&
    cd builder || return 1
  start_window "$window_exe" /m &&
    wait_window "Untitled - Zefra" &&
    new_settings t &&
    probe select "Select Upgrade Files" 1009 1 && probe select "Select Upgrade Files" 1010 0 &&
    probe click "Select Upgrade Files" 1 && wait_gone &&
    box Zefra "No modems found on system, Check power and cables" Return &&
    build_upgrade &&
    extract_from_upgrade 1 && cmp -s fw.s37 back.s37 && cmp -s loader.s37 back-loader.s37 &&
    wait_window "zefra.zsp - Zefra" && press alt+F4 &&
    box "Exit Program" "Exit Zefra?" Return && ends
  local result=$?
  cd ..
  return "$result"
}

# A file that is no settings file: the reader's message, and the document stays as it was.
failed_open_keeps_document() {
  rm -rf builder && mkdir builder && cp veloma.zsp fw.s37 builder/ && cd builder || return 1
  # A modem for the detection the opened settings ask for: without one it says so in a box.
  start_modems veloma 1 Veloma
  start_window "$window_exe" veloma.zsp /m &&
    wait_window "veloma.zsp - Zefra" && probe_ends &&
    press ctrl+o && wait_window "Open Zefra zsp File" && type_name fw.s37 && press Return &&
    wait_gone &&
    box Zefra "Invalid or Corrupt ZSP file" Return &&
    wait_window "veloma.zsp - Zefra" && press alt+F4 &&
    box "Exit Program" "Exit Zefra?" Return && ends
  local result=$?
  cd ..
  return "$result"
}

echo "== The window program in builder mode under Wine (display $DISPLAY)"
if [ -x "$window_exe" ] && [ -x "$probe_exe" ]; then
  check "builder: New Veloma, Options, Save, Build; the upgrade executable upgrades the modem; Extract" \
    in_window builder_veloma
  check "builder: Tessin with its loader module, built and extracted" in_window builder_tessin
  check "builder: a failed Open keeps the document" in_window failed_open_keeps_document
else
  check "the window program $window_exe and the probe $probe_exe are built" false
fi
