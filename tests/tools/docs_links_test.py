#!/usr/bin/env python3
"""The README and the handbook hold together: every relative link of README.md and docs/*.md
leads to a file or folder of the sources, every #anchor to a heading of the page it names,
and the README stays short enough to read on a few screens (at most README_MAX_LINES lines).
Usage: docs_links_test.py SOURCE_DIR"""
import pathlib
import re
import sys

README_MAX_LINES = 220

# A page that another change brings while this one lands; a link to it is checked as soon as
# the page exists. Take it out of here once the page is in.
FENCE = re.compile(r"^\s*(```|~~~)")
INLINE_CODE = re.compile(r"(`+)(?:(?!\1).)*\1")
INLINE_LINK = re.compile(r"!?\[[^\]]*\]\(\s*<?([^)\s>]*)>?(?:\s+\"[^\"]*\")?\s*\)")
REFERENCE_LINK = re.compile(r"^\s{0,3}\[[^\]]+\]:\s*<?(\S+?)>?(?:\s.*)?$")
HEADING = re.compile(r"^\s{0,3}#{1,6}\s+(.*?)\s*#*\s*$")
SCHEME = re.compile(r"^[A-Za-z][A-Za-z0-9+.-]*:")


def prose_lines(text):
    """The lines of a page outside fenced code blocks, with their numbers."""
    in_fence = None
    for number, line in enumerate(text.split("\n"), start=1):
        fence = FENCE.match(line)
        if fence:
            if in_fence is None:
                in_fence = fence.group(1)
            elif fence.group(1) == in_fence:
                in_fence = None
            continue
        if in_fence is None:
            yield number, line


def slug(heading):
    """The anchor GitHub gives a heading: lower case, punctuation dropped, blanks to hyphens."""
    text = re.sub(r"!?\[([^\]]*)\]\([^)]*\)", r"\1", heading).replace("`", "")
    text = re.sub(r"[^\w\- ]", "", text.lower())
    return text.replace(" ", "-")


def anchors(text):
    found = set()
    seen = {}
    for _, line in prose_lines(text):
        heading = HEADING.match(line)
        if not heading:
            continue
        base = slug(heading.group(1))
        count = seen.get(base, 0)
        seen[base] = count + 1
        found.add(base if count == 0 else f"{base}-{count}")
    return found


def links(text):
    for number, line in prose_lines(text):
        reference = REFERENCE_LINK.match(line)
        if reference:
            yield number, reference.group(1)
            continue
        for match in INLINE_LINK.finditer(INLINE_CODE.sub("code", line)):
            yield number, match.group(1)


def broken_links(source, page):
    text = page.read_text(encoding="utf-8")
    where = page.relative_to(source).as_posix()
    for number, target in links(text):
        if not target or SCHEME.match(target):
            continue
        path, _, anchor = target.partition("#")
        file = (page.parent / path).resolve() if path else page
        shown = f"{where}:{number}: {target}"
        if not file.exists():
            yield f"{shown}: no such file"
            continue
        if not file.is_relative_to(source.resolve()):
            yield f"{shown}: leads out of the sources"
        elif anchor:
            if file.suffix != ".md" or file.is_dir():
                yield f"{shown}: an anchor into a file that is not a page"
            elif anchor not in anchors(file.read_text(encoding="utf-8")):
                yield f"{shown}: {file.name} has no heading #{anchor}"


def main(source):
    source = source.resolve()
    pages = [source / "README.md"] + sorted((source / "docs").glob("*.md"))
    problems = [problem for page in pages for problem in broken_links(source, page)]
    lines = (source / "README.md").read_text(encoding="utf-8").count("\n")
    if lines > README_MAX_LINES:
        problems.append(f"README.md: {lines} lines, more than {README_MAX_LINES}: move the detail into docs/")
    for problem in problems:
        print("FAIL: " + problem, file=sys.stderr)
    if problems:
        return 1
    print(f"{len(pages)} pages, every relative link resolves; README.md has {lines} lines")
    return 0


if __name__ == "__main__":
    sys.exit(main(pathlib.Path(sys.argv[1])))
