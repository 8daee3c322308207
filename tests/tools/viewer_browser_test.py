#!/usr/bin/env python3
"""egomap-plot --html in a real browser: headless chromium, driven over its DevTools pipe,
opens the viewer of the bundled example without a console error or exception; for frames
given in the address and stepped with the arrow keys it shows exactly the rows EgoMap.csv
holds (not-found cells marked); pointing at a traffic light shows its table row; a screenshot
has the page's size and is no blank. The viewer of a map without run output, and of output
with odd cells, opens too. With an EgoTrack.csv the page gains that table and the part of the
script that shows it, and nothing else; it shows the tracked row of each frame and outlines the
tracked lane.

Usage: viewer_browser_test.py EGOMAP EGOMAP_PLOT EXAMPLES_DIR EGOMAP_TRACK
Exits 77 (skipped) only when chromium is not installed or cannot start here, and not in CI
(CI=true), which installs it."""
import base64
import csv
import json
import os
import select
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import zlib

SKIPPED = 77


def skip(reason):
    """Skipped, but in CI, which installs chromium: there a browser that is missing or cannot
    start is a failure, not a quiet pass."""
    if os.environ.get("CI") == "true":
        print("FAILED: CI needs chromium for this test: " + reason)
        return 1
    print("SKIPPED: " + reason)
    return SKIPPED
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


class Browser:
    """Headless chromium driven over its DevTools pipe (file descriptors 3 and 4 of the child):
    one page, its console and exceptions recorded."""

    def __init__(self, command, log):
        commands_r, commands_w = os.pipe()
        replies_r, replies_w = os.pipe()

        def give_pipes():  # in the child: its fd 3 reads commands, its fd 4 writes replies
            os.dup2(commands_r, 100)
            os.dup2(replies_w, 101)
            os.dup2(100, 3)
            os.dup2(101, 4)

        self.process = subprocess.Popen(command + ["--remote-debugging-pipe", "about:blank"], pass_fds=(3, 4),
                                        preexec_fn=give_pipes, stdout=subprocess.DEVNULL, stderr=log)
        os.close(commands_r)
        os.close(replies_w)
        self.send_fd, self.reply_fd = commands_w, replies_r
        self.buffer, self.next_id, self.events, self.problems = b"", 0, [], []
        target = self.call("Target.createTarget", {"url": "about:blank"})["targetId"]
        self.session = self.call("Target.attachToTarget", {"targetId": target, "flatten": True})["sessionId"]
        for method in ("Runtime.enable", "Page.enable"):
            self.call(method, session=self.session)
        self.call("Emulation.setDeviceMetricsOverride", {"width": WIDTH, "height": HEIGHT, "deviceScaleFactor": 1,
                                                          "mobile": False}, self.session)

    def close(self):
        os.close(self.send_fd)
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        os.close(self.reply_fd)

    def _message(self, timeout):
        deadline = time.monotonic() + timeout
        while b"\0" not in self.buffer:
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([self.reply_fd], [], [], left)[0]:
                raise TimeoutError("no answer from chromium")
            chunk = os.read(self.reply_fd, 1 << 20)
            if not chunk:
                raise EOFError("chromium closed its pipe")
            self.buffer += chunk
        message, self.buffer = self.buffer.split(b"\0", 1)
        message = json.loads(message)
        if message.get("method") == "Runtime.exceptionThrown":
            self.problems.append(message["params"]["exceptionDetails"].get("exception", {}).get("description", "?"))
        elif message.get("method") == "Runtime.consoleAPICalled" and message["params"]["type"] in ("error", "warning"):
            self.problems.append(" ".join(str(a.get("value", a.get("description"))) for a in message["params"]["args"]))
        return message

    def call(self, method, params=None, session=None, timeout=60):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        os.write(self.send_fd, json.dumps(message).encode() + b"\0")
        while True:
            reply = self._message(timeout)
            if reply.get("id") == self.next_id:
                if "error" in reply:
                    raise RuntimeError("%s: %s" % (method, reply["error"]))
                return reply["result"]
            self.events.append(reply)

    def open(self, url):
        """Loads the page afresh (by way of a blank page: a new fragment alone loads nothing)."""
        for address in ("about:blank", url):
            self.events.clear()
            self.call("Page.navigate", {"url": address}, self.session)
            while not any(e.get("method") == "Page.loadEventFired" for e in self.events):
                self.events.append(self._message(60))

    def page(self, expression):
        """The value of a script expression in the page."""
        result = self.call("Runtime.evaluate", {"expression": expression, "returnByValue": True,
                                                "awaitPromise": True}, self.session)
        check("exceptionDetails" not in result, "%s: %s" % (expression, result.get("exceptionDetails")))
        return result["result"].get("value")

    def key(self, key, code):
        for kind in ("keyDown", "keyUp"):
            self.call("Input.dispatchKeyEvent", {"type": kind, "key": key, "code": key,
                                                 "windowsVirtualKeyCode": code}, self.session)

    def point_at(self, x, y):
        self.call("Input.dispatchMouseEvent", {"type": "mouseMoved", "x": x, "y": y}, self.session)

    def screenshot(self, path):
        shot = self.call("Page.captureScreenshot", {"format": "png"}, self.session)["data"]
        with open(path, "wb") as f:
            f.write(base64.b64decode(shot))


# The cells of table#rows as [[text, class], ...] per line; the first line is the heading.
SHOWN_ROWS = ("Array.from(document.querySelectorAll('#rows tr')).map(tr => "
              "Array.from(tr.children).map(c => [c.textContent, c.className]))")
# Waits for the next drawing, so that what a key or the address changed is on the page.
DRAWN = "new Promise(done => requestAnimationFrame(() => requestAnimationFrame(() => done(true))))"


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


def check_shown(browser, header, body, frame):
    """The table of the page holds exactly the rows of EgoMap.csv of the frame, not-found marked."""
    number = ("%f" % frame).rstrip("0").rstrip(".")
    expected = [row for row in body if float(row[1]) == frame]
    shown = browser.page(SHOWN_ROWS)
    check([line[0][0] for line in shown[1:]] == header, "shown columns differ from the header")
    check(len(shown[0]) == len(expected) + 1, "frame %s: %d rows shown, %d in EgoMap.csv"
          % (number, len(shown[0]) - 1, len(expected)))
    for k, row in enumerate(expected):
        got = [line[k + 1][0] for line in shown[1:]]
        check(got == row, "frame %s row %d: shown %r, EgoMap.csv %r" % (number, k + 1, got, row))
        for line, value in zip(shown[1:], row):
            if line[0][0] in ("stopline_id", "trafficlight_id", "sign_id", "stopline_x1", "sign_y"):
                marked = "not-found" in line[k + 1][1]
                check(marked == (value in ("-1", "-1.000000")), "frame %s %s=%s marked %s" % (number, line[0][0],
                                                                                          value, marked))


def check_page(browser, page, header, body, frames, busiest):
    # Opened at a frame given in the address, stepped by the address and by the keys.
    browser.open("file://%s#frame=120" % page)
    browser.page(DRAWN)
    check(browser.page("document.getElementById('errors').textContent") == "", "the page reports errors")
    check(browser.page("document.body.dataset.firstDrawMs") is not None, "the page never finished drawing")
    check_shown(browser, header, body, 120.0)
    for frame in (frames[0], busiest, frames[-1]):
        browser.page("location.hash = '#frame=%g'" % frame)
        browser.page(DRAWN)
        check_shown(browser, header, body, frame)
    browser.page("location.hash = '#frame=120'")
    for key, code, step in (("ArrowRight", 39, 1), ("ArrowRight", 39, 1), ("ArrowLeft", 37, -1)):
        before = browser.page("egomapViewer.frame()")
        browser.key(key, code)
        check(browser.page("egomapViewer.frame()") == before + step, key + " does not step the frame")
    browser.page(DRAWN)
    check_shown(browser, header, body, frames[121])
    check(browser.page("location.hash") == "#frame=%g" % frames[121], "the address does not follow the frame")

    # Pointing at a traffic light of the frame shows its id and its table row.
    light = next(row for row in body if float(row[1]) == frames[121] and row[header.index("trafficlight_id")] != "-1")
    x, y = (float(light[header.index(c)]) for c in ("traffic_light_x", "traffic_light_y"))
    sx, sy = browser.page("(() => { const r = document.getElementById('map').getBoundingClientRect(); "
                          "const p = egomapViewer.toScreen(%r, %r); return [r.left + p[0], r.top + p[1]]; })()" % (x, y))
    browser.point_at(sx, sy)
    hover = browser.page("document.getElementById('hover').textContent")
    light_id = light[header.index("trafficlight_id")]
    check(("trafficlight " + light_id + " (hd_trafficlight.csv)") in hover and "trafficlight_ref_link" + light[
        header.index("trafficlight_ref_link")] in hover, "hover shows: " + hover)

    # A frame on the screen: the page's size, and a picture, not a blank.
    shot = os.path.join(os.path.dirname(page), "frame.png")
    browser.screenshot(shot)
    width, height, channels, rows = png_pixels(shot)
    check((width, height) == (WIDTH, HEIGHT), "screenshot is %dx%d" % (width, height))
    colours, inked, samples = set(), 0, 0
    for line in rows[::4]:
        for x in range(0, width * channels, channels * 4):
            pixel = line[x:x + 3]
            colours.add(pixel)
            inked += pixel != b"\xff\xff\xff"
            samples += 1
    check(len(colours) > 30 and inked > samples // 10,
          "blank-looking screenshot: %d colours, %d of %d pixels not white" % (len(colours), inked, samples))
    check(not browser.problems, "console errors or exceptions: %r" % browser.problems)


TRACK_COLOUR = (0xff, 0x5a, 0x00)  # the tracked lane's outline in viewer_track.js
SHOWN_TRACK = ("Array.from(document.querySelectorAll('#track tr')).map(tr => "
               "[tr.children[0].textContent, tr.children[1].textContent])")


def tracked_page_differs_by_the_track_alone(untracked, tracked, track_js):
    """The page of a recording with EgoTrack.csv is the page without it, but for the embedded
    table and the script part that shows it."""
    check(track_js in tracked, "the tracked page lacks the script part of viewer_track.js")
    check("@EGOMAP_TRACK@" not in untracked and "EgoTrack" not in untracked and "@EGOMAP_TRACK@" not in tracked,
          "the page without EgoTrack.csv mentions it, or a marker is left")
    start = tracked.index(',"track":{')
    end = tracked.index("</script>", start) - 1  # the data's closing brace stays
    check(tracked[:start] + tracked[end:].replace(track_js, "", 1) == untracked,
          "the tracked page differs from the untracked one by more than the track")


def orange_pixels(path):
    width, _, channels, rows = png_pixels(path)
    return sum(1 for line in rows for x in range(0, width * channels, channels)
               if all(abs(line[x + k] - TRACK_COLOUR[k]) <= 8 for k in range(3)))


def check_tracked_page(browser, page, untracked_page, track_csv):
    with open(track_csv, newline="") as f:
        table = list(csv.reader(f))
    header, body = table[0], table[1:]
    browser.open("file://" + untracked_page)
    browser.page(DRAWN)
    check(browser.page("document.getElementById('track') === null"), "a track table without EgoTrack.csv")
    browser.open("file://%s#frame=120" % page)
    browser.page(DRAWN)
    check(browser.page("document.getElementById('errors').textContent") == "", "the tracked page reports errors")
    for frame in (120.0, float(body[0][1]), float(body[-1][1])):
        browser.page("location.hash = '#frame=%g'" % frame)
        browser.page(DRAWN)
        line = next(k for k, row in enumerate(body) if float(row[1]) == frame)
        row = dict(zip(header, body[line]))
        shown = dict(browser.page(SHOWN_TRACK))
        title = browser.page("document.getElementById('track-title').textContent")
        check(title == "EgoTrack.csv, line %d" % (line + 2), "frame %g: track title %r" % (frame, title))
        for names in (["lane_id", "link_id"], ["s"], ["t"], ["lane_change"], ["stopline_id", "stopline_distance"],
                      ["trafficlight_id", "trafficlight_distance"], ["intersection_id", "intersection_distance"],
                      ["crosswalk_id", "crosswalk_distance"]):
            want = ", ".join(row[n] for n in names)
            got = shown.get(", ".join(names))
            check(got == want, "frame %g: %s shown as %r, EgoTrack.csv has %r" % (frame, names, got, want))
    browser.page("location.hash = '#frame=120'")
    browser.page(DRAWN)
    shot = os.path.join(os.path.dirname(page), "tracked.png")
    browser.screenshot(shot)
    check(orange_pixels(shot) > 20, "the tracked lane is not outlined")
    check(not browser.problems, "tracked viewer: %r" % browser.problems)


def main():
    egomap, plot, examples, track = sys.argv[1:5]
    with tempfile.TemporaryDirectory() as tmp:
        command = chromium_command(os.path.join(tmp, "profile"))
        if command is None:
            return skip("chromium is not installed (Debian: apt-get install chromium)")
        try:
            started = subprocess.run(command + ["--dump-dom", "about:blank"], capture_output=True, text=True,
                                     timeout=60)
        except (OSError, subprocess.TimeoutExpired) as e:
            return skip("chromium cannot start here: %s" % e)
        if started.returncode != 0 or "<html" not in started.stdout:
            return skip("chromium cannot start here: status %d\n%s" % (started.returncode, started.stderr[-2000:]))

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
            check(outside not in text, "the page reaches outside: " + outside)

        with open(os.path.join(data, "EgoMap.csv"), newline="") as f:
            table = list(csv.reader(f))
        header, body = table[0], table[1:]
        frames = sorted({float(row[1]) for row in body})
        count = {f: sum(1 for row in body if float(row[1]) == f) for f in frames}
        busiest = max(frames, key=lambda f: count[f])

        # The viewer of the map alone (no run output yet) opens too and draws the map.
        empty = os.path.join(tmp, "empty")
        os.mkdir(empty)
        shutil.copy(os.path.join(examples, "data", "ObjState.csv"), empty)
        bare = os.path.join(tmp, "map-only.html")
        r = subprocess.run([plot, "--html", os.path.join(examples, "map"), empty, bare], capture_output=True, text=True)
        check(r.returncode == 0 and "EgoMap.csv" in r.stderr, "map-only viewer: %d %r" % (r.returncode, r.stderr))

        # Odd cells in the run's output (text, overflowing numbers, negative zero, a short row,
        # markup) are shown as the file has them.
        odd = os.path.join(tmp, "odd")
        os.mkdir(odd)
        shutil.copy(os.path.join(examples, "data", "ObjState.csv"), odd)
        first = body[0]
        odd_rows = [list(first) for _ in range(4)]
        odd_rows[1][1], odd_rows[1][3], odd_rows[1][6] = "1.000000", "abc", "123456789012345678901"
        odd_rows[2][1], odd_rows[2][3], odd_rows[2][4] = "2.000000", "-0.000000", "1e400"
        odd_rows[3] = ["3.000000", "3.000000", "1", "</script><b>x</b>"]
        with open(os.path.join(odd, "EgoMap.csv"), "w") as f:
            f.write("\n".join(",".join(row) for row in [header] + odd_rows) + "\n")
        with open(os.path.join(odd, "LaneMap.csv"), "w") as f:
            f.write("simFrame,lane_id\nnot,a number\n")
        odd_page = os.path.join(tmp, "odd.html")
        r = subprocess.run([plot, "--html", os.path.join(examples, "map"), odd, odd_page], capture_output=True, text=True)
        check(r.returncode == 0, "viewer of odd output: %d %r" % (r.returncode, r.stderr))

        # The same recording tracked: EgoTrack.csv beside the run's files.
        tracked = os.path.join(tmp, "tracked")
        shutil.copytree(data, tracked)
        subprocess.run([track, os.path.join(examples, "map"), tracked, "0", "0"], check=True,
                       stderr=subprocess.DEVNULL)
        untracked_page = os.path.join(tmp, "untracked.html")
        tracked_page = os.path.join(tmp, "tracked.html")
        os.rename(os.path.join(tracked, "EgoTrack.csv"), os.path.join(tmp, "EgoTrack.csv"))
        subprocess.run([plot, "--html", os.path.join(examples, "map"), tracked, untracked_page], check=True)
        os.rename(os.path.join(tmp, "EgoTrack.csv"), os.path.join(tracked, "EgoTrack.csv"))
        subprocess.run([plot, "--html", os.path.join(examples, "map"), tracked, tracked_page], check=True)
        with open(os.path.join(os.path.dirname(examples), "tools", "plot", "viewer_track.js"), encoding="utf-8") as f:
            track_js = f.read()
        with open(untracked_page, encoding="utf-8") as f, open(tracked_page, encoding="utf-8") as g:
            tracked_page_differs_by_the_track_alone(f.read(), g.read(), track_js)

        with open(os.path.join(tmp, "chromium.log"), "w") as log:
            browser = Browser(command, log)
            try:
                browser.open("file://" + bare)
                browser.page(DRAWN)
                check(browser.page("document.querySelectorAll('#rows tr').length") == 0, "rows without EgoMap.csv")
                check(not browser.problems, "map-only viewer: %r" % browser.problems)
                for k, row in enumerate(odd_rows):
                    browser.open("file://%s#frame=%d" % (odd_page, k))
                    browser.page(DRAWN)
                    shown = [line[1][0] for line in browser.page(SHOWN_ROWS)[1:]]
                    check(shown == row + [""] * (len(header) - len(row)), "odd row %d shown as %r" % (k, shown))
                check(not browser.problems, "viewer of odd output: %r" % browser.problems)
                check_page(browser, page, header, body, frames, busiest)
                check_tracked_page(browser, tracked_page, untracked_page, os.path.join(tracked, "EgoTrack.csv"))
            except (AssertionError, OSError, RuntimeError):
                with open(log.name) as f:
                    sys.stderr.write("chromium's log, last lines:\n" + "".join(f.readlines()[-20:]))
                raise
            finally:
                browser.close()
    print("the viewer shows the rows of EgoMap.csv frame by frame, its features on hover, and draws the map;"
          " with EgoTrack.csv also the tracked row and lane")
    return 0


if __name__ == "__main__":
    sys.exit(main())
