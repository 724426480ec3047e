#!/usr/bin/env bash
# Writes the seed corpora fuzz/corpus/mo_catalog/ (catalogs compiled by
# msgfmt) and fuzz/corpus/plural_expression/ (expressions of real catalogs).
# Run by hand from the repository root; the seeds are committed.
set -euo pipefail
mo=fuzz/corpus/mo_catalog
plural=fuzz/corpus/plural_expression
mkdir -p "$mo" "$plural"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# catalog <name> <charset> <plural expression> <nplurals> <forms...> [msgfmt options after --]
catalog() {
  local name=$1 charset=$2 expression=$3 count=$4
  shift 4
  local po="$work/$name.po" i=0
  {
    printf 'msgid ""\nmsgstr ""\n"Content-Type: text/plain; charset=%s\\n"\n' "$charset"
    printf '"Plural-Forms: nplurals=%s; plural=%s;\\n"\n\n' "$count" "$expression"
    printf 'msgid "hello"\nmsgstr "Hallo"\n\n'
    printf 'msgctxt "menu"\nmsgid "Open"\nmsgstr "%s"\n\n' "$(printf '\xc3\x96ffnen' | iconv -f UTF-8 -t "$charset")"
    printf 'msgid "%%1%% apple"\nmsgid_plural "%%1%% apples"\n'
    while [ $# -gt 0 ] && [ "$1" != -- ]; do printf 'msgstr[%d] "%s"\n' $i "$1"; i=$((i + 1)); shift; done
  } > "$po"
  [ $# -gt 0 ] && shift
  msgfmt "$@" -o "$mo/$name.mo" "$po"
}

catalog de_hashed UTF-8 '(n != 1)' 2 '%1% Apfel' '%1% Äpfel'
catalog de_big_endian UTF-8 '(n != 1)' 2 '%1% Apfel' '%1% Äpfel' -- --endianness=big
catalog de_latin1 ISO-8859-1 'n != 1' 2 '%1% Apfel' "$(printf '%%1%% \xc4pfel')"
catalog ru_unhashed UTF-8 '(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2)' \
  3 '%1% яблоко' '%1% яблока' '%1% яблок' -- --no-hash
catalog ar_six_forms UTF-8 'n==0 ? 0 : n==1 ? 1 : n==2 ? 2 : n%100>=3 && n%100<=10 ? 3 : n%100>=11 ? 4 : 5' \
  6 'a0' 'a1' 'a2' 'a3' 'a4' 'a5'

printf '%s' '(n != 1)' > "$plural/germanic"
printf '%s' 'n>1' > "$plural/french"
printf '%s' '0' > "$plural/single"
printf '%s' 'n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2' > "$plural/russian"
printf '%s' '(n==1) ? 0 : (n>=2 && n<=4) ? 1 : 2' > "$plural/czech"
printf '%s' 'n%100==1 ? 0 : n%100==2 ? 1 : n%100==3 || n%100==4 ? 2 : 3' > "$plural/slovenian"
printf '%s' 'n==0 ? 0 : n==1 ? 1 : n==2 ? 2 : n%100>=3 && n%100<=10 ? 3 : n%100>=11 ? 4 : 5' > "$plural/arabic"
printf '%s' '(n % 10 == 1 && n % 100 != 11 && n % 100 != 71 && n % 100 != 91) ? 0 : ((n % 10 == 2 && n % 100 != 12 && n % 100 != 72 && n % 100 != 92) ? 1 : ((((n % 10 == 3 || n % 10 == 4) || n % 10 == 9) && (n % 100 < 10 || n % 100 > 19) && (n % 100 < 70 || n % 100 > 79) && (n % 100 < 90 || n % 100 > 99)) ? 2 : ((n != 0 && n % 1000000 == 0) ? 3 : 4)))' > "$plural/breton"
printf '%s' '!(n / 10 % 3) + n * 2 - 1' > "$plural/arithmetic"
