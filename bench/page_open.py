#!/usr/bin/env python3
"""How long a report page takes to open in headless Chromium: from the
navigation until the page has drawn everything (its body's data-ready), the
median of RUNS openings. Prints a line of the bench's table, or why not.
usage: page_open.py PAGE [RUNS]"""
import statistics
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "tests" / "report"))
import cdp  # noqa: E402

page = Path(sys.argv[1]).resolve()
runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
chromium = cdp.find_chromium()
if chromium is None:
    print("(no Chromium installed: the page's opening is not timed)")
    sys.exit(0)
browser = cdp.Browser(chromium)
try:
    browser.page("Page.enable")
    times = []
    for _ in range(runs):
        browser.page("Page.navigate", url="about:blank")
        start = time.monotonic()
        browser.page("Page.navigate", url=page.as_uri())
        if not browser.wait_for("document.body && document.body.dataset.ready === '1'", timeout=60):
            sys.exit("the page did not finish drawing in 60 s")
        times.append(time.monotonic() - start)
finally:
    browser.close()
print(f"| {'opening the page in Chromium':32} | {1000 * statistics.median(times):7.1f} ms "
      f"({1000 * min(times):5.1f}-{1000 * max(times):6.1f}) | {page.stat().st_size / 1048576:.1f} MiB page | about 1 s |")
