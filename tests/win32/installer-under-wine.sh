# The Windows installer under Wine: installed silently (/S) into a folder of the test's prefix,
# the installed zefra-cli.exe runs, the Start menu entries, the .zsp file type and the entry in
# the list of installed programs are there; run again without a folder it installs over the
# first in place; the silent uninstall leaves no file and no key behind.
# The installer handed out is the 32-bit build's; where Wine runs no 32-bit program, the 64-bit
# build's installer, made from the same script, is tested instead.
# Sourced by test-under-wine.sh, whose work folder, Wine prefix and check it uses.
# shellcheck shell=bash disable=SC2154

if [ -n "$cli32_exe" ]; then
  echo "== The installer"
  installer_build=$windows32
  installer=$(find "$windows32" -maxdepth 1 -name 'zefra-*-setup.exe' ! -name '*-win64-*' | head -n 1)
  reg_view=/reg:32
else
  echo "== The installer of the 64-bit build (Wine runs no 32-bit program here)"
  installer_build=$windows
  installer=$(find "$windows" -maxdepth 1 -name 'zefra-*-win64-setup.exe' | head -n 1)
  reg_view=/reg:64
fi
drive_c=$WINEPREFIX/drive_c
installed=$drive_c/Korvo/Zefra
start_menu="$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Zefra"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Zefra'
# The keys in the machine's software branch are in the installer's own registry view.
reg_value() {  # KEY [VALUE]: the value's data (the key's default without VALUE)
  local name=${2:-(Default)} which=(/ve)
  [ -n "${2:-}" ] && which=(/v "$2")
  wine reg query "$1" "${which[@]}" "$reg_view" 2>/dev/null | tr -d '\r' |
    sed -n "s/^ *$name *REG_[A-Z_]* *//p"
}
no_key() { ! wine reg query "$1" "$reg_view" >/dev/null 2>&1; }

is_installed() {
  cmp -s "$installed/zefra.exe" "$installer_build/src/win32/zefra.exe" &&
    cmp -s "$installed/zefra-cli.exe" "$installer_build/src/cli/zefra-cli.exe" &&
    [ -f "$installed/uninstall.exe" ] &&
    [ -f "$start_menu/Zefra.lnk" ] && [ -f "$start_menu/Uninstall Zefra.lnk" ]
}

file_type_registered() {
  [ "$(reg_value 'HKCR\.zsp')" = Zefra.Document ] &&
    [ "$(reg_value 'HKCR\Zefra.Document\shell\open\command')" = \
      '"C:\Korvo\Zefra\zefra.exe" "%1" /m' ] &&
    [ "$(reg_value 'HKCR\Zefra.Document\shell\upgrade\command')" = \
      '"C:\Korvo\Zefra\zefra.exe" "%1"' ]
}

listed_as_installed() {
  [ "$(reg_value "$uninstall_key" DisplayName)" = Zefra ] &&
    [ "$(reg_value "$uninstall_key" DisplayVersion)" = "$("$cli" version | awk '{print $NF}')" ] &&
    [ "$(reg_value "$uninstall_key" Publisher)" = Korvo ] &&
    [ "$(reg_value "$uninstall_key" QuietUninstallString)" = \
      '"C:\Korvo\Zefra\uninstall.exe" /S' ]
}

nothing_left() {
  [ ! -e "$drive_c/Korvo" ] && [ ! -e "$start_menu" ] &&
    no_key "$uninstall_key" && no_key 'HKLM\Software\Korvo\Zefra' &&
    no_key 'HKCR\.zsp' && no_key 'HKCR\Zefra.Document'
}

# The uninstaller copies itself away and runs from there: its work is awaited.
uninstalled_silently() {
  wine 'C:\Korvo\Zefra\uninstall.exe' /S </dev/null >>installer.log 2>&1 || return 1
  local deadline=$((SECONDS + 60))
  until nothing_left; do
    [ "$SECONDS" -ge "$deadline" ] && { echo "  files or keys left after 60 s" >&2; return 1; }
    sleep 0.5
  done
}

if [ -n "$installer" ]; then
  check "silent install (/S) into C:\\Korvo\\Zefra" \
    sh -c "wine '$installer' /S '/D=C:\\Korvo\\Zefra' </dev/null >installer.log 2>&1"
  check "  the programs and the Start menu entries are there" is_installed
  check "  the installed zefra-cli.exe runs" \
    sh -c "wine 'C:\\Korvo\\Zefra\\zefra-cli.exe' version </dev/null | grep -q '^zefra-cli '"
  check "  the .zsp file type is registered" file_type_registered
  check "  it is in the list of installed programs" listed_as_installed
  check "run again: it installs over the first, in place" \
    sh -c "rm -f '$installed/zefra-cli.exe' && wine '$installer' /S </dev/null >>installer.log 2>&1"
  check "  the programs are there again, and only there" \
    sh -c "[ -f '$installed/zefra-cli.exe' ] && [ ! -e '$drive_c/Program Files (x86)/Korvo' ] &&
           [ ! -e '$drive_c/Program Files/Korvo' ]"
  check "  the list of installed programs names it as before" listed_as_installed
  check "silent uninstall (/S): no file and no key left behind" uninstalled_silently
else
  check "the installer is built in $installer_build (make windows-installer)" false
fi
