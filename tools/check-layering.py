#!/usr/bin/python3
"""Fails, naming the file and the line, when a source of a library includes
a header of a library it does not link (directly or through what it links):
an include that climbs from the rules to the widgets, or from a subsystem to
the window. The libraries, their sources and what they link are read from
the corvan_library() calls of src/*/CMakeLists.txt.

    check-layering.py [SOURCE_ROOT]
"""

import os
import re
import sys

LIBRARY = re.compile(r"corvan_library\(\s*(\w+)(.*?)\)\s*$", re.S | re.M)
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def libraries(src):
    """{library: (folder, [source files], [linked corvan libraries])}."""
    found = {}
    for folder in sorted(os.listdir(src)):
        cmake = os.path.join(src, folder, "CMakeLists.txt")
        if not os.path.isfile(cmake):
            continue
        with open(cmake) as f:
            text = re.sub(r"#.*", "", f.read())
        for name, body in LIBRARY.findall(text):
            words = body.split()
            sources = words[words.index("SOURCES") + 1:words.index("DEPS")] if "SOURCES" in words else []
            deps = words[words.index("DEPS") + 1:] if "DEPS" in words else []
            found[name] = (folder, [f"{folder}/{s}" for s in sources],
                           [d for d in deps if d.startswith("corvan_")])
    return found


def closure(libs, name, seen=None):
    seen = set() if seen is None else seen
    for dep in libs[name][2]:
        if dep in libs and dep not in seen:
            seen.add(dep)
            closure(libs, dep, seen)
    return seen


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    src = os.path.join(root, "src")
    libs = libraries(src)
    owner = {source: name for name, (_f, sources, _d) in libs.items() for source in sources}
    problems = []
    for name, (_folder, sources, _deps) in libs.items():
        allowed = {name} | closure(libs, name)
        for source in sources:
            with open(os.path.join(src, source), errors="replace") as f:
                text = f.read()
            for match in INCLUDE.finditer(text):
                header = match.group(1)
                by = owner.get(header)
                if by is None or by in allowed:
                    continue
                line = text.count("\n", 0, match.start()) + 1
                problems.append(f"src/{source}:{line}: {name} includes {header} of {by}, which it does not link")
    if problems:
        print("Includes that climb (link the library, or move the code down):")
        print("\n".join(f"  {p}" for p in problems))
        return 1
    print(f"layering: {len(libs)} libraries, {len(owner)} sources, no include climbs")
    return 0


if __name__ == "__main__":
    sys.exit(main())
