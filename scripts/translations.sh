#!/usr/bin/env bash
# The interface-language catalogues (resources/locales/<xx>/<xx_XX>.po).
#   translations.sh update   rebuilds resources/locales/harbell.pot from the sources with
#                            xgettext and merges it into every catalogue (new texts arrive
#                            untranslated, changed ones fuzzy: translate them, then run check)
#   translations.sh check    fails on a catalogue entry that is untranslated or fuzzy, on a
#                            catalogue msgfmt refuses, and on a marked text of the sources
#                            that a catalogue lacks (against a fresh xgettext run)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
locales="$root/resources/locales"
languages=(de_DE fr_FR it_IT ru_RU)

# Texts are marked with _(), wxPLURAL, wxTRANSLATE and wxTRANSLATE_IN_CONTEXT (table entries
# translated where they are shown) and wxGetTranslation; the dialog helpers below translate the label they are given.
keywords=(
  --keyword=_ --keyword=wxPLURAL:1,2 --keyword=wxTRANSLATE --keyword=wxTRANSLATE_IN_CONTEXT:1c,2
  --keyword=wxGetTranslation
  --keyword=T --keyword=TC:1c,2 --keyword=Label:2 --keyword=Bold:2 --keyword=Button:2,2t --keyword=Button:2c,3,3t
  --keyword=AddPageFoot:5
)

extract() {  # extract OUTPUT
  (cd "$root" && find core interface platform ftpclient forwarder shellext uninstall \
      \( -name '*.cpp' -o -name '*.h' \) -print | LC_ALL=C sort) >"$1.files"
  (cd "$root" && xgettext --language=C++ --from-code=UTF-8 "${keywords[@]}" --add-comments=TRANSLATORS: \
      --package-name=Harbell --msgid-bugs-address=https://www.harbell.example/support --sort-by-file \
      --files-from="$1.files" --output="$1")
  rm -f "$1.files"
}

catalogue() { echo "$locales/${1%%_*}/$1.po"; }

msgids() {  # the msgids of a catalogue or template, one escaped text a line, after its context
  msgcat --no-wrap "$1" | awk '
    /^msgctxt / { context = substr($0, 9) " "; next }
    /^msgid / { id = substr($0, 7); inid = 1; next }
    /^"/ && inid { id = id $0; next }
    /^msgid_plural|^msgstr/ { if (inid && id != "\"\"") print context id; inid = 0; context = "" }' |
    LC_ALL=C sort -u
}

case "${1:-}" in
update)
  extract "$locales/harbell.pot"
  for lang in "${languages[@]}"; do
    po="$(catalogue "$lang")"
    if [ -f "$po" ]; then
      msgmerge --quiet --update --backup=none --no-wrap "$po" "$locales/harbell.pot"
    else
      mkdir -p "$(dirname "$po")"
      msginit --no-translator --no-wrap --locale="$lang.UTF-8" --input="$locales/harbell.pot" --output-file="$po"
    fi
  done
  ;;
check)
  work="$(mktemp -d)"
  trap 'rm -rf "$work"' EXIT
  extract "$work/fresh.pot"
  msgids "$work/fresh.pot" >"$work/fresh.ids"
  failed=0
  for lang in "${languages[@]}"; do
    po="$(catalogue "$lang")"
    if [ ! -f "$po" ]; then
      echo "$lang: no catalogue at $po"
      failed=1
      continue
    fi
    if ! stats="$(LC_ALL=C msgfmt --check --statistics --output-file=/dev/null "$po" 2>&1)"; then
      echo "$lang: msgfmt refuses the catalogue:"
      echo "$stats"
      failed=1
      continue
    fi
    echo "$lang: $stats"
    case "$stats" in
    *untranslated* | *fuzzy*)
      echo "$lang: every entry must be translated and none fuzzy"
      failed=1
      ;;
    esac
    missing="$(msgids "$po" | LC_ALL=C comm -13 - "$work/fresh.ids")"
    if [ -n "$missing" ]; then
      echo "$lang: texts marked in the sources but missing from the catalogue (run scripts/translations.sh update):"
      echo "$missing" | head -20
      failed=1
    fi
  done
  exit "$failed"
  ;;
*)
  echo "usage: $0 update|check" >&2
  exit 2
  ;;
esac
