#!/usr/bin/env python3
"""The object-model reference page as a headless Chromium shows it (ctest case
ObjectModelReference.PageInChromium of the 64-bit configuration).

Chromium loads the generated page from its file and dumps the DOM it built; the checks read
that DOM:
  - the interfaces are exactly those of the type library, as typelib_member_counts reads it
    under Wine apart from the generator, each with a contents entry linking to its section;
  - each section has one member row per member the library gives the interface, and its visible
    count "N of M members do something" has M that number and N the rows marked as doing
    something;
  - known members are marked as what they are (KNOWN_MEMBERS);
  - the page holds no script.
Then Chromium saves a screenshot beside the page (object-model.png), which must be a PNG.

Chromium runs as root, headless, with an empty profile of its own in the work folder and every
background connection off (the machine has no network). Each run is bounded. A missing
Chromium, Wine, page or count program fails the test; nothing is skipped.
"""
import argparse
import html.parser
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile

CHROMIUM_FLAGS = [
    "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
    "--disable-background-networking", "--disable-component-update", "--disable-sync",
    "--disable-dev-shm-usage", "--hide-scrollbars",
]
CHROMIUM_SECONDS = 120
WINE_SECONDS = 240
SCREENSHOT_SIZE = (1280, 2400)

# Members whose row must be marked as given: (interface, member, kind, row class, texts the
# "What Vanu does" cell shows).
KNOWN_MEMBERS = [
    ("CommandBarControl", "Caption", "property get", "forwards",
     ["getCaption", "()Ljava/lang/String;", "vuradizode/ICommandBarControl"]),
    ("CommandBarControl", "Caption", "property put", "forwards",
     ["setCaption", "(Ljava/lang/String;)V"]),
    ("_CommandBars", "Add", "method", "forwards",
     ["Add", "(Ljava/lang/String;IZZ)Lvanuoffice/ICommandBar;"]),
    ("CommandBar", "Name", "property get", "no-effect", ["answers S_OK, writes nothing"]),
    ("CommandBar", "Name", "property put", "no-effect", ["answers S_OK, writes nothing"]),
    ("CommandBarControls", "_NewEnum", "property get", "answers", ["without calling Java"]),
    ("CommandBar", "Parent", "property get", "answers", ["without calling Java"]),
    ("Assistant", "Creator", "property get", "not-probed", ["not reachable"]),
]
DOING = {"forwards", "answers"}
COUNT_TEXT = re.compile(r"(\d+) of (\d+) members do something")


class PageDom(html.parser.HTMLParser):
    """What the checks need from the dumped DOM: the sections with their rows and count
    line, the contents links, every id, and the scripts."""

    def __init__(self):
        super().__init__()
        self.sections = {}   # name -> {"attrs", "rows", "count", "text"}
        self.toc_links = []
        self.ids = set()
        self.scripts = 0
        self._section = None
        self._row = None
        self._in_nav = False
        self._in_count = False
        self._in_does = False

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        classes = (a.get("class") or "").split()
        if "id" in a:
            self.ids.add(a["id"])
        if tag == "script":
            self.scripts += 1
        elif tag == "nav" and a.get("id") == "contents":
            self._in_nav = True
        elif tag == "a" and self._in_nav and "href" in a:
            self.toc_links.append(a["href"])
        elif tag == "section" and "data-interface" in a:
            self._section = {"attrs": a, "rows": [], "count": "", "text": ""}
            self.sections[a["data-interface"]] = self._section
        elif tag == "p" and "count" in classes and self._section is not None:
            self._in_count = True
        elif tag == "tr" and "member" in classes and self._section is not None:
            self._row = {"member": a.get("data-member"), "kind": a.get("data-kind"),
                         "classes": set(classes), "does": ""}
            self._section["rows"].append(self._row)
        elif tag == "td" and "does" in classes and self._row is not None:
            self._in_does = True

    def handle_endtag(self, tag):
        if tag == "nav":
            self._in_nav = False
        elif tag == "section":
            self._section = None
        elif tag == "p":
            self._in_count = False
        elif tag == "tr":
            self._row = None
        elif tag == "td":
            self._in_does = False

    def handle_data(self, data):
        if self._section is not None:
            self._section["text"] += data
            if self._in_count:
                self._section["count"] += data
        if self._in_does and self._row is not None:
            self._row["does"] += data


def run_bounded(command, seconds, **kwargs):
    """Runs `command` in a process group of its own; kills that group when it overruns."""
    process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                               start_new_session=True, **kwargs)
    try:
        out, err = process.communicate(timeout=seconds)
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, signal.SIGKILL)
        process.communicate()
        raise SystemExit(f"FAIL: {command[0]} ran longer than {seconds} s")
    return process.returncode, out.decode("utf-8", "replace"), err.decode("utf-8", "replace")


def chromium(args, profile_parent, extra):
    """Runs Chromium on the page with a new empty profile; its exit status and output."""
    profile = tempfile.mkdtemp(prefix="chromium-profile-", dir=profile_parent)
    try:
        url = "file://" + os.path.abspath(args.page)
        return run_bounded([args.chromium, *CHROMIUM_FLAGS, f"--user-data-dir={profile}",
                            *extra, url], CHROMIUM_SECONDS)
    finally:
        shutil.rmtree(profile, ignore_errors=True)


def library_counts(args):
    """{interface: members} as typelib_member_counts prints it under Wine."""
    status, out, err = run_bounded([args.wine_run, args.prefix, args.counts_program, args.vanu],
                                   WINE_SECONDS)
    if status != 0:
        raise SystemExit(f"FAIL: typelib_member_counts ended with {status}: {err.strip()}")
    counts = {}
    for line in out.splitlines():
        name, _, number = line.strip().partition("\t")
        if name:
            counts[name] = int(number)
    if not counts:
        raise SystemExit("FAIL: typelib_member_counts printed no interface")
    return counts


def check_sections(dom, counts, failures):
    if set(dom.sections) != set(counts):
        failures.append(f"interfaces on the page {sorted(dom.sections)} differ from the "
                        f"library's {sorted(counts)}")
    for name, expected in sorted(counts.items()):
        section = dom.sections.get(name)
        if section is None:
            continue
        anchor = section["attrs"].get("id", "")
        if "#" + anchor not in dom.toc_links:
            failures.append(f"{name}: the contents do not link to #{anchor}")
        rows = section["rows"]
        doing = sum(1 for row in rows if row["classes"] & DOING)
        if len(rows) != expected:
            failures.append(f"{name}: {len(rows)} member rows, the library has {expected}")
        if section["attrs"].get("data-members") != str(expected):
            failures.append(f"{name}: data-members {section['attrs'].get('data-members')}, "
                            f"the library has {expected}")
        shown = COUNT_TEXT.search(section["count"])
        if shown is None:
            failures.append(f"{name}: no visible count line, got {section['count']!r}")
        elif (int(shown.group(1)), int(shown.group(2))) != (doing, expected):
            failures.append(f"{name}: shows {shown.group(0)!r}; the library has {expected} "
                            f"members and {doing} rows are marked as doing something")


def check_known_members(dom, failures):
    for iface, member, kind, row_class, texts in KNOWN_MEMBERS:
        where = f"{iface}.{member} ({kind})"
        section = dom.sections.get(iface)
        rows = [r for r in (section["rows"] if section else [])
                if r["member"] == member and r["kind"] == kind]
        if len(rows) != 1:
            failures.append(f"{where}: {len(rows)} rows")
            continue
        if row_class not in rows[0]["classes"]:
            failures.append(f"{where}: marked {sorted(rows[0]['classes'])}, not {row_class}")
        does = " ".join(rows[0]["does"].split())
        for text in texts:
            if text not in does:
                failures.append(f"{where}: the cell shows {does!r}, without {text!r}")
    for name, section in dom.sections.items():
        says_none = "No Vanu object implements this interface" in section["text"]
        probed = any(not (r["classes"] & {"not-probed"}) for r in section["rows"])
        if says_none and probed:
            failures.append(f"{name}: says no object implements it, but has reached members")


def check_screenshot(args, work_dir, failures):
    path = os.path.join(os.path.dirname(os.path.abspath(args.page)), "object-model.png")
    if os.path.exists(path):
        os.remove(path)
    width, height = SCREENSHOT_SIZE
    status, _, err = chromium(args, work_dir,
                              [f"--screenshot={path}", f"--window-size={width},{height}"])
    if status != 0 or not os.path.exists(path):
        failures.append(f"no screenshot (Chromium ended with {status}): {err.strip()[-400:]}")
        return
    with open(path, "rb") as f:
        header = f.read(24)
    if header[:8] != b"\x89PNG\r\n\x1a\n":
        failures.append(f"{path} is not a PNG")
    print(f"screenshot: {path}")


def main():
    parser = argparse.ArgumentParser()
    for option in ("--chromium", "--page", "--counts-program", "--vanu", "--wine-run",
                   "--prefix", "--work-dir"):
        parser.add_argument(option, required=True)
    args = parser.parse_args()
    for what, path in (("Chromium", args.chromium), ("wine-run.sh", args.wine_run)):
        if not os.access(path, os.X_OK):
            raise SystemExit(f"FAIL: {what} is missing ({path}); run scripts/bootstrap.sh")
    for what, path in (("the page", args.page), ("the count program", args.counts_program),
                       ("Vanu.dll", args.vanu)):
        if not os.path.isfile(path):
            raise SystemExit(f"FAIL: {what} is missing ({path}); build the 64-bit configuration")
    os.makedirs(args.work_dir, exist_ok=True)

    counts = library_counts(args)
    status, dom_text, err = chromium(args, args.work_dir, ["--dump-dom"])
    if status != 0 or "<html" not in dom_text:
        raise SystemExit(f"FAIL: Chromium dumped no page (status {status}): {err.strip()[-400:]}")
    dom = PageDom()
    dom.feed(dom_text)

    failures = []
    if dom.scripts:
        failures.append(f"the page holds {dom.scripts} script elements")
    check_sections(dom, counts, failures)
    check_known_members(dom, failures)
    check_screenshot(args, args.work_dir, failures)
    for failure in failures:
        print("FAIL: " + failure)
    if failures:
        return 1
    print(f"{len(counts)} interfaces, {sum(counts.values())} members: the page shows them all")
    return 0


if __name__ == "__main__":
    sys.exit(main())
