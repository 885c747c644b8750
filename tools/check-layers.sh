#!/bin/sh
# The engine's folders are layers, bottom up:
#   core/  <  serial/ package/ log/  <  discovery/  <  protocols/  <  run/
# A file may include its own layer and those below it, never one above. This fails, naming
# each file and line, when an include runs upward, climbs out with "../", or when a folder
# has no layer yet.
# Usage: tools/check-layers.sh [ENGINE_DIR]   (default: src/engine beside this script)
set -eu
engine=${1:-$(dirname "$0")/../src/engine}
cd "$engine"

files=$(find . -mindepth 2 -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.h.in' \) |
        sed 's#^\./##' | sort)
[ -n "$files" ] || { echo "no engine sources below $engine"; exit 1; }

# Every file once as "FILE:0:" (so that a folder without includes is seen too), then each of
# its include lines as "FILE:LINE:TEXT".
{ printf '%s:0:\n' $files; grep -HnE '^[[:space:]]*#[[:space:]]*include' $files || true; } |
  awk '
  BEGIN {
    rank["core"] = 0
    rank["serial"] = 1; rank["package"] = 1; rank["log"] = 1
    rank["discovery"] = 2
    rank["protocols"] = 3
    rank["run"] = 4
    order = "core < serial, package, log < discovery < protocols < run"
    bad = 0
  }
  {
    split($0, field, ":"); file = field[1]; line = field[2]
    split(file, part, "/"); own = part[1]
    if (!(own in rank)) {
      if (!(own in told)) printf "%s/: folder has no layer (tools/check-layers.sh)\n", own
      told[own] = 1; bad = 1
      next
    }
    if (line == 0 || !match($0, /[<"][^>"]+[>"]/)) next
    target = substr($0, RSTART + 1, RLENGTH - 2)
    if (target ~ /(^|\/)\.\.\//) {
      printf "%s:%s: includes %s; name engine headers from the engine root\n", file, line, target
      bad = 1
      next
    }
    split(target, tpart, "/"); folder = tpart[1]
    if ((folder in rank) && rank[folder] > rank[own]) {
      printf "%s:%s: includes %s, a layer above %s/ (%s)\n", file, line, target, own, order
      bad = 1
    }
  }
  END { exit bad }'
