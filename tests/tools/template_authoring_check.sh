#!/bin/sh
# A template author's round on a real store, as the authors' guide has it:
# "template new" scaffolds from a stored query, "template preview" renders a
# file for a member to text, PNG and PDF, shows faults with their place and
# reason, and with --watch renders again when the file is saved.
set -eu
kavrelin=$1
folder=$2
guide=$3
rm -rf "$folder"
. "$(cd "$(dirname "$0")/../support" && pwd)/store_data_source.sh"
store_data_source "$kavrelin" "$folder" AuthoringCheck
umask 077
printf 'ReportUserName=Rapor\n' > "$folder/settings"
umask 022
export KAVRELIN_SETTINGS="$folder/settings"
fail() { echo "$*" >&2; exit 1; }

# new: every column of stored query 1, which then fits the store.
"$kavrelin" template new --sql 1 --out "$folder/new.json"
for column in KURUMNO KURUMUNVANI VERGINO SICILNO KURULUSTARIHI EMAIL; do
  grep -q "\"field\": \"$column\"" "$folder/new.json" || fail "new: no field $column"
done
grep -q '"display_format": "Sayfa "' "$folder/new.json" || fail "new: no page N of M"
# Sized by a member's rows: its longest values print whole.
"$kavrelin" template new --sql 1 --member 1003 --out "$folder/sized.json" 2>/dev/null
"$kavrelin" template preview "$folder/sized.json" --member 1003 --sql 1 --out "$folder/sized.txt" 2>/dev/null
for value in "Anadolu Makine İmalat A.Ş." "satis@anadolumakine.com.tr" KURULUSTARIHI; do
  grep -qF "$value" "$folder/sized.txt" || fail "new: '$value' is cut: $(cat "$folder/sized.txt")"
done
"$kavrelin" template import "$folder/store" 1 "$folder/new.json"
"$kavrelin" template check "$folder/store" 1 --member 1001 >/dev/null || fail "new: does not fit"

# new over the certificate's query: its BLOB column (the member's logo)
# becomes a picture of that field, which fits the store and shows the
# member's logo in the PDF (a JPEG, passed through).
"$kavrelin" template new --sql 2 --member 1003 --out "$folder/logo.json" 2>/dev/null
python3 - "$folder/logo.json" <<'PY' || fail "new: the BLOB column LOGO is not a field image"
import json, sys
components = json.load(open(sys.argv[1]))["detail"]["components"]
logo = [c for c in components if c.get("field") == "LOGO"]
assert len(logo) == 1 and logo[0]["kind"] == "field_image", logo
PY
"$kavrelin" template preview "$folder/logo.json" --member 1003 --sql 2 --out "$folder/logo.pdf" 2>/dev/null
pdfimages -list "$folder/logo.pdf" | grep -q " jpeg " || fail "new: the logo is not in the PDF"

# new over a query with dates, a long text, and a computed amount whose first
# row (member 1004, no partners) is empty: the amount is a number (right
# aligned), every column is as wide as its caption or widest value, a text
# too long for its column wraps, and the first preview shows every value
# whole, with the columns of the text output in line.
sqlite3 "$folder/store/rapor.db" <<'SQL'
INSERT INTO rb_sql (SQLID, SQLADI, SQL, ACIKLAMA) VALUES (41, 'Yetkili Listesi',
'SELECT K.KURUMNO, K.KURUMUNVANI, K.KURULUSTARIHI, Y.BASLANGICTARIHI, Y.BITISTARIHI,
 Y.TEMSILVEILZAMYETKISI,
 (SELECT SUM(O.SERMAYEPAYI) FROM ADR.ORTAKLAR O WHERE O.KURUMNO = K.KURUMNO) AS SERMAYE
 FROM ADR.KURUM K, UYE.YETKILI Y WHERE Y.KURUMNO(+) = K.KURUMNO AND K.KURUMNO >= :KURUMNO
 ORDER BY K.KURUMNO DESC', 'Yetkililer, tarihleriyle');
SQL
"$kavrelin" template new --sql 41 --member 1001 --out "$folder/yetkili.json" 2>/dev/null
"$kavrelin" template preview "$folder/yetkili.json" --member 1001 --sql 41 --out "$folder/yetkili.txt" \
  --out "$folder/yetkili.pdf" 2>/dev/null
pdftotext -layout -enc UTF-8 "$folder/yetkili.pdf" "$folder/yetkili-pdf.txt"
python3 - "$folder/yetkili.json" "$folder/yetkili.txt" "$folder/yetkili-pdf.txt" <<'PY' ||
import json, re, sys
template = json.load(open(sys.argv[1]))
fields = {c["field"]: c for c in template["detail"]["components"]}
assert fields["SERMAYE"]["alignment"] == "right", "SERMAYE is not a number: %s" % fields["SERMAYE"]
assert fields["KURUMNO"]["alignment"] == "right", "KURUMNO"
assert fields["BITISTARIHI"].get("display_format") == "dd.mm.yyyy", "BITISTARIHI"
text, pdf = open(sys.argv[2]).read(), open(sys.argv[3]).read()
for page, form in ((text, "text"), (pdf, "PDF")):
    assert "#" not in page, "%s: a value shows as ####:\n%s" % (form, page)
    for value in ("Karadeniz Tekstil Sanayi ve Ticaret A.Ş.", "Boğaziçi Lojistik ve Dış Ticaret Ltd. Şti.",
                  "10.03.2027", "23.11.2016", "2000000", "250000", "KURULUSTARIHI", "BASLANGICTARIHI",
                  "TEMSILVEILZAMYETKISI"):
        assert value in page, "%s: %s is cut:\n%s" % (form, value, page)
    words = " ".join(page.split())
    assert "Şirketi her konuda münferiden temsil ve ilzama" in words and "yetkilidir." in words, form
# The text output's columns: each date under its caption, on every row.
lines = text.splitlines()
caption = next(line for line in lines if "KURULUSTARIHI" in line)
column = caption.index("KURULUSTARIHI")
rows = [line for line in lines if re.match(r"\s+100[1-4] ", line)]
assert len(rows) == 7, rows
for line in rows:
    assert re.match(r"\d\d\.\d\d\.\d{4}", line[column:]), "the date column drifts:\n%s" % text
ends = {len(line) for line in rows if line.rstrip()[-1].isdigit() and "1004" not in line}
assert len(ends) == 1, "the amounts' right edges drift:\n%s" % text
PY
  fail "new: the scaffold does not show every value at first preview (above)"
# fields: the item's own query among the pipelines, typed as the report sees it.
"$kavrelin" template fields --item 5 --member 1003 > "$folder/fields-5.md"
grep -q '^| `SERMAYE` | number |$' "$folder/fields-5.md" ||
  fail "fields: Pip_Rapor of item 5 missing or mistyped: $(head -20 "$folder/fields-5.md")"
grep -q '^### `ortaklar`$' "$folder/fields-5.md" || fail "fields: the other pipelines are missing"

# preview: the member's own data, to each format.
"$kavrelin" template preview "$folder/new.json" --member 1003 --sql 1 --out "$folder/p.txt" 2>/dev/null
grep -q "1003 Anadolu Makine" "$folder/p.txt" || fail "preview: not member 1003's data"
grep -q "Sayfa 1 / 1" "$folder/p.txt" || fail "preview: no page footer"
"$kavrelin" template preview "$folder/new.json" --member 1003 --item 1 --out "$folder/p.png" \
  --out "$folder/p.pdf" 2>/dev/null
# Not at a terminal, and no --out: the pages as text on standard output.
"$kavrelin" template preview "$folder/new.json" --member 1002 --sql 1 2>/dev/null </dev/null |
  grep -q "1002 Ege Gıda" || fail "preview: no text on standard output"
[ "$(head -c 4 "$folder/p.png" | tail -c 3)" = PNG ] || fail "preview: no PNG"
[ "$(head -c 5 "$folder/p.pdf")" = "%PDF-" ] || fail "preview: no PDF"

# Faults instead of pages, with place and reason, and a failing exit.
sed 's/"height_um": 5000/"height_um": -1/' "$folder/new.json" > "$folder/bad.json"
if "$kavrelin" template preview "$folder/bad.json" --member 1003 --sql 1 --out "$folder/bad.txt" \
    2> "$folder/bad.err"; then fail "preview: a bad template gave pages"; fi
grep -q 'Invalid Template Format: template.title.components\[1\].height_um: must lie between 0 and' \
  "$folder/bad.err" || fail "preview: no place and reason: $(cat "$folder/bad.err")"
sed 's/"field": "EMAIL"/"field": "EPOSTA"/' "$folder/new.json" > "$folder/field.json"
if "$kavrelin" template preview "$folder/field.json" --member 1003 --sql 1 --out "$folder/f.txt" \
    2> "$folder/field.err"; then fail "preview: a missing field gave pages"; fi
grep -q "pipeline Pip_Rapor has no field EPOSTA" "$folder/field.err" || fail "preview: field fault"
[ ! -e "$folder/bad.txt" ] && [ ! -e "$folder/f.txt" ] || fail "preview: pages written for a fault"
# Exit codes: a wrong command line 2, a report not produced 3, a template
# that does not fit 5.
code() { set +e; "$@" >/dev/null 2>&1; echo $?; set -e; }
[ "$(code "$kavrelin" template preview "$folder/new.json" --member 1003)" = 2 ] ||
  fail "preview: ran without a stored query"
[ "$(code "$kavrelin" template preview "$folder/new.json" --member 9999 --sql 1 --out "$folder/n.txt")" = 3 ] ||
  fail "preview: a member without rows is not 'report not produced'"
[ "$(code "$kavrelin" template preview "$folder/field.json" --member 1003 --sql 1 --out "$folder/f.txt")" = 5 ] ||
  fail "preview: a template that does not fit is not exit code 5"
[ "$(code "$kavrelin" template new --sql 77 --out "$folder/none.json")" = 5 ] ||
  fail "new: an unknown stored query is not exit code 5"
# new keeps an existing (edited) file unless told to replace it.
echo '{"edited": true}' > "$folder/edited.json"
[ "$(code "$kavrelin" template new --sql 1 --out "$folder/edited.json")" = 2 ] ||
  fail "new: an existing file is not a usage error"
grep -q edited "$folder/edited.json" || fail "new: an existing file was overwritten"
"$kavrelin" template new --sql 1 --out "$folder/edited.json" --force 2>/dev/null
grep -q '"field": "KURUMNO"' "$folder/edited.json" || fail "new: --force did not replace the file"

# The guide's field lists are what the data module gives.
"$kavrelin" template fields > "$folder/fields.md"
sed -n '/<!-- fields:begin/,/<!-- fields:end -->/p' "$guide" | sed '1d;$d' > "$folder/guide-fields.md"
diff -u "$folder/guide-fields.md" "$folder/fields.md" ||
  fail "docs/authoring.md: the field lists differ from \"kavrelin template fields\" (paste its output between the markers)"

# The guide's report from nothing: two rows, a scaffold, check, import, run.
sqlite3 "$folder/store/rapor.db" <<'SQL'
INSERT INTO rb_sql (SQLID, SQLADI, SQL, ACIKLAMA) VALUES (30, 'Üye Vergi Bilgisi',
'SELECT KURUM.KURUMNO, KURUM.KURUMUNVANI, KURUM.VERGINO FROM ADR.KURUM KURUM WHERE KURUM.KURUMNO = :KURUMNO',
'Üyenin vergi numarası');
INSERT INTO rb_item VALUES (30, 0, 'Üye Vergi Bilgisi', 0, 1, 46014.5, 0, NULL, 30, 'U',
  'Üye Vergi Bilgisi', 'R');
SQL
"$kavrelin" template new --sql 30 --out "$folder/vergi.json" 2>/dev/null
"$kavrelin" template check "$folder/store" 30 "$folder/vergi.json" --member 1001 >/dev/null
"$kavrelin" template import "$folder/store" 30 "$folder/vergi.json"
"$kavrelin" render --member 1001 --sql 30 --item 30 --out "$folder/vergi.txt" >/dev/null 2>&1
grep -q "5230041187" "$folder/vergi.txt" || fail "guide: the new report did not print"

# The guide's member list: groups, totals and each member's own addresses.
"$kavrelin" template export "$folder/store" 5 "$folder/liste.json"
"$kavrelin" template preview "$folder/liste.json" --member 1001 --item 5 --out "$folder/liste.txt" 2>/dev/null
grep -q "Merkez Bölge toplamı *3 üye *1.250.000,00" "$folder/liste.txt" || fail "list: group total"
grep -q "Genel toplam *4 üye *3.250.000,00" "$folder/liste.txt" || fail "list: report total"
grep -q "Şube Adresi: Büyükdere Caddesi No: 120" "$folder/liste.txt" || fail "list: member 1003's addresses"
# The guide's page, word for word and blank for blank (but the print date).
awk '/--item 5 --out liste.txt` gives:/ {on = 1; next} on && /^```$/ {if (seen++) exit; next}
     on && seen {print}' "$guide" | sed 's/^[0-9][0-9]\.[0-9][0-9]\.[0-9]\{4\}/DATE/' > "$folder/liste-guide.txt"
sed 's/^[0-9][0-9]\.[0-9][0-9]\.[0-9]\{4\}/DATE/' "$folder/liste.txt" | diff -u "$folder/liste-guide.txt" - ||
  fail "docs/authoring.md: the member list's page is not what the preview gives (diff above)"
# From member 1003 on, the first row (1004, no partners) has no capital: the
# amounts below it keep their format, in text and in PDF.
"$kavrelin" template preview "$folder/liste.json" --member 1003 --item 5 --out "$folder/liste-1003.txt" \
  --out "$folder/liste-1003.pdf" 2>/dev/null
for form in text pdf; do
  if [ $form = text ]; then page=$(cat "$folder/liste-1003.txt"); else
    page=$(pdftotext -layout -enc UTF-8 "$folder/liste-1003.pdf" -); fi
  printf '%s\n' "$page" | grep -q "1003 *Anadolu Makine İmalat A.Ş. *2.000.000,00" ||
    fail "list ($form): an amount below an empty first value lost its format: $page"
done

# The certificate names the chamber's logo by key (ODA_LOGO, which store
# init put in rb_resim): it fits. A key the store does not hold is refused
# at its place, by check and import alike, and the stored item is kept.
"$kavrelin" template check "$folder/store" 2 --member 1003 > "$folder/keyed.out" ||
  fail "keyed: the certificate does not fit: $(cat "$folder/keyed.out")"
sqlite3 "$folder/store/rapor.db" "SELECT RESIMKODU, length(RESIM) > 8000 FROM rb_resim" |
  grep -qx 'ODA_LOGO|1' || fail "keyed: store init did not load store/images/oda-logo.png"
"$kavrelin" template export "$folder/store" 2 "$folder/cert.json"
sed 's/"key": "ODA_LOGO"/"key": "IMZA"/' "$folder/cert.json" > "$folder/imza.json"
status=0
"$kavrelin" template import "$folder/store" 2 "$folder/imza.json" > "$folder/imza.out" 2>&1 || status=$?
[ "$status" = 5 ] || fail "keyed: a missing key was imported (exit $status)"
grep -qF 'template.title.components[0].key: the store holds no picture IMZA (rb_resim)' \
  "$folder/imza.out" || fail "keyed: $(cat "$folder/imza.out")"
"$kavrelin" template export "$folder/store" 2 "$folder/kept.json"
grep -q '"key": "ODA_LOGO"' "$folder/kept.json" || fail "keyed: the stored item changed"

# --watch: an edit, once saved, is on the next page.
cp "$folder/new.json" "$folder/live.json"
"$kavrelin" template preview "$folder/live.json" --member 1002 --sql 1 --watch \
  --out "$folder/live.txt" 2> "$folder/live.err" &
watcher=$!
trap 'kill $watcher 2>/dev/null || true' EXIT
wait_for() {
  for _ in $(seq 100); do
    grep -q "$1" "$folder/live.txt" 2>/dev/null && return 0
    sleep 0.1
  done
  fail "watch: never saw \"$1\"; $(cat "$folder/live.err")"
}
wait_for "1002 Ege Gıda"
sleep 1  # a later modification time than the first rendering's
sed 's/"text": "Üye Bilgileri"/"text": "Canlı Önizleme"/' "$folder/new.json" > "$folder/live.tmp"
mv "$folder/live.tmp" "$folder/live.json"
wait_for "Canlı Önizleme"
# A broken save shows its fault and keeps watching; the next good save renders.
printf '{"kavrelin_template": 1, ' > "$folder/live.json"
for _ in $(seq 100); do grep -q "cannot parse" "$folder/live.err" && break; sleep 0.1; done
grep -q "cannot parse" "$folder/live.err" || fail "watch: a broken save was not reported"
sleep 1
sed 's/"text": "Üye Bilgileri"/"text": "Yine Çalışıyor"/' "$folder/new.json" > "$folder/live.json"
wait_for "Yine Çalışıyor"
kill "$watcher"
