#!/usr/bin/env bash
# The PDF that wine_e2e_report_test saved from the preview through the real
# Kavrelin.dll, read back on Linux: qpdf finds no fault, every font is
# embedded as a subset, and its text is the preview's page text, word for
# word (Turkish letters exact; the order of lines may differ, so the words
# are compared as sorted lists).
#   saved_pdf_check.sh FOLDER   (holding rapor.pdf and rapor-sayfa.txt)
set -euo pipefail
folder=$1
pdf="$folder/rapor.pdf"
page="$folder/rapor-sayfa.txt"
for file in "$pdf" "$page"; do
  [ -s "$file" ] || { echo "missing or empty: $file" >&2; exit 1; }
done
qpdf --check "$pdf" >/dev/null
fonts=$(pdffonts "$pdf" | tail -n +3)
[ -n "$fonts" ] || { echo "no fonts in $pdf" >&2; exit 1; }
if awk '$(NF-4) != "yes" || $(NF-3) != "yes" || $(NF-2) != "yes"' <<<"$fonts" | grep -q .; then
  echo "a font is not embedded as a subset with a ToUnicode map:" >&2
  echo "$fonts" >&2
  exit 1
fi
words() { tr -s '[:space:]' '\n' | sed '/^$/d' | LC_ALL=C sort; }
if ! diff <(pdftotext -enc UTF-8 "$pdf" - | words) <(words <"$page") >&2; then
  echo "the PDF's text differs from the page text (< PDF, > page)" >&2
  exit 1
fi
echo "rapor.pdf: qpdf clean, $(wc -l <<<"$fonts") embedded subset font(s), text equal to the page"
