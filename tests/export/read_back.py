#!/usr/bin/python3
"""Reads a saved table back with other programs' readers and prints what
they found as JSON: Python's csv module, openpyxl, pdftotext (poppler).

usage: read_back.py csv|xlsx|pdf FILE
"""
import csv
import io
import json
import re
import subprocess
import sys


def read_csv(path):
    with open(path, 'rb') as file:
        data = file.read()
    bom = data.startswith(b'\xef\xbb\xbf')
    text = data.decode('utf-8-sig')
    # Every line break outside a quoted cell must be CR LF.
    line_ends_crlf = True
    quoted = False
    for index, character in enumerate(text):
        if character == '"':
            quoted = not quoted
        elif character == '\n' and not quoted and (index == 0 or text[index - 1] != '\r'):
            line_ends_crlf = False
    rows = list(csv.reader(io.StringIO(text, newline=''), strict=True))
    return {'bom': bom, 'crlf': line_ends_crlf and text.endswith('\r\n'), 'rows': rows}


# A control character in a cell's text is stored as _xHHHH_ (ECMA-376,
# ST_Xstring), which Excel decodes and openpyxl leaves as it is.
def decoded(value):
    if not isinstance(value, str):
        return value
    return re.sub(r'_x([0-9A-Fa-f]{4})_', lambda match: chr(int(match.group(1), 16)), value)


def read_xlsx(path):
    import openpyxl
    book = openpyxl.load_workbook(path)
    sheet = book.worksheets[0]
    rows = [[decoded(cell.value) for cell in row] for row in sheet.iter_rows()]
    titles = list(sheet.iter_rows(min_row=1, max_row=1))[0] if sheet.max_row else []
    widths = []
    for column in range(1, sheet.max_column + 1):
        letter = openpyxl.utils.get_column_letter(column)
        dimension = sheet.column_dimensions.get(letter)
        widths.append(dimension.width if dimension is not None and dimension.width else 0)
    return {
        'sheets': book.sheetnames,
        'rows': rows,
        'bold': [bool(cell.font and cell.font.b) for cell in titles],
        'freeze': sheet.freeze_panes,
        'widths': widths,
    }


def read_pdf(path):
    text = subprocess.run(['pdftotext', '-layout', '-enc', 'UTF-8', path, '-'],
                          check=True, capture_output=True).stdout.decode('utf-8')
    pages = text.split('\f')
    if pages and not pages[-1].strip():
        pages.pop()
    info = subprocess.run(['pdfinfo', path], check=True, capture_output=True).stdout.decode('utf-8')
    size = [line.split(':', 1)[1].strip() for line in info.splitlines() if line.startswith('Page size:')]
    return {'pages': pages, 'pageSize': size[0] if size else ''}


def main():
    kind, path = sys.argv[1], sys.argv[2]
    reader = {'csv': read_csv, 'xlsx': read_xlsx, 'pdf': read_pdf}[kind]
    json.dump(reader(path), sys.stdout, ensure_ascii=False, default=str)


if __name__ == '__main__':
    main()
