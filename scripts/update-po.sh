#!/usr/bin/env bash
# Refreshes the message template po/kova.pot from the sources and merges it
# into every translation po/*.po. The programs are written in Japanese and a
# text is its own key, so every string literal with Japanese in it is taken
# (xgettext --extract-all, then the Japanese ones kept); a translator then
# fills in the new msgstr entries of po/LANG.po.
set -euo pipefail
cd "$(dirname "$0")/.."
sources=$(find viewer filer display brisa platform/user decoders program -maxdepth 1 \
            \( -name '*.cpp' -o -name '*.h' \) | sort)
all=$(mktemp)
trap 'rm -f "$all"' EXIT
xgettext --extract-all --language=C++ --from-code=UTF-8 --no-wrap --sort-by-file \
  --package-name=kova --msgid-bugs-address= -o "$all" $sources tools/convert.cpp 2>/dev/null
# Bytes above 0x7f: the C locale matches them one by one (msggrep warns
# that it reads UTF-8 there, which changes nothing for a byte range).
LC_ALL=C msggrep --msgid --extended-regexp -e $'[\x80-\xff]' "$all" -o po/kova.pot 2>/dev/null
sed -i 's/charset=CHARSET/charset=UTF-8/' po/kova.pot
for po in po/*.po; do
  msgmerge --quiet --update --backup=none --no-wrap --no-fuzzy-matching "$po" po/kova.pot
done
