#!/usr/bin/env bash
# Every relative link and image of the documentation resolves: the file (or folder) exists,
# and an anchor (page.md#heading, #heading) names a heading of that page as GitHub makes it.
# Links to the web are not followed (no network in the tests). Code blocks and code spans
# are no links.
# Usage: tools/check-links.sh [ROOT]   (ROOT: the tree; its *.md and docs/**/*.md are read)
set -euo pipefail
root=${1:-$(dirname "$0")/..}
cd "$root"

pages=()
for f in *.md; do [ -f "$f" ] && pages+=("$f"); done
if [ -d docs ]; then
  while IFS= read -r f; do pages+=("$f"); done < <(find docs -name '*.md' | sort)
fi
[ ${#pages[@]} -gt 0 ] || { echo "no pages under $root" >&2; exit 1; }

# anchors PAGE: the anchors of the page's headings, one a line (GitHub's rule: lower case,
# everything but letters, digits, spaces, - and _ dropped, spaces to -; a repeat gets -1, -2).
anchors() {
  awk '
    /^```/ { fence = !fence; next }
    fence || !/^#+ / { next }
    {
      h = $0; sub(/^#+ +/, "", h); sub(/ +#* *$/, "", h)
      h = tolower(h); a = ""
      for (i = 1; i <= length(h); i++) {
        c = substr(h, i, 1)
        if (c ~ /[a-z0-9_-]/) a = a c
        else if (c == " ") a = a "-"
        else if (c > "~") a = a c   # letters beyond ASCII stay as they are
      }
      n = seen[a]++
      print (n ? a "-" n : a)
    }' "$1"
}

# links PAGE: LINE<TAB>TARGET for every markdown link, image and <img src> outside code.
links() {
  awk '
    /^ *```/ { fence = !fence; next }
    fence { next }
    {
      s = $0
      gsub(/`[^`]*`/, "", s)
      while (match(s, /\]\([^)]*\)/)) {
        t = substr(s, RSTART + 2, RLENGTH - 3); s = substr(s, RSTART + RLENGTH)
        sub(/ +"[^"]*"$/, "", t)   # a title after the target
        print NR "\t" t
      }
      s = $0
      while (match(s, /<img [^>]*src="[^"]*"/)) {
        t = substr(s, RSTART, RLENGTH); s = substr(s, RSTART + RLENGTH)
        sub(/.*src="/, "", t); sub(/"$/, "", t)
        print NR "\t" t
      }
    }' "$1"
}

bad=0
for page in "${pages[@]}"; do
  dir=$(dirname "$page")
  while IFS=$'\t' read -r line target; do
    case $target in
      http://* | https://* | mailto:*) continue ;;
      '')
        echo "$page:$line: empty link"
        bad=1
        continue
        ;;
    esac
    file=${target%%#*}
    anchor=
    [ "$file" != "$target" ] && anchor=${target#*#}
    if [ -n "$file" ]; then
      path=$file
      [ "$dir" != . ] && path=$dir/$file
      if [ ! -e "$path" ]; then
        echo "$page:$line: $target: no such file ($path)"
        bad=1
        continue
      fi
    else
      path=$page
    fi
    if [ -n "$anchor" ]; then
      case $path in
        *.md) ;;
        *) continue ;;
      esac
      if ! anchors "$path" | grep -qxF -- "$anchor"; then
        echo "$page:$line: $target: no heading with the anchor #$anchor in $path"
        bad=1
      fi
    fi
  done < <(links "$page")
done
exit "$bad"
