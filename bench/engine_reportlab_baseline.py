#!/usr/bin/python3
"""The baseline of the engine benchmark: the same detail report drawn with
ReportLab's canvas (Debian's python3-reportlab), DejaVu Sans embedded.

usage: engine_reportlab_baseline.py ROWS OUT.pdf
       engine_reportlab_baseline.py --db ADR.DB --member N OUT.pdf

The first form makes ROWS rows as bench/engine_report_bench.cpp does; the
second reads the member's rows from the store's liste table, as the report
query of bench/engine_render_bench.py does (UNVAN, YER, AIDAT by SIRA).
Page geometry, texts and the "page N / M" footer match the engine's
benchmark template (bench/engine_report_bench.cpp, bench/uye_listesi.json).
"""
import sqlite3
import sys

from reportlab.pdfbase import pdfmetrics
from reportlab.pdfbase.ttfonts import TTFont
from reportlab.pdfgen import canvas

MM = 72.0 / 25.4
PAGE_W, PAGE_H = 210 * MM, 297 * MM
MARGIN = 6.35 * MM
HEADER_H, ROW_H, FOOTER_H = 12 * MM, 5 * MM, 8 * MM


def row_text(index):
    return ("Üye %d Çağdaş Işık Ticaret A.Ş." % index, "İzmir / Konak",
            "%s,%02d" % (format(index * 37, ",").replace(",", "."), index % 100))


def amount_text(value):
    """#.##0,00: dots between thousands, a comma before two decimals."""
    return format(value, ",.2f").replace(",", "_").replace(".", ",").replace("_", ".")


def stored_rows(db, member):
    connection = sqlite3.connect(db)
    query = "SELECT UNVAN, YER, AIDAT FROM liste WHERE KURUMNO = ? ORDER BY SIRA"
    rows = [(name, place, amount_text(amount)) for name, place, amount in
            connection.execute(query, (member,))]
    connection.close()
    return rows


def main():
    if sys.argv[1] == "--db":
        texts = stored_rows(sys.argv[2], int(sys.argv[4]))
        rows, path = len(texts), sys.argv[5]
    else:
        rows, path = int(sys.argv[1]), sys.argv[2]
        texts = None
    pdfmetrics.registerFont(TTFont("DejaVuSans", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"))
    pdfmetrics.registerFont(TTFont("DejaVuSans-Bold", "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"))
    body = PAGE_H - 2 * MARGIN - HEADER_H - FOOTER_H
    per_page = int(body // ROW_H)
    pages = max(1, -(-rows // per_page))
    pdf = canvas.Canvas(path, pagesize=(PAGE_W, PAGE_H))
    row = 1
    for page in range(1, pages + 1):
        pdf.setFont("DejaVuSans-Bold", 12)
        pdf.drawString(MARGIN, PAGE_H - MARGIN - 10 * MM / 2, "ÜYE LİSTESİ")
        pdf.setLineWidth(0.3 * MM)
        pdf.line(MARGIN, PAGE_H - MARGIN - 10 * MM, PAGE_W - MARGIN, PAGE_H - MARGIN - 10 * MM)
        pdf.setFont("DejaVuSans", 9)
        y = PAGE_H - MARGIN - HEADER_H
        for _ in range(per_page):
            if row > rows:
                break
            name, place, amount = texts[row - 1] if texts is not None else row_text(row)
            base = y - 3.4 * MM
            pdf.drawString(MARGIN, base, name)
            pdf.drawString(MARGIN + 90 * MM, base, place)
            pdf.drawRightString(MARGIN + 190 * MM, base, amount)
            y -= ROW_H
            row += 1
        pdf.setFont("DejaVuSans", 8)
        pdf.drawRightString(PAGE_W - MARGIN, MARGIN + 4 * MM, "Sayfa %d / %d" % (page, pages))
        pdf.showPage()
    pdf.save()


if __name__ == "__main__":
    main()
