#!/usr/bin/env python3
"""junit_totals.py REPORT: prints "<cases run> <cases failed>" of a ctest JUnit report.

A case counts as failed unless its status is "run" (ctest writes "fail" for a failure, a
time-out or a crash, "notrun" for a case that could not start, "disabled" for a disabled one).
Exit status 1 when the report cannot be read.
"""
import sys
import xml.etree.ElementTree as ElementTree


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    try:
        root = ElementTree.parse(sys.argv[1]).getroot()
    except (OSError, ElementTree.ParseError) as error:
        print(f"junit_totals: {error}", file=sys.stderr)
        sys.exit(1)
    cases = root.iter("testcase")
    run = failed = 0
    for case in cases:
        run += 1
        if case.get("status") != "run":
            failed += 1
    print(run, failed)


if __name__ == "__main__":
    main()
