#!/usr/bin/env python3
"""Checks that every relative link of some Markdown pages resolves.

check_links.py ROOT PAGE...     the pages, as paths relative to ROOT
check_links.py --archive FILE   every .md page inside the zip or tarball
                                FILE, as the archive lays them out

A link is [text](target) or a reference [label]: target. A target with a
scheme (https:, mailto:) is left alone: the check reaches no network. Any
other must name a file under ROOT, and its #fragment, if any, a heading of
that page (or of the page itself, for a bare #fragment), by the anchors
that GitHub makes of headings. Code blocks and code spans are skipped.
Prints each broken link and the count; exits with 1 if any.
"""
import os
import re
import sys
import tarfile
import tempfile
import zipfile

FENCE = re.compile(r"^\s*(```|~~~)")
CODE_SPAN = re.compile(r"(`+)(?:.+?)\1")
INLINE = re.compile(r"\]\(\s*<?([^)\s>]+)>?(?:\s+\"[^\"]*\")?\s*\)")
REFERENCE = re.compile(r"^\s{0,3}\[[^\]]+\]:\s*<?(\S+?)>?(?:\s|$)")
HEADING = re.compile(r"^\s{0,3}(#{1,6})\s+(.*?)\s*#*\s*$")
SCHEME = re.compile(r"^[A-Za-z][A-Za-z0-9+.-]*:")


def prose_lines(text):
    """The page's lines outside code blocks, with their numbers."""
    fenced = False
    for number, line in enumerate(text.splitlines(), 1):
        if FENCE.match(line):
            fenced = not fenced
        elif not fenced:
            yield number, line


def anchor(heading):
    """GitHub's anchor for a heading: lower case, the words' letters,
    digits, hyphens and underscores kept, each blank a hyphen."""
    text = re.sub(r"!?\[([^\]]*)\]\([^)]*\)", r"\1", heading)  # links' text
    text = text.lower()
    text = "".join(c for c in text if c.isalnum() or c in " -_")
    return text.replace(" ", "-")


def anchors_of(text):
    seen = {}
    found = set()
    for _, line in prose_lines(text):
        match = HEADING.match(line)
        if not match:
            continue
        name = anchor(match.group(2))
        count = seen.get(name, 0)
        seen[name] = count + 1
        found.add(name if count == 0 else f"{name}-{count}")
    return found


def links_of(text):
    for number, line in prose_lines(text):
        line = CODE_SPAN.sub("", line)
        for pattern in (INLINE, REFERENCE):
            for match in pattern.finditer(line):
                yield number, match.group(1)


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def check(root, pages):
    broken = 0
    texts = {}
    for page in pages:
        text = texts.setdefault(page, read(os.path.join(root, page)))
        for number, target in links_of(text):
            if SCHEME.match(target):
                continue
            path, _, fragment = target.partition("#")
            name = os.path.normpath(os.path.join(os.path.dirname(page), path)) if path else page
            full = os.path.join(root, name)
            why = None
            if name.startswith(".."):
                why = "outside the pages' folder"
            elif not os.path.exists(full):
                why = "no such file"
            elif fragment:
                if not name.endswith(".md"):
                    why = "a fragment of a page that is not Markdown"
                elif fragment not in anchors_of(texts.setdefault(name, read(full))):
                    why = f"no heading #{fragment}"
            if why:
                broken += 1
                print(f"FAILED: {page}: line {number} {target}: {why}")
    print(f"{broken} broken links in {len(pages)} pages")
    return 1 if broken else 0


def check_archive(archive):
    with tempfile.TemporaryDirectory() as folder:
        if archive.endswith(".zip"):
            with zipfile.ZipFile(archive) as zf:
                zf.extractall(folder)
        else:
            with tarfile.open(archive) as tf:
                tf.extractall(folder)
        pages = [os.path.relpath(os.path.join(where, name), folder)
                 for where, _, names in os.walk(folder) for name in names
                 if name.endswith(".md")]
        if not pages:
            print(f"FAILED: no pages in {archive}")
            return 1
        return check(folder, sorted(pages))


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "--archive":
        sys.exit(check_archive(sys.argv[2]))
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    sys.exit(check(sys.argv[1], sys.argv[2:]))
