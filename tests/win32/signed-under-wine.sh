# Signed upgrade executables: a certificate made here (openssl, self-signed, for code
# signing), an upgrade executable built on Linux and signed by zefra-cli build --sign
# (osslsigncode), then: its signature verifies, it upgrades the simulated modem on Linux and
# in its own window under Wine (the 32-bit window program when Wine has its 32-bit part: that
# window's one scenario), zefra-cli.exe extracts its firmware byte for byte, a byte changed in
# its package fails the verification, and a wrong password leaves no file.
# Sourced by test-under-wine.sh, whose work folder, helpers and check it uses, after
# window-under-wine.sh, whose scenarios it runs.
# shellcheck shell=bash disable=SC2154

echo "== Signed upgrade executables"
if [ -n "$window32_exe" ]; then
  signed_program=$window32_exe signed_bits=32-bit
else
  signed_program=$window_exe signed_bits=64-bit
fi

# The password file is readable by its owner only, as a real one must be.
make_certificate() {
  (umask 077 && printf 'test-only password\n' >sign-password.txt && printf 'wrong\n' >wrong-password.txt) &&
    openssl req -x509 -newkey rsa:2048 -nodes -keyout sign-key.pem -out sign-cert.pem -days 2 \
      -subj "/CN=Korvo test code signing" -addext "extendedKeyUsage=codeSigning" \
      >certificate.log 2>&1 &&
    openssl pkcs12 -export -inkey sign-key.pem -in sign-cert.pem -out sign.p12 \
      -passout file:sign-password.txt >>certificate.log 2>&1
}

verifies() {  # FILE: osslsigncode finds a signature that the certificate made here verifies
  osslsigncode verify -CAfile sign-cert.pem -in "$1" >"verify-$1.log" 2>&1
}

# One byte of the firmware inside the package changed after signing: the verification fails.
tamper_is_caught() {
  local at
  at=$(grep -abo -F "$(head -c 40 fw.s37)" signed.exe | head -n 1 | cut -d: -f1)
  [ -n "$at" ] && cp signed.exe tampered.exe &&
    printf 'X' | dd of=tampered.exe bs=1 seek="$((at + 10))" conv=notrunc status=none &&
    ! cmp -s signed.exe tampered.exe &&
    ! osslsigncode verify -CAfile sign-cert.pem -in tampered.exe >verify-tampered.log 2>&1
}

native_upgrade() {  # FILE: the Linux zefra-cli upgrades the simulated modem from FILE
  start_modems veloma 1 Veloma
  "$cli" upgrade "$1" --port "$(head -n 1 "$work/sim.out")" --yes </dev/null >native-signed.log 2>&1 &&
    received 1
}

if [ -x "$signed_program" ] && check "a certificate for the test" make_certificate; then
  check "build --sign: the upgrade executable is signed" \
    sh -c "'$cli' build veloma-window.zsp --program '$signed_program' -o signed.exe \
             --sign sign.p12 --sign-password-file sign-password.txt >build-signed.log 2>&1 &&
           ! grep -q 'test-only password' build-signed.log"
  check "  osslsigncode verify finds its signature" verifies signed.exe
  check "  it upgrades the simulated modem on Linux" native_upgrade signed.exe
  check "  zefra-cli.exe extracts its firmware byte for byte" \
    sh -c "wine '$cli_exe' extract signed.exe --firmware signed-out.s37 >extract-signed.log 2>&1 &&
           cmp -s fw.s37 signed-out.s37"
  check "  its $signed_bits window upgrades the modem by itself and closes (exit 0)" \
    in_window upgrades_the_modem signed.exe
  check "  a byte changed in its package fails the verification" tamper_is_caught
  check "  a wrong password: the build fails and leaves no file" \
    sh -c "! '$cli' build veloma-window.zsp --program '$signed_program' -o wrong.exe \
             --sign sign.p12 --sign-password-file wrong-password.txt >build-wrong.log 2>&1 &&
           [ ! -e wrong.exe ] && [ ! -e wrong.exe.signed ]"
  stop_modems
fi
