"""Small PDF files written object by object: pages of text lines in the standard fonts
(WinAnsiEncoding), and pages showing one greyscale picture. The output depends only on
the input, so generated files can be committed and made again identically."""

import zlib

FONTS = {"F1": "Helvetica", "F2": "Helvetica-Bold", "F3": "Times-Roman"}


def pdf_string(text):
    raw = text.encode("cp1252")
    escaped = raw.replace(b"\\", b"\\\\").replace(b"(", b"\\(").replace(b")", b"\\)")
    return b"(" + escaped + b")"


class Line:
    """One line of text at (x, y) points from the page's bottom left."""

    def __init__(self, x, y, text, size=11, font="F1"):
        self.x, self.y, self.text, self.size, self.font = x, y, text, size, font

    def content(self):
        return (b"BT /%s %g Tf %g %g Td " % (self.font.encode(), self.size, self.x, self.y) +
                pdf_string(self.text) + b" Tj ET\n")


class TextPage:
    def __init__(self, lines, width=595.276, height=841.89, rotate=0):
        self.lines, self.width, self.height, self.rotate = lines, width, height, rotate


class PicturePage:
    """A page whose only content is a greyscale picture (width × height samples, one byte
    each, rows from the top) over the whole page, as a scanner writes it."""

    def __init__(self, samples, pixel_width, pixel_height, width, height):
        self.samples, self.pixel_width, self.pixel_height = samples, pixel_width, pixel_height
        self.width, self.height = width, height


class _Objects:
    def __init__(self):
        self.bodies = []

    def reserve(self):
        self.bodies.append(b"")
        return len(self.bodies)

    def add(self, body):
        self.bodies.append(body)
        return len(self.bodies)

    def set(self, number, body):
        self.bodies[number - 1] = body

    def add_stream(self, dictionary, data):
        return self.add(b"<< " + dictionary + b" /Length %d >>\nstream\n" % len(data) + data +
                        b"\nendstream")


def pdf_bytes(pages, title=None):
    """The PDF of the pages, with an /Info title when one is given."""
    objects = _Objects()
    catalog = objects.reserve()
    tree = objects.reserve()
    fonts = b"".join(
        b" /%s %d 0 R" % (name.encode(), objects.add(
            b"<< /Type /Font /Subtype /Type1 /BaseFont /%s /Encoding /WinAnsiEncoding >>" %
            base.encode())) for name, base in FONTS.items())
    kids = []
    for page in pages:
        box = b"/MediaBox [0 0 %g %g]" % (page.width, page.height)
        if isinstance(page, PicturePage):
            image = objects.add_stream(
                b"/Type /XObject /Subtype /Image /Width %d /Height %d /ColorSpace /DeviceGray "
                b"/BitsPerComponent 8 /Filter /FlateDecode" % (page.pixel_width, page.pixel_height),
                zlib.compress(page.samples, 9))
            contents = objects.add_stream(
                b"", b"q %g 0 0 %g 0 0 cm /Im0 Do Q" % (page.width, page.height))
            resources = b"<< /XObject << /Im0 %d 0 R >> >>" % image
        else:
            contents = objects.add_stream(b"", b"".join(line.content() for line in page.lines))
            resources = b"<< /Font <<" + fonts + b" >> >>"
            if page.rotate:
                box += b" /Rotate %d" % page.rotate
        kids.append(objects.add(b"<< /Type /Page /Parent %d 0 R %s /Resources %s /Contents %d 0 R >>"
                                % (tree, box, resources, contents)))
    objects.set(catalog, b"<< /Type /Catalog /Pages %d 0 R >>" % tree)
    objects.set(tree, b"<< /Type /Pages /Kids [%s] /Count %d >>" %
                (b" ".join(b"%d 0 R" % kid for kid in kids), len(kids)))
    info = b""
    if title is not None:
        info = b" /Info %d 0 R" % objects.add(b"<< /Title " + pdf_string(title) + b" >>")

    out = bytearray(b"%PDF-1.7\n%\xe2\xe3\xcf\xd3\n")
    offsets = []
    for number, body in enumerate(objects.bodies, start=1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % number + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects.bodies) + 1)
    for offset in offsets:
        out += b"%010d 00000 n \n" % offset
    out += (b"trailer\n<< /Size %d /Root %d 0 R%s >>\nstartxref\n%d\n%%%%EOF\n" %
            (len(objects.bodies) + 1, catalog, info, xref))
    return bytes(out)


def paragraph_lines(paragraphs, top=780, left=72, leading=16, size=11):
    """Text lines from (font, text) pairs, one below the other; an empty text is a gap."""
    lines, y = [], top
    for font, text in paragraphs:
        if text:
            lines.append(Line(left, y, text, size=size, font=font))
        y -= leading
    return lines
