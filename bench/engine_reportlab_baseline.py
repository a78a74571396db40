#!/usr/bin/python3
"""The baseline of the engine benchmark: the same detail report drawn with
ReportLab's canvas (Debian's python3-reportlab), DejaVu Sans embedded.

usage: engine_reportlab_baseline.py ROWS OUT.pdf

Rows, page geometry, texts and the "page N / M" footer match the engine's
benchmark template (bench/engine_report_bench.cpp).
"""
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


def main():
    rows, path = int(sys.argv[1]), sys.argv[2]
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
            name, place, amount = row_text(row)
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
