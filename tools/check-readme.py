#!/usr/bin/env python3
"""Checks that what README.md tells a user is true of this tree.

- Every path of the repository it names, in code or in prose, exists (scripts it names
  are executable); a path under build/ is one that a script of tools/ or a test makes.
- Every link and picture it shows exists, and every note model has its card linked.
- The paths under ~ are the ones the source writes to (settings, logs, captures, the
  installed bundle), and each of those is named.
- The version is the project's version.
- With the built transcription tool: the README's tool path is where the build puts it,
  beside the runtime library; the options it lists are the ones --help lists, both
  ways, and so is every option of the tool it names elsewhere (in a sentence, in a
  command line of the tool); the exit codes it lists are the ones the tool gives;
  --version prints the project's version; and its example command runs.

Usage: check-readme.py ROOT [--tool PATH --tree BUILD_DIR]
Prints one line per fault and exits with 1 when there is any.
"""
import argparse
import os
import re
import shlex
import subprocess
import sys
import tempfile
import urllib.parse

TOOL_NAME = "zerno-transcribe"
TOOL_SECTION = "The transcription tool"
RUNTIME_LIBRARY_PATTERN = re.compile(r'set\(ZERNO_ONNXRUNTIME_NAME "([^"]+)"\)')

# Folders the framework (JUCE 7.0.5 on Linux) resolves: the special locations the source
# asks for, and the file from which it reads the user's own music folder.
CONFIG_FOLDER = "~/.config"
MUSIC_FOLDER = "~/Music"
FRAMEWORK_PATHS = {"~/.config/user-dirs.dirs"}

# Places the README suggests to the user that the program itself never touches.
USER_CHOSEN_PATHS = {"~/.local/bin"}

CODE_SPAN = re.compile(r"`([^`\n]+)`")
LINK = re.compile(r"!?\[[^\]]*\]\(([^)\s]+)\)")
LINK_TARGET = re.compile(r"(!?\[[^\]]*\])\([^)\s]+\)")
LIST_ITEM_HEAD = re.compile(r"^(\s*- )[^\n]*?:", re.MULTILINE)
# What stands around a word of a sentence: brackets, quotes and punctuation.
PROSE_WORD_EDGES = "()[]\"'.,;:!?"
OPTION = re.compile(r"(?<![\w-])(-[A-Za-z]|--[A-Za-z][\w-]*|--)(?![\w-])")


def shell_words(text):
    """The words of a command line as a shell splits them (or at spaces, when its quotes are open)."""
    try:
        return shlex.split(text)
    except ValueError:
        return text.split()


class Checker:
    def __init__(self, root):
        self.root = root
        self.faults = []
        with open(os.path.join(root, "README.md"), encoding="utf-8") as f:
            self.readme = f.read()

    def fault(self, message):
        self.faults.append(message)

    def read(self, relative):
        with open(os.path.join(self.root, relative), encoding="utf-8") as f:
            return f.read()

    def find(self, relative, pattern, what):
        """The first group of pattern in a file of the tree; a fault when it is missing."""
        match = re.search(pattern, self.read(relative))
        if match is None:
            self.fault(f"{relative}: cannot find {what}; update tools/check-readme.py")
            return None
        return match.group(1)

    # -- the README's text -------------------------------------------------------------

    def section(self, title):
        """The text under the heading of that title, up to the next heading of its level or above."""
        lines = self.readme.splitlines()
        for i, line in enumerate(lines):
            heading = re.match(r"(#+)\s+(.*)", line)
            if heading and heading.group(2).strip() == title:
                level = len(heading.group(1))
                end = next((j for j in range(i + 1, len(lines))
                            if re.match(r"#{1,%d}\s" % level, lines[j])), len(lines))
                return "\n".join(lines[i + 1:end])
        self.fault(f"README.md has no section \"{title}\"")
        return ""

    def code_words(self):
        """Each word of the code spans and the indented code lines."""
        spans = CODE_SPAN.findall(self.readme)
        spans += [line.strip() for line in self.readme.splitlines() if line.startswith("    ")]
        return [word for span in spans for word in shell_words(span)]

    def prose(self, text=None):
        """The sentences of the text (the whole README unless given): without its code spans,
        its indented code lines and the targets of its links."""
        text = self.readme if text is None else text
        lines = [line for line in text.splitlines() if not line.startswith("    ")]
        return CODE_SPAN.sub(" ", LINK_TARGET.sub(r"\1", "\n".join(lines)))

    def prose_words(self):
        words = (word.strip(PROSE_WORD_EDGES) for word in self.prose().split())
        return [word for word in words if word]

    def named_words(self):
        """Each word the README names in code or in a sentence."""
        return self.code_words() + self.prose_words()

    # -- the checks --------------------------------------------------------------------

    def check_repository_paths(self):
        top = {name for name in os.listdir(self.root) if not name.startswith(".")}
        makers = self.build_path_makers()
        for word in set(self.named_words()):
            word = word.rstrip(".,;:")
            first = word.split("/", 1)[0]
            if "/" not in word or first not in top | {"build"}:
                continue
            if first == "build":
                self.check_build_path(word, makers)
                continue
            path = os.path.join(self.root, word)
            if not os.path.exists(path):
                self.fault(f"README.md names {word}, which does not exist")
            elif word.endswith((".sh", ".py")) and not os.access(path, os.X_OK):
                self.fault(f"README.md names {word} as a command, but it is not executable")

    def build_path_makers(self):
        texts = []
        for folder in ("tools", "tests"):
            for base, dirs, files in os.walk(os.path.join(self.root, folder)):
                dirs[:] = [d for d in dirs if d not in ("node_modules", "work", "checkpoints", "results")]
                for name in files:
                    if name.endswith((".sh", ".h", ".cpp", ".txt", ".py")):
                        with open(os.path.join(base, name), encoding="utf-8", errors="replace") as f:
                            texts.append(f.read())
        return texts

    def check_build_path(self, word, makers):
        """A path under build/ is generated: a script or test spells it, or spells its
        folder and, in the same file, its name."""
        path = word.rstrip("/")
        folder, name = os.path.split(path)
        spelt = [re.compile(r"(?<![\w.-])" + re.escape(p) + r"(?![\w.-])") for p in (path, folder, name)]
        if not any(spelt[0].search(text) or (spelt[1].search(text) and spelt[2].search(text)) for text in makers):
            self.fault(f"README.md names {word}, which no script of tools/ or test makes")

    def check_links(self):
        for target in LINK.findall(self.readme):
            if re.match(r"[a-z]+:", target):
                continue
            path = urllib.parse.unquote(target.split("#", 1)[0])
            if not os.path.exists(os.path.join(self.root, path)):
                self.fault(f"README.md links to {target}, which does not exist")
        linked = {urllib.parse.unquote(t) for t in LINK.findall(self.readme)}
        for model in self.model_names():
            card = f"resources/models/{model}.MODEL_CARD.md"
            if card not in linked:
                self.fault(f"README.md does not link the card of the model \"{model}\" ({card})")
            if f"`{model}`" not in self.section("The three models"):
                self.fault(f"README.md's \"The three models\" does not name `{model}`")

    def model_names(self):
        """The embedded note models, by the names users choose them with."""
        names = os.listdir(os.path.join(self.root, "resources", "models"))
        return sorted(name[:-len(".onnx")] for name in names if name.endswith(".onnx"))

    def expected_home_paths(self):
        settings = "source/plugin/settings/AppSettings.cpp"
        folder = self.find(settings, r'options\.folderName = "([^"]+)"', "the settings folder name")
        application = self.find(settings, r'options\.applicationName = "([^"]+)"', "the settings file name")
        suffix = self.find(settings, r'options\.filenameSuffix = "([^"]+)"', "the settings file suffix")
        captures = self.find(settings, r'getMusicFolder\(\)\.getChildFile \("([^"]+)"\)', "the capture folder's name")
        logs = self.find("source/plugin/logging/DocumentLog.cpp", r'logSubFolder = "([^"]+)"', "the log folder")
        main_job = self.read("tools/main-job.sh")
        bundle = self.find("tools/main-job.sh", r'bundle="[^"]*/([^/"]+)"', "the installed bundle")
        install = self.find("tools/main-job.sh", r'cp -R "\$bundle" "\$HOME/([^"]+?)/?"', "where the bundle is installed")
        if None in (folder, application, suffix, captures, logs, bundle, install):
            return set()
        if f'rm -rf "$HOME/{install}/{bundle}"' not in main_job:
            self.fault("tools/main-job.sh no longer replaces ~/" + install + "/" + bundle)
        return {
            f"{CONFIG_FOLDER}/{folder}",
            f"{CONFIG_FOLDER}/{folder}/{application}.{suffix}",
            f"{CONFIG_FOLDER}/{logs}",
            f"{MUSIC_FOLDER}/{captures}",
            f"~/{install}",
            f"~/{install}/{bundle}",
        }

    def check_home_paths(self):
        expected = self.expected_home_paths()
        named = set()
        for word in self.named_words():
            for path in re.findall(r"~/[^\s\"']*", word):
                named.add(path.rstrip("/.,;:"))
        for path in sorted(named - expected - FRAMEWORK_PATHS - USER_CHOSEN_PATHS):
            self.fault(f"README.md names {path}, which is none of the places the source writes to")
        for path in sorted(expected - named):
            self.fault(f"README.md does not name {path}")

    def project_version(self):
        return self.find("CMakeLists.txt", r"project\(\s*\w+\s+VERSION\s+([0-9.]+)", "the project version")

    def check_version(self):
        version = self.project_version()
        stated = re.findall(r"\bVersion ([0-9][0-9.]*[0-9])", self.readme)
        if not stated:
            self.fault("README.md states no version (\"Version X.Y.Z\")")
        for found in stated:
            if found != version:
                self.fault(f"README.md states version {found}, the project is {version}")

    # -- the checks that run the tool ----------------------------------------------------

    def run_tool(self, tool, args, cwd=None):
        return subprocess.run([tool] + args, cwd=cwd, capture_output=True, text=True, timeout=600)

    def check_tool_place(self, tool, tree):
        relative = os.path.relpath(os.path.realpath(tool), os.path.realpath(tree))
        named = {w for w in self.named_words() if w.startswith("build/") and w.endswith("/" + TOOL_NAME)}
        if not named:
            self.fault(f"README.md does not say where {TOOL_NAME} is")
        for word in named:
            if word.split("/", 2)[2] != relative:
                self.fault(f"README.md places the tool at {word}; the build puts it at build/<tree>/{relative}")
        library = self.find("cmake/Dependencies.cmake", RUNTIME_LIBRARY_PATTERN.pattern, "the runtime library's name")
        if library is not None:
            if not os.path.exists(os.path.join(os.path.dirname(tool), library)):
                self.fault(f"{library} is not beside {tool}")
            if f"`{library}`" not in self.section(TOOL_SECTION):
                self.fault(f"README.md does not say that the tool needs {library} beside it")

    def check_tool_options(self, tool):
        listed = set()
        for item in re.findall(r"^- (.*?):", self.section(TOOL_SECTION), re.MULTILINE):
            for span in CODE_SPAN.findall(item):
                if span.startswith("-"):
                    listed.add(span.split()[0])
        result = self.run_tool(tool, ["--help"])
        if result.returncode != 0:
            self.fault(f"{TOOL_NAME} --help exits with {result.returncode}")
        offered = set(OPTION.findall(result.stdout))
        for option in sorted(listed - offered):
            self.fault(f"README.md lists the option {option}, which {TOOL_NAME} --help does not")
        for option in sorted(offered - listed):
            self.fault(f"{TOOL_NAME} --help lists the option {option}, which README.md does not")
        if "exit" not in result.stdout.lower():
            self.fault(f"{TOOL_NAME} --help does not list the exit codes")
        for model in self.model_names():
            if model not in result.stdout:
                self.fault(f"{TOOL_NAME} --help does not name the model \"{model}\"")

    def named_tool_options(self):
        """The options of the tool the README names outside the heads of the tool section's
        list: in its sentences, in its code spans that begin with an option, and in any
        command line of the tool."""
        sentences = LIST_ITEM_HEAD.sub(r"\1", self.section(TOOL_SECTION))
        named = set(OPTION.findall(self.prose(sentences)))
        commands = [span for span in CODE_SPAN.findall(sentences) if span.startswith("-")]
        commands += [span for span in CODE_SPAN.findall(self.readme) if (span.split() or [""])[0].endswith(TOOL_NAME)]
        commands += [line.strip() for line in self.readme.splitlines()
                     if line.startswith("    ") and (line.split() or [""])[0].endswith(TOOL_NAME)]
        for command in commands:
            named.update(word for word in shell_words(command) if OPTION.fullmatch(word))
        return named

    def check_named_tool_options(self, tool):
        offered = set(OPTION.findall(self.run_tool(tool, ["--help"]).stdout))
        for option in sorted(self.named_tool_options() - offered):
            self.fault(f"README.md names the option {option} of {TOOL_NAME}, which {TOOL_NAME} --help does not list")

    def check_model_descriptions(self, tool):
        """Each model's line of --help is how its item of "The three models" begins: one
        text for the two."""
        result = self.run_tool(tool, ["--help"])
        section = self.section("The three models")
        for model in self.model_names():
            line = re.search(r'^\s+"' + re.escape(model) + r'"\s+(\S.*)$', result.stdout, re.MULTILINE)
            item = re.search(r"^- `" + re.escape(model) + r"`[^:\n]*:\s*(.*)$", section, re.MULTILINE)
            if line is None or item is None:
                self.fault(f"{TOOL_NAME} --help and README.md's \"The three models\" should each give \"{model}\" a line of its own")
            elif not item.group(1).startswith(line.group(1).strip()):
                self.fault(f"README.md describes the model \"{model}\" in other words than {TOOL_NAME} --help: "
                           f"\"{line.group(1).strip()}\"")

    def check_exit_codes(self, tool):
        listed = {int(c) for c in re.findall(r"^- `(\d+)`:", self.section(TOOL_SECTION), re.MULTILINE)}
        with tempfile.TemporaryDirectory() as folder:
            missing = os.path.join(folder, "missing.wav")
            cases = [
                (["--help"], 0),
                ([missing], 1),
                ([], 2),
                (["--no-such-option", missing], 2),
                (["--algo", "no such model", missing], 2),
            ]
            for args, expected in cases:
                result = self.run_tool(tool, args, cwd=folder)
                if result.returncode != expected:
                    self.fault(f"{TOOL_NAME} {shlex.join(args)} exits with {result.returncode}, not {expected}")
        observed = {code for _, code in cases}
        if listed != observed:
            self.fault(f"README.md lists the exit codes {sorted(listed)}; the tool gives {sorted(observed)}")

    def check_tool_version(self, tool):
        version = self.project_version()
        result = self.run_tool(tool, ["--version"])
        printed = version is not None and re.search(r"(?<![\d.])" + re.escape(version) + r"(?![\d.])", result.stdout)
        if result.returncode != 0 or not printed:
            # A debug build of the framework first prints its own version.
            lines = [l for l in (result.stdout + result.stderr).splitlines() if l.strip() and not l.startswith("JUCE v")]
            said = lines[0] if lines else "nothing"
            self.fault(f"{TOOL_NAME} --version does not print {version}; it says: {said}")

    def check_tool_example(self, tool):
        """Runs each indented command line of the tool's section from a fresh folder."""
        examples = [line.strip() for line in self.section(TOOL_SECTION).splitlines()
                    if line.startswith("    build/") and TOOL_NAME in line]
        if not examples:
            self.fault(f"README.md gives no example command of {TOOL_NAME}")
        for line in examples:
            words = shlex.split(line)
            # Files of the clone are read from the clone; outputs land in the fresh folder.
            args = [os.path.join(self.root, w) if os.path.exists(os.path.join(self.root, w)) else w
                    for w in words[1:]]
            with tempfile.TemporaryDirectory() as folder:
                result = self.run_tool(tool, args, cwd=folder)
                if result.returncode != 0:
                    self.fault(f"the README's example exits with {result.returncode}: {result.stderr.strip()}")
                    continue
                for option in ("-o", "--tsv"):
                    if option in words:
                        output = words[words.index(option) + 1]
                        if not os.path.isfile(os.path.join(folder, output)):
                            self.fault(f"the README's example wrote no {output}")


def main():
    parser = argparse.ArgumentParser(description="Checks README.md against the tree.")
    parser.add_argument("root")
    parser.add_argument("--tool", help=f"the built {TOOL_NAME}")
    parser.add_argument("--tree", help="the build folder the tool was built in")
    args = parser.parse_args()

    checker = Checker(os.path.realpath(args.root))
    checker.check_repository_paths()
    checker.check_links()
    checker.check_home_paths()
    checker.check_version()
    if args.tool:
        # The tool runs from other folders than this one.
        tool = os.path.abspath(args.tool)
        checker.check_tool_place(tool, args.tree or os.path.dirname(tool))
        checker.check_tool_options(tool)
        checker.check_named_tool_options(tool)
        checker.check_model_descriptions(tool)
        checker.check_exit_codes(tool)
        checker.check_tool_version(tool)
        checker.check_tool_example(tool)

    for fault in checker.faults:
        print(fault)
    return 1 if checker.faults else 0


if __name__ == "__main__":
    sys.exit(main())
