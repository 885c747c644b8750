#!/bin/sh
# Names are UTF-8 inside and reach the system only through the platform file, which turns them
# into UTF-16 on Windows: a std::filesystem path made from a std::string, or read back with
# string(), and getenv() go through the ANSI code page there and lose every letter outside it.
# This fails, naming each file and line, where such a call is made anywhere else.
# Usage: tools/check-names.sh [SOURCE_DIR...]   (default: src/engine src/cli src/win32)
set -eu
here=$(dirname "$0")
[ $# -gt 0 ] || set -- "$here/../src/engine" "$here/../src/cli" "$here/../src/win32"
found=$(grep -rnE --include='*.cpp' --include='*.h' \
          '(fs|filesystem)::path\(|\.w?string\(\)|current_path\(|u8path|u8string|getenv\(' "$@" |
        grep -vE '/core/(Posix|Win32)Platform\.cpp:' || true)
[ -z "$found" ] && exit 0
echo "$found" | sed 's/$/   (make paths with platform::PathFromUtf8, names with platform::Utf8FromPath)/'
exit 1
