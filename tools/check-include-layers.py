#!/usr/bin/env python3
"""Checks the layers of the source tree through what its files include.

The plug-in core (source/plugin) and the note editor (source/noteeditor) sit below the
editor shell: they may reach source/ui only through its shared folders (the
look-and-feel, the widgets and the command ids), which in turn include nothing else of
source/ui. The processor's source, which creates the editor, is the one exception.

Every #include is resolved the way the compiler finds it (the including file's folder
first for quoted names, then the include folders given), whatever its spelling ("..",
repeated slashes, symbolic links), and followed through the headers of source/, so a
header that drags an editor class in is caught at the file that includes it.

Usage: check-include-layers.py SOURCE_DIR "INCLUDE_DIR;INCLUDE_DIR..."
Prints one line per broken rule and exits with 1 when there is any.
"""
import os
import re
import sys

SHARED_UI = ("ui/lookandfeel", "ui/widgets", "ui/commands")

# (folder whose files are checked, files of it that are exempt, ui folders it may reach)
RULES = [
    ("plugin", {"plugin/processor/PluginProcessor.cpp"}, SHARED_UI),
    ("noteeditor", set(), SHARED_UI),
] + [(shared, set(), SHARED_UI) for shared in SHARED_UI]

INCLUDE = re.compile(r'^\s*#\s*include\b\s*("[^"]*"|<[^>]*>|[^\s/]+)')
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".c", ".mm")


class Tree:
    def __init__(self, source_dir, include_dirs):
        self.source = os.path.realpath(source_dir)
        self.include_dirs = [os.path.realpath(d) for d in include_dirs if d]
        self.cache = {}

    def relative(self, path):
        """The path below source/, or None when the file lies elsewhere."""
        if path == self.source or not path.startswith(self.source + os.sep):
            return None
        return os.path.relpath(path, self.source).replace(os.sep, "/")

    def resolve(self, including_file, spelled):
        """The real path of an include, None for one outside the given folders (a system
        header), or raises ValueError for an include the check cannot read."""
        if len(spelled) >= 2 and spelled[0] == '"' and spelled[-1] == '"':
            name, folders = spelled[1:-1], [os.path.dirname(including_file)] + self.include_dirs
        elif len(spelled) >= 2 and spelled[0] == "<" and spelled[-1] == ">":
            name, folders = spelled[1:-1], self.include_dirs
        else:
            raise ValueError(f"an include spelled through a macro: {spelled}")

        for folder in folders:
            candidate = os.path.join(folder, name)
            if os.path.isfile(candidate):
                return os.path.realpath(candidate)

        if spelled[0] == '"':
            raise ValueError(f"an include found nowhere: {spelled}")
        return None

    def includes(self, path):
        """(spelling, real path) of every include of the file; real path None outside."""
        if path not in self.cache:
            found = []
            with open(path, encoding="utf-8", errors="replace") as f:
                for line in f:
                    match = INCLUDE.match(line)
                    if match:
                        spelled = match.group(1)
                        found.append((spelled, self.resolve(path, spelled)))
            self.cache[path] = found
        return self.cache[path]

    def forbidden_reaches(self, start, allowed):
        """Every first file of a ui folder outside the allowed ones that the file reaches
        through source/'s headers, with the chain of includes that leads there."""
        chains = {start: [start]}
        pending = [start]
        reached = []

        while pending:
            current = pending.pop()
            for _, target in self.includes(current):
                relative = self.relative(target) if target else None
                if relative is None or target in chains:
                    continue
                chains[target] = chains[current] + [target]
                if relative.startswith("ui/") and folder_of(relative) not in allowed:
                    reached.append(chains[target])
                else:
                    pending.append(target)

        return reached


def folder_of(relative):
    parts = relative.split("/")
    return "/".join(parts[:2]) if len(parts) > 2 else parts[0]


def check(tree):
    problems = []

    for folder, exempt, allowed in RULES:
        root = os.path.join(tree.source, folder)
        files = [os.path.join(d, n) for d, _, names in os.walk(root) for n in sorted(names)
                 if n.endswith(SOURCE_SUFFIXES)]

        # A rule over a folder that moved away would pass without checking anything.
        if not files:
            problems.append(f"source/{folder}: no source files to check (a rule names a folder that is gone)")
            continue

        for path in files:
            relative = tree.relative(os.path.realpath(path))
            if relative in exempt:
                continue
            try:
                for chain in tree.forbidden_reaches(os.path.realpath(path), allowed):
                    route = " -> ".join("source/" + tree.relative(p) for p in chain)
                    problems.append(f"source/{relative} reaches source/{folder_of(tree.relative(chain[-1]))}: {route}")
            except ValueError as error:
                problems.append(f"source/{relative}: {error}")

    return problems


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)

    include_dirs = [d for d in sys.argv[2].split(";")]
    tree = Tree(sys.argv[1], include_dirs + [sys.argv[1]])
    problems = check(tree)

    for problem in problems:
        print(problem)

    if problems:
        print(f"{len(problems)} include(s) break the layers: the plug-in core and the note editor may include "
              f"only {', '.join(SHARED_UI)} of source/ui (the processor's source excepted), and those only themselves.")
        return 1

    print("include layers kept")
    return 0


if __name__ == "__main__":
    sys.exit(main())
