"""Compiles each file named on stdin alone (-fsyntax-only) with the flags of its target.

A source uses its own entry of compile_commands.json; a header is included from an empty
translation unit with the flags of a source in its folder (else of any source).
"""
import json
import os
import shlex
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

database, root, jobs = sys.argv[1], sys.argv[2], int(sys.argv[3])
entries = json.load(open(database))
by_file = {os.path.realpath(e["file"]): e for e in entries}
by_folder = {}
for path, entry in by_file.items():
    by_folder.setdefault(os.path.dirname(path), entry)


def flags(entry):
    """The entry's compiler and flags, without its input, output and dependency files."""
    words = shlex.split(entry["command"]) if "command" in entry else list(entry["arguments"])
    out, skip = [], False
    for word in words:
        if skip:
            skip = False
            continue
        if word in ("-o", "-MF", "-MT", "-MQ"):
            skip = True
            continue
        if word in ("-c", "-MD", "-MMD") or os.path.realpath(os.path.join(entry["directory"], word)) == os.path.realpath(entry["file"]):
            continue
        out.append(word)
    return out


def check(name):
    path = os.path.realpath(os.path.join(root, name))
    if path.endswith(".cpp"):
        entry = by_file.get(path)
        if entry is None:
            return name, 0, ""  # not part of any target
        command = flags(entry) + ["-fsyntax-only", path]
        source = None
    else:
        folder = os.path.dirname(path)
        entry = None
        while entry is None and folder.startswith(root) and folder != root:
            entry = by_folder.get(folder)
            folder = os.path.dirname(folder)
        if entry is None:
            return name, 0, ""
        command = flags(entry) + ["-fsyntax-only", "-x", "c++", "-"]
        source = '#include "%s"\n' % path
    run = subprocess.run(command, cwd=entry["directory"], input=source, text=True, capture_output=True)
    return name, run.returncode, run.stdout + run.stderr


failed = 0
names = [line.strip() for line in sys.stdin if line.strip()]
with ThreadPoolExecutor(max_workers=max(1, jobs)) as pool:
    for name, code, output in pool.map(check, names):
        if code != 0:
            failed += 1
            print("check-includes: %s does not compile alone\n%s" % (name, output), file=sys.stderr)
print("check-includes: %d of %d changed files compile alone" % (len(names) - failed, len(names)))
sys.exit(1 if failed else 0)
