#!/usr/bin/env python3
"""egomap-plot --html in a real browser: headless chromium opens the viewer of the bundled
example without a console error, shows for a frame given in the address exactly the rows
EgoMap.csv holds for it, and draws a picture that is not blank.

Usage: viewer_browser_test.py EGOMAP EGOMAP_PLOT EXAMPLES_DIR
Exits 77 (skipped) only when chromium is not installed or cannot start here."""
import csv
import html.parser
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

SKIPPED = 77
WIDTH, HEIGHT = 1200, 800


def chromium_command(profile):
    browser = shutil.which("chromium") or shutil.which("chromium-browser")
    if not browser:
        return None
    command = [browser, "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
               "--disable-background-networking", "--disable-component-update", "--disable-sync",
               "--user-data-dir=" + profile, "--enable-logging=stderr", "--v=0",
               "--window-size=%d,%d" % (WIDTH, HEIGHT)]
    if os.geteuid() == 0:
        command.append("--no-sandbox")  # chromium refuses to run as root with its sandbox
    return command


class Page(html.parser.HTMLParser):
    """The parts of the dumped page the test reads: the rows table, the error box, marks."""

    def __init__(self):
        super().__init__()
        self.rows = []          # [[column name, cell, cell, ...], ...] of table#rows
        self.classes = {}       # (column name, row) -> class attribute of its cell
        self.errors = ""
        self.first_draw = None
        self._in_rows = False
        self._in_errors = False
        self._cell = None
        self._cell_class = ""

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if tag == "body" and "data-first-draw-ms" in a:
            self.first_draw = int(a["data-first-draw-ms"])
        if tag == "table" and a.get("id") == "rows":
            self._in_rows = True
        elif tag == "div" and a.get("id") == "errors":
            self._in_errors = True
        elif self._in_rows and tag == "tr":
            self.rows.append([])
        elif self._in_rows and tag in ("th", "td"):
            self._cell, self._cell_class = "", a.get("class", "")

    def handle_endtag(self, tag):
        if tag == "table" and self._in_rows:
            self._in_rows = False
        elif tag == "div" and self._in_errors:
            self._in_errors = False
        elif self._in_rows and tag in ("th", "td") and self._cell is not None:
            row = self.rows[-1]
            if tag == "td":
                self.classes[(row[0], len(row))] = self._cell_class
            row.append(self._cell)
            self._cell = None

    def handle_data(self, text):
        if self._cell is not None:
            self._cell += text
        if self._in_errors:
            self.errors += text


def png_pixels(path):
    """Width, height and the RGB(A) rows of an 8-bit, non-interlaced PNG, as chromium writes."""
    with open(path, "rb") as f:
        blob = f.read()
    assert blob[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    pos, idat, header = 8, b"", None
    while pos < len(blob):
        length, kind = struct.unpack(">I4s", blob[pos:pos + 8])
        body = blob[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    assert depth == 8 and colour in (2, 6) and interlace == 0, "unexpected PNG form %r" % (header,)
    channels = 3 if colour == 2 else 4
    raw, stride, rows, previous = zlib.decompress(idat), width * channels, [], bytearray(width * channels)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up, corner = previous[i], previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append(bytes(line))
        previous = line
    return width, height, channels, rows


def check(condition, message):
    if not condition:
        raise AssertionError(message)


def main():
    egomap, plot, examples = sys.argv[1:4]
    with tempfile.TemporaryDirectory() as tmp:
        command = chromium_command(os.path.join(tmp, "profile"))
        if command is None:
            print("SKIPPED: chromium is not installed (Debian: apt-get install chromium)")
            return SKIPPED
        try:
            started = subprocess.run(command + ["--dump-dom", "about:blank"], capture_output=True, text=True,
                                     timeout=60)
        except (OSError, subprocess.TimeoutExpired) as e:
            print("SKIPPED: chromium cannot start here: %s" % e)
            return SKIPPED
        if started.returncode != 0 or "<html" not in started.stdout:
            print("SKIPPED: chromium cannot start here: status %d\n%s" % (started.returncode, started.stderr[-2000:]))
            return SKIPPED

        data = os.path.join(tmp, "data")
        os.mkdir(data)
        shutil.copy(os.path.join(examples, "data", "ObjState.csv"), data)
        subprocess.run([egomap, os.path.join(examples, "map"), data, "0", "0"], check=True,
                       stdout=subprocess.DEVNULL)
        page = os.path.join(tmp, "example.html")
        r = subprocess.run([plot, "--html", os.path.join(examples, "map"), data, page], capture_output=True, text=True)
        check(r.returncode == 0, "egomap-plot --html: status %d: %s" % (r.returncode, r.stderr))
        with open(page, encoding="utf-8") as f:
            text = f.read()
        for outside in ("http://", "https://", "<link", " src="):
            check(outside not in text.replace("http://www.w3.org", ""), "the page reaches outside: " + outside)

        with open(os.path.join(data, "EgoMap.csv"), newline="") as f:
            table = list(csv.reader(f))
        header, body = table[0], table[1:]
        frames = sorted({float(row[1]) for row in body})
        lights = {}
        for row in body:
            lights[float(row[1])] = lights.get(float(row[1]), 0) + 1
        busiest = max(frames, key=lambda f: lights[f])
        wanted = [frames[0], 120.0, busiest, frames[-1]]

        for frame in wanted:
            number = ("%f" % frame).rstrip("0").rstrip(".")
            url = "file://%s#frame=%s" % (page, number)
            r = subprocess.run(command + ["--dump-dom", url], capture_output=True, text=True, timeout=60)
            check(r.returncode == 0, "chromium: status %d" % r.returncode)
            console = [line for line in r.stderr.splitlines() if "CONSOLE" in line]
            check(not console, "console messages at frame %s:\n%s" % (number, "\n".join(console)))
            shown = Page()
            shown.feed(r.stdout)
            check(not shown.errors.strip(), "the page reports: " + shown.errors)
            check(shown.first_draw is not None, "the page never finished its first drawing")
            expected = [row for row in body if float(row[1]) == frame]
            check([r[0] for r in shown.rows[1:]] == header, "shown columns differ from the header")
            for k, row in enumerate(expected):
                got = [r[k + 1] for r in shown.rows[1:]]
                check(got == row, "frame %s row %d: shown %r, EgoMap.csv %r" % (number, k + 1, got, row))
            check(len(shown.rows[0]) == len(expected) + 1, "frame %s: %d rows shown, %d in EgoMap.csv"
                  % (number, len(shown.rows[0]) - 1, len(expected)))
            for k, row in enumerate(expected):
                for name, value in zip(header, row):
                    marked = "not-found" in shown.classes[(name, k + 1)]
                    if name in ("stopline_id", "trafficlight_id", "sign_id"):
                        check(marked == (value == "-1"), "frame %s %s=%s marked %s" % (number, name, value, marked))

        shot = os.path.join(tmp, "frame.png")
        r = subprocess.run(command + ["--screenshot=" + shot, "file://%s#frame=120" % page], capture_output=True,
                           text=True, timeout=60)
        check(r.returncode == 0 and os.path.exists(shot), "no screenshot: " + r.stderr[-2000:])
        width, height, channels, rows = png_pixels(shot)
        check((width, height) == (WIDTH, HEIGHT), "screenshot is %dx%d" % (width, height))
        colours, inked = set(), 0
        for line in rows[::4]:
            for x in range(0, width * channels, channels * 4):
                pixel = line[x:x + 3]
                colours.add(pixel)
                inked += pixel != b"\xff\xff\xff"
        samples = len(rows[::4]) * len(range(0, width * channels, channels * 4))
        check(len(colours) > 30 and inked > samples // 10,
              "blank-looking screenshot: %d colours, %d of %d pixels not white" % (len(colours), inked, samples))
    print("the viewer shows the rows of EgoMap.csv for frames %s and draws the map" % wanted)
    return 0


if __name__ == "__main__":
    sys.exit(main())
