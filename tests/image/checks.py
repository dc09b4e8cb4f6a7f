"""The image checks' way of saying each check, for the scripts here:
check(WHAT, OK) says ok or FAILED with WHAT, and FAILURES counts them."""

FAILURES = [0]


def check(what, ok):
    print(f"{'ok' if ok else 'FAILED'}: {what}")
    FAILURES[0] += not ok
