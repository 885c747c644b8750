# zefra-cli.exe with folder and file names in any language: é, € and a CJK letter, which the
# ANSI code page lacks (or has only some of). Names reach the program as UTF-16 (the wide
# command line, the working folder, the files it opens and makes) and leave it as UTF-8 in
# redirected output; the settings store an image name as single-byte text.
# Sourced by test-under-wine.sh, whose work folder, helpers and check it uses.
# shellcheck shell=bash disable=SC2154

# Wine turns the Unix names and arguments into UTF-16 by the locale's character set.
names_wine() { LC_ALL=C.UTF-8 wine "$cli_exe" "$@" </dev/null; }
image_name='firmwäre é €.s37'
stored_image_name=$(printf 'firmw\xe4re \xe9 \x80.s37')

# in_named_folder FOLDER: a Veloma project there. The settings are made with the native
# zefra-cli: zefra-cli.exe cannot yet replace a settings file it holds locked (Windows refuses
# to move a file over one that is open).
in_named_folder() {
  mkdir -p "$work/names/$1" && cd "$work/names/$1" || return 1
  write_image 120 "$image_name"
  "$cli" new u.zsp --family veloma --force >new.log 2>&1 &&
    "$cli" set u.zsp "m_strFirmwareFile=$image_name" m_strAtCommand1=ati3 \
      m_strResponse1=Veloma m_nBaudRateIndex=13 m_nParityIndex=4 >set.log 2>&1
}

# The stored single-byte name reads back as the system's name; a CJK one is refused, unwritten.
names_set() {
  in_named_folder "$1" && grep -qF "$stored_image_name" u.zsp &&
    names_wine inspect u.zsp >inspect.log 2>&1 &&
    grep -qF "m_strFirmwareFile          \"$image_name\"" inspect.log &&
    ! names_wine set u.zsp 'm_strFirmwareFile=固件.s37' >refused.log 2>&1 &&
    grep -qF 'which has no 固; give the file a name without it' refused.log
}

names_check_build_extract() {
  in_named_folder "$1" || return 1
  local here
  here=$(LC_ALL=C.UTF-8 winepath -w "$PWD")
  names_wine check "$image_name" >check.log 2>&1 && grep -qxF "$image_name: OK" <(tr -d '\r' <check.log) &&
    names_wine build u.zsp --program "$standin_exe" -o 'mise à jour.exe' >build.log 2>build.err &&
    [ "$(tr -d '\r' <build.log)" = "$here\\mise à jour.exe" ] &&
    mkdir -p 'out 固' && cd 'out 固' &&
    names_wine extract '../mise à jour.exe' >extract.log 2>&1 &&
    cmp -s "../$image_name" "$image_name"
}

names_upgrade() {
  in_named_folder "$1" || return 1
  start_modems veloma 1 Veloma
  names_wine upgrade u.zsp --port COM5 --yes >upgrade.log 2>&1 && cmp -s "$image_name" "$work/got1.s37"
}

echo "== zefra-cli.exe with names in any language"
for folder in 'dé' '€ 5' '固件'; do
  check "set in \"$folder\": the image name stored as single-byte text, a CJK one refused" \
    names_set "$folder"
  check "check, build and extract in \"$folder\"" names_check_build_extract "$folder"
  check "upgrade in \"$folder\": the image opened by its stored name" names_upgrade "$folder"
  cd "$work"
done
stop_modems
