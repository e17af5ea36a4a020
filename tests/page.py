"""turbocalc-sweep --html in a real browser: the page opened headless from disk loads without a
console error, holds one table row and one chart mark per point, and the pointer over a row marks
its point on the charts and over a point its row. The browser is driven through its DevTools
protocol on a pipe (--remote-debugging-pipe), from the standard library alone; the test is
skipped (77) only where no Chromium can be found. Each page is also kept as a PNG screenshot
beside the build for a person to look at.

Usage: page.py TURBOCALC-SWEEP OUTDIR
"""

import base64
import fcntl
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile

SWEEP = os.path.abspath(sys.argv[1])
OUT = os.path.abspath(sys.argv[2])
ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
SKIP = 77


def browser():
    for name in (os.environ.get("TURBOCALC_BROWSER", ""), "chromium-headless-shell", "chromium",
                 "chromium-browser", "google-chrome", "google-chrome-stable"):
        path = shutil.which(name) if name else None
        if path:
            return path
    return None


class Browser:
    """One headless browser on a pipe: commands in on its descriptor 3, replies and events out
    on its descriptor 4, each a JSON text ended by a NUL byte."""

    def __init__(self, path, profile):
        to_r, self.to_w = os.pipe()
        self.from_r, from_w = os.pipe()
        # Its descriptors 3 and 4, whatever numbers the pipes got here: the child's ends moved
        # above them first, so that neither is overwritten by the other's dup2.
        high_r = fcntl.fcntl(to_r, fcntl.F_DUPFD, 10)
        high_w = fcntl.fcntl(from_w, fcntl.F_DUPFD, 10)
        os.close(to_r)
        os.close(from_w)

        def child():
            os.dup2(high_r, 3)
            os.dup2(high_w, 4)
        self.proc = subprocess.Popen(
            [path, "--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
             "--remote-debugging-pipe", "--user-data-dir=" + profile, "--hide-scrollbars",
             "about:blank"],
            preexec_fn=child, pass_fds=(3, 4, high_r, high_w), stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)
        os.close(high_r)
        os.close(high_w)
        self.next = 0
        self.buffer = b""
        self.events = []

    def read(self):
        while b"\0" not in self.buffer:
            chunk = os.read(self.from_r, 65536)
            if not chunk:
                raise RuntimeError("the browser closed its pipe")
            self.buffer += chunk
        text, self.buffer = self.buffer.split(b"\0", 1)
        return json.loads(text)

    def send(self, method, session=None, **params):
        self.next += 1
        message = {"id": self.next, "method": method, "params": params}
        if session:
            message["sessionId"] = session
        os.write(self.to_w, json.dumps(message).encode() + b"\0")
        while True:
            m = self.read()
            if m.get("id") == self.next:
                if "error" in m:
                    raise RuntimeError("%s: %s" % (method, m["error"]))
                return m.get("result", {})
            self.events.append(m)

    def wait(self, method, session):
        for m in self.events:
            if m.get("method") == method and m.get("sessionId") == session:
                self.events.remove(m)
                return m
        while True:
            m = self.read()
            if m.get("method") == method and m.get("sessionId") == session:
                return m
            self.events.append(m)

    def close(self):
        try:
            self.send("Browser.close")
        except (RuntimeError, OSError):
            pass
        try:
            self.proc.wait(timeout=20)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        os.close(self.to_w)
        os.close(self.from_r)


failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL:", what)


def page(b, path, name, points, candidates):
    target = b.send("Target.createTarget", url="about:blank")["targetId"]
    session = b.send("Target.attachToTarget", targetId=target, flatten=True)["sessionId"]
    for domain in ("Runtime", "Log", "Page"):
        b.send(domain + ".enable", session)
    b.send("Emulation.setDeviceMetricsOverride", session, width=1400, height=1000,
           deviceScaleFactor=1, mobile=False)
    b.send("Page.navigate", session, url="file://" + path)
    b.wait("Page.loadEventFired", session)

    def js(expression):
        r = b.send("Runtime.evaluate", session, expression=expression, returnByValue=True)
        if "exceptionDetails" in r:
            raise RuntimeError(expression + ": " + json.dumps(r["exceptionDetails"]))
        return r["result"].get("value")

    # Every script run and every resource asked for is done by now; then the console.
    js("1")
    errors = [m for m in b.events if m.get("sessionId") == session and (
        m.get("method") == "Runtime.exceptionThrown" or
        (m.get("method") == "Runtime.consoleAPICalled" and m["params"]["type"] in ("error", "assert")) or
        (m.get("method") == "Log.entryAdded" and m["params"]["entry"]["level"] == "error"))]
    check(errors == [], "%s: console errors %s" % (name, json.dumps(errors)[:500]))
    # No file or address but the page's own.
    check(js("performance.getEntriesByType('resource').length") == 0,
          name + ": the page asks for other files")
    rows = js("document.querySelectorAll('table.rows tbody tr[data-i]').length")
    check(rows == points, "%s: %s table rows for %d points" % (name, rows, points))
    marks = js("document.querySelectorAll('svg g.point[data-i]').length")
    check(marks == points * candidates,
          "%s: %s marks on the map chart for %d points" % (name, marks, points * candidates))
    check(js("document.querySelectorAll('svg').length") == candidates + 1,
          name + ": the charts inline, one a candidate and the pull against rpm")

    def centre(selector):
        return js("(function(){var r=document.querySelector(%s).getBoundingClientRect();"
                  "return [r.left+r.width/2,r.top+r.height/2];})()" % json.dumps(selector))

    def point_at(selector):
        js("document.querySelector(%s).scrollIntoView({block:'center'})" % json.dumps(selector))
        x, y = centre(selector)
        b.send("Input.dispatchMouseEvent", session, type="mouseMoved", x=x, y=y)

    # The pointer over the third row marks the third point on every chart, and nothing else.
    i = min(2, points - 1)
    point_at("table.rows tr[data-i='%d'] td" % i)
    hot = js("Array.from(document.querySelectorAll('svg .hot')).map(function(e){"
             "return e.getAttribute('class')+':'+e.getAttribute('data-i');})")
    check(sorted(set(hot)) == sorted({"point hot:%d" % i, "value hot:%d" % i}),
          "%s: pointing at row %d marks %s" % (name, i, hot))
    check(hot.count("point hot:%d" % i) == candidates,
          "%s: row %d marks its point in each panel: %s" % (name, i, hot))
    # And the reverse: the pointer over the last point's mark marks its row.
    last = points - 1
    point_at("svg g.point[data-i='%d']" % last)
    hotrows = js("Array.from(document.querySelectorAll('tr.hot')).map(function(e){"
                 "return e.getAttribute('data-i');})")
    check(str(last) in hotrows and all(r == str(last) for r in hotrows),
          "%s: pointing at point %d marks rows %s" % (name, last, hotrows))
    b.send("Input.dispatchMouseEvent", session, type="mouseMoved", x=1, y=1)
    # A picture of the whole page for a person to look at, and one as printed (A4).
    js("window.scrollTo(0,0)")
    height = js("document.documentElement.scrollHeight")
    b.send("Emulation.setDeviceMetricsOverride", session, width=1400, height=int(height),
           deviceScaleFactor=1, mobile=False)
    shot = b.send("Page.captureScreenshot", session, format="png")["data"]
    with open(os.path.join(OUT, "page-%s.png" % name), "wb") as f:
        f.write(base64.b64decode(shot))
    pdf = b.send("Page.printToPDF", session, paperWidth=8.27, paperHeight=11.69,
                 preferCSSPageSize=True)["data"]
    with open(os.path.join(OUT, "page-%s.pdf" % name), "wb") as f:
        f.write(base64.b64decode(pdf))
    # Printed, nothing is wider than the page: the widest element fits A4's text width.
    b.send("Emulation.setEmulatedMedia", session, media="print")
    b.send("Emulation.setDeviceMetricsOverride", session, width=700, height=1000,
           deviceScaleFactor=1, mobile=False)
    wide = js("document.documentElement.scrollWidth")
    check(wide <= 700, "%s: printed, the page is %s px wide on A4's 700" % (name, wide))
    height = js("document.documentElement.scrollHeight")
    b.send("Emulation.setDeviceMetricsOverride", session, width=700, height=int(height),
           deviceScaleFactor=1, mobile=False)
    shot = b.send("Page.captureScreenshot", session, format="png")["data"]
    with open(os.path.join(OUT, "page-%s-print.png" % name), "wb") as f:
        f.write(base64.b64decode(shot))
    b.send("Target.closeTarget", targetId=target)


def main():
    path = browser()
    if path is None:
        print("no Chromium found: skipped")
        return SKIP
    os.makedirs(OUT, exist_ok=True)
    # A browser that stops answering fails the test rather than holding it.
    signal.alarm(150)
    tmp = tempfile.mkdtemp()
    try:
        cases = (
            ("map", ["--map", "docs/map.csv", "docs/pull.csv"], 1),
            ("plain", ["docs/pull.csv"], 1),
            ("compare", ["--afr", "12", "--bsfc", "0.5", "--compare", "--candidate",
                         "docs/map-small.csv", "--candidate", "docs/map.csv", "--candidate",
                         "docs/map-large.csv", "docs/target.csv"], 3),
        )
        b = Browser(path, os.path.join(tmp, "profile"))
        try:
            for name, args, candidates in cases:
                html = os.path.join(tmp, name + ".html")
                csv = os.path.join(tmp, name + ".csv")
                r = subprocess.run([SWEEP, "--html", html, "--output", csv] + args, cwd=ROOT,
                                   capture_output=True, text=True, check=False)
                check(r.returncode == 0, "%s: status %d: %s" % (name, r.returncode, r.stderr))
                table = args[-1]
                with open(os.path.join(ROOT, table)) as f:
                    points = sum(1 for line in f if line.strip() and not line.startswith("#")) - 1
                page(b, html, name, points, candidates)
        finally:
            b.close()
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
    print("%d failures" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
