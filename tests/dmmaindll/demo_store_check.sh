#!/bin/sh
# The demo store as an administrator builds it: "kavrelin store init", then
# every stored template checked against the fields the store really gives,
# and one template moved out of rb_item and back.
set -eu
kavrelin=$1
folder=$2
rm -rf "$folder"
"$kavrelin" store init "$folder" >/dev/null
for item in 1 2 3 4 5; do
  "$kavrelin" template check "$folder" "$item" --member 1001
done
"$kavrelin" template export "$folder" 2 "$folder/2.json"
"$kavrelin" template import "$folder" 2 "$folder/2.json"
# A template naming a field no dataset gives is reported.
"$kavrelin" template export "$folder" 1 "$folder/1.json"
sed 's/"YETKILISOYADI"/"SOYAD"/' "$folder/1.json" > "$folder/1-bad.json"
if "$kavrelin" template check "$folder" 1 "$folder/1-bad.json" > "$folder/bad.out"; then
  echo "a wrong field was not reported" >&2
  exit 1
fi
grep -q "pipeline yetkililer has no field SOYAD" "$folder/bad.out"
# The store's reports are Turkish: every page N of M says "Sayfa", not "Page".
"$kavrelin" template export "$folder" 2 "$folder/2.json"
for exported in "$folder/1.json" "$folder/2.json"; do
  pages=$(grep -o '"page_n_of_m"' "$exported" | wc -l)
  turkish=$(grep -o '"display_format": *"Sayfa "' "$exported" | wc -l)
  if [ "$pages" -ne "$turkish" ]; then
    echo "$exported: a page N of M footer without \"Sayfa \"" >&2
    exit 1
  fi
done
# Sums are of numbers: a sum of a text field, and a link to a field the
# detail pipeline lacks, are reported.
cat > "$folder/sums.json" <<'JSON'
{"kavrelin_template": 1,
 "detail": {"height_um": 5000, "components": [
   {"kind": "subreport", "pipeline": "adresler", "links": [{"master": "KURUMNO", "detail": "UYENO"}]}]},
 "summary": {"height_um": 5000, "components": [
   {"kind": "aggregate", "function": "sum", "pipeline": "Pip_Rapor", "field": "KURUMUNVANI"},
   {"kind": "aggregate", "function": "sum", "pipeline": "Pip_Rapor", "field": "KURUMNO"}]}}
JSON
if "$kavrelin" template check "$folder" 1 "$folder/sums.json" --member 1001 > "$folder/sums.out"; then
  echo "a sum of text was not reported" >&2
  exit 1
fi
grep -q "aggregate sum of Pip_Rapor.KURUMUNVANI: the field does not hold numbers" "$folder/sums.out"
grep -q "pipeline adresler has no field UYENO" "$folder/sums.out"
if grep -q "KURUMNO" "$folder/sums.out"; then
  echo "a sum of a number field was reported" >&2
  exit 1
fi
# A font that does not ship with the library is refused by check and import,
# with the fonts there are.
sed 's/"family": "DejaVu Sans"/"family": "Arial"/' "$folder/1.json" > "$folder/1-arial.json"
if "$kavrelin" template check "$folder" 1 "$folder/1-arial.json" > "$folder/arial.out"; then
  echo "a font we do not ship was not reported by check" >&2
  exit 1
fi
grep -q 'font: no font "Arial"; the fonts are DejaVu Sans (regular, bold, italic, bold italic)' "$folder/arial.out"
if "$kavrelin" template import "$folder" 1 "$folder/1-arial.json" 2> "$folder/arial.err"; then
  echo "a font we do not ship was imported" >&2
  exit 1
fi
grep -q 'no font "Arial"' "$folder/arial.err"
# The check takes a run's own steps: a stored query that a run cannot bind
# the member to fails it, named at the step where a run stops.
sqlite3 "$folder/rapor.db" "INSERT INTO rb_sql (SQLID, SQLADI, SQL) VALUES (91, 'yok',
  'SELECT KURUMNO, KURUMUNVANI FROM ADR.KURUM'); UPDATE rb_item SET SQLID = 91 WHERE ITEM_ID = 1"
if "$kavrelin" template check "$folder" 1 --member 1001 > "$folder/unbound.out"; then
  echo "a stored query without a variable passed the check" >&2
  exit 1
fi
grep -q "a report run stops at DsRapor: Variable 0 not declared" "$folder/unbound.out"
