#!/usr/bin/env bash
# Draws the pictures of pictures.tsv from the icon themes at their sizes as 32-bit
# BMP files with alpha (ImageMagick, rsvg-convert for SVG icons), keeps a PNG of each
# beside it, and writes a C++ source that compiles them into the program with their
# names and groups.
# Usage: make-pictures.sh TABLE ICONS_DIR OUT_DIR OUT_CPP
#        make-pictures.sh --icon ICON SIZE ICONS_DIR OUT_PNG  (one icon of the table's kind)
set -euo pipefail
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

# The full-colour Adwaita PNG of NAME for a picture of SIZE pixels: the smallest drawn
# size not below SIZE, else the largest (symbolic icons are never taken).
adwaita_png() {
  local name="$1" size="$2" best="" best_size=0 file dir s
  for file in "$icons"/Adwaita/*x*/*/"$name.png"; do
    [ -f "$file" ] || continue
    dir="${file%/*/*}"
    s="${dir##*/}"
    s="${s%%x*}"
    if [ -z "$best" ] || { [ "$best_size" -lt "$size" ] && [ "$s" -gt "$best_size" ]; } ||
       { [ "$s" -ge "$size" ] && [ "$s" -lt "$best_size" ]; }; then
      best="$file" best_size="$s"
    fi
  done
  [ -n "$best" ] || { echo "make-pictures: no Adwaita icon $name (adwaita-icon-theme)" >&2; return 1; }
  echo "$best"
}

# The Adwaita symbolic glyph NAME ("NAME#RRGGBB": wholly in that colour, its shape kept in
# the alpha channel; else in the theme's ink) at SIZE pixels into the PNG file OUT.
glyph_png() {
  local name="$1" size="$2" out="$3" colour="" src
  if [[ "$name" == *#* ]]; then colour="#${name#*#}" name="${name%%#*}"; fi
  src="$(ls "$icons"/Adwaita/scalable/*/"$name-symbolic.svg" 2>/dev/null | head -n 1)"
  [ -n "$src" ] || { echo "make-pictures: no Adwaita symbolic icon $name (adwaita-icon-theme)" >&2; return 1; }
  rsvg-convert -w "$size" -h "$size" -f png -o "$out" "$src"
  [ -z "$colour" ] || convert "$out" -fill "$colour" -colorize 100 "$out"
}

# Draws ICON at WIDTHxHEIGHT into the PNG file OUT.
draw() {
  local icon="$1" width="$2" height="$3" png="$4" size emblem base src
  size=$((width > height ? width : height))
  case "$icon" in
    tango:*)
      src="$icons/Tango/scalable/${icon#tango:}.svg"
      [ -f "$src" ] || { echo "make-pictures: $src not found (tango-icon-theme)" >&2; return 1; }
      rsvg-convert -w "$width" -h "$height" --keep-aspect-ratio -f png -o "$png" "$src"
      ;;
    adwaita:*)
      base="${icon#adwaita:}" emblem=""
      if [[ "$base" == *+* ]]; then emblem="${base#*+}" base="${base%%+*}"; fi
      src="$(adwaita_png "$base" "$size")"
      convert "$src" -filter Lanczos -resize "${width}x${height}" "$png"
      if [ -n "$emblem" ]; then
        # Half the picture, more at menu sizes so the emblem stays readable.
        local part=$(((size + 1) / 2)) colour=""
        [ "$size" -gt 24 ] || part=$(((size * 5 + 7) / 8))
        if [[ "$emblem" == *#* ]]; then colour="#${emblem#*#}" emblem="${emblem%%#*}"; fi
        src="$(adwaita_png "$emblem" "$part")"
        convert "$src" -filter Lanczos -resize "${part}x${part}" "$tmp/emblem.png"
        # The grey of the theme's emblems, replaced by COLOUR where one is given.
        [ -z "$colour" ] || convert "$tmp/emblem.png" -channel RGB -fuzz 25% -fill "$colour" \
          -opaque "#9a9996" +channel "$tmp/emblem.png"
        convert "$png" "$tmp/emblem.png" -gravity southeast -composite "$png"
      fi
      ;;
    symbolic:*)
      # A one-colour glyph of the Adwaita symbolic set, drawn at a multiple of its 16 px
      # grid where it can be (so its strokes stay sharp) and centred with room around it:
      # 16 at 16 and 24, 24 at 32, two thirds of larger pictures. "+BADGE" sets a glyph half
      # as large in its lower right corner, the glyph cut away around it.
      base="${icon#symbolic:}" emblem=""
      if [[ "$base" == *+* ]]; then emblem="${base#*+}" base="${base%%+*}"; fi
      local least=$((width < height ? width : height)) glyph
      if [ "$least" -le 24 ]; then glyph=16
      elif [ "$least" -le 32 ]; then glyph=24
      else glyph=$((least * 2 / 3 / 16 * 16)); fi
      [ "$glyph" -le "$least" ] || glyph="$least"
      glyph_png "$base" "$glyph" "$tmp/glyph.png"
      if [ -n "$emblem" ]; then
        local part=$((glyph / 2))
        glyph_png "$emblem" "$part" "$tmp/badge.png"
        convert "$tmp/badge.png" -alpha extract -morphology Dilate Disk:2 -background black -alpha shape \
          "$tmp/knockout.png"
        convert "$tmp/glyph.png" \( "$tmp/knockout.png" -background none -gravity southeast -extent \
          "$((part + 1))x$((part + 1))" \) -gravity southeast -compose DstOut -composite \
          "$tmp/badge.png" -gravity southeast -compose Over -composite "$tmp/glyph.png"
      fi
      convert "$tmp/glyph.png" -background none -gravity center -extent "${width}x${height}" "$png"
      ;;
    *) echo "make-pictures: $icon names no theme (adwaita:, symbolic: or tango:)" >&2; return 1 ;;
  esac
}

if [ "${1:-}" = "--icon" ]; then
  icons="$4"
  draw "$2" "$3" "$3" "$tmp/icon.png"
  convert "$tmp/icon.png" -background none -gravity center -extent "${3}x${3}" "PNG32:$5"
  exit 0
fi

table="$1" icons="$2" out="$3" cpp="$4"
mkdir -p "$out"
entries=()
declare -A seen=()
while IFS=$'\t' read -r name width height group icon; do
  [[ -z "$name" || "$name" == \#* ]] && continue
  # One picture a name: the program's picture set refuses a name given twice.
  [ -z "${seen[$name]:-}" ] || { echo "make-pictures: $name is named twice in $table" >&2; exit 1; }
  seen[$name]=1
  draw "$icon" "$width" "$height" "$tmp/$name.png"
  convert "$tmp/$name.png" -background none -gravity center -extent "${width}x${height}" "PNG32:$out/$name.png"
  # BMP3 with an alpha channel: 40-byte information header, 32 bits a pixel, rows bottom-up.
  convert "$out/$name.png" -define bmp3:alpha=true -density 96 -units PixelsPerInch "BMP3:$out/$name.bmp"
  entries+=("$name|$group")
done < "$table"
{
  echo "// Generated by resources/make-pictures.sh from resources/pictures.tsv; do not edit."
  echo "#include \"resources/EmbeddedPictures.h\""
  echo
  i=0
  for e in "${entries[@]}"; do
    name="${e%%|*}"
    echo "__asm__(\".section .rodata\\n.balign 16\\nharbell_picture_$i:\\n.incbin \\\"$out/$name.bmp\\\"\\nharbell_picture_${i}_end:\\n.previous\\n\");"
    i=$((i + 1))
  done
  echo
  echo "extern \"C\" {"
  for ((j = 0; j < i; j++)); do
    echo "extern const unsigned char harbell_picture_$j[];"
    echo "extern const unsigned char harbell_picture_${j}_end[];"
  done
  echo "}"
  echo
  echo "const std::vector<EmbeddedPicture>& EmbeddedPictures()"
  echo "{"
  echo "    static const std::vector<EmbeddedPicture> pictures = {"
  j=0
  for e in "${entries[@]}"; do
    name="${e%%|*}" group="${e##*|}"
    echo "        {\"$name\", \"$group\", harbell_picture_$j, static_cast<size_t>(harbell_picture_${j}_end - harbell_picture_$j)},"
    j=$((j + 1))
  done
  echo "    };"
  echo "    return pictures;"
  echo "}"
} > "$cpp.tmp"
mv "$cpp.tmp" "$cpp"
