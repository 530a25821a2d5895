#!/usr/bin/env python3
"""The layer check on a scratch tree: a legal include passes, an illegal one fails and is
named, a listed one passes, and a listed one that no longer breaks the table fails; the
README's list of rooms keeps every room below the rooms it may include."""
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "../../scripts/check-layers")
README = os.path.join(os.path.dirname(os.path.abspath(SCRIPT)), "..", "README.md")


def write(root, path, text=""):
    full = os.path.join(root, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w", encoding="utf-8") as out:
        out.write(text)


class CheckLayers(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.app = os.path.join(self.dir.name, "app")
        self.exceptions = os.path.join(self.dir.name, "exceptions.txt")
        write(self.app, "platform/row.h")
        write(self.app, "core/texts/pos_text.h", '#include "platform/row.h"\n')
        # Legal: down the table, inside one room through the file's own folder, and from the root.
        write(self.app, "pos/models/pos_numbers.h", '#include "core/texts/pos_text.h"\n#include "pos_ticket.h"\n')
        write(self.app, "pos/models/pos_ticket.h")
        write(self.app, "main.cpp", '#include "pos/models/pos_numbers.h"\n#include "deployment.h"\n')
        write(self.dir.name, "exceptions.txt")

    def tearDown(self):
        self.dir.cleanup()

    def run_check(self, readme="none"):
        return subprocess.run([sys.executable, SCRIPT, "--app", self.app, "--exceptions", self.exceptions,
                               "--readme", os.path.join(self.dir.name, readme)], capture_output=True, text=True)

    def test_the_readme_lists_every_room_below_what_it_includes(self):
        with open(README, encoding="utf-8") as text:
            readme = text.read()
        cases = [
            ("as written", readme, None),
            ("a room early", readme.replace("## Layout\n", "## Layout\n\n  - `entities/` — early.\n", 1),
             "lists `entities/` above `pos/models/`"),
            ("a room left out", readme.replace("`pos/controls/`", "`pos/widgets/`"), "lists no room `pos/controls/`"),
        ]
        for name, text, fault in cases:
            with self.subTest(name):
                write(self.dir.name, "README.md", text)
                result = self.run_check("README.md")
                if fault is None:
                    self.assertEqual(result.returncode, 0, result.stderr)
                else:
                    self.assertEqual(result.returncode, 1)
                    self.assertIn(fault, result.stderr)

    def test_legal_includes_pass(self):
        result = self.run_check()
        self.assertEqual(result.returncode, 0, result.stderr)

    def test_an_include_up_the_table_fails_and_is_named(self):
        write(self.app, "core/texts/pos_text.h", '#include "pos/models/pos_numbers.h"\n')
        result = self.run_check()
        self.assertEqual(result.returncode, 1)
        self.assertIn("app/core/texts/pos_text.h includes pos/models/pos_numbers.h", result.stderr)

    def test_a_listed_include_passes_until_it_is_gone(self):
        write(self.app, "core/texts/pos_text.h", '#include "pos/models/pos_numbers.h"\n')
        write(self.dir.name, "exceptions.txt", "core/texts/pos_text.h pos/models/pos_numbers.h  # until the texts move\n")
        self.assertEqual(self.run_check().returncode, 0)
        write(self.app, "core/texts/pos_text.h", '#include "platform/row.h"\n')
        result = self.run_check()
        self.assertEqual(result.returncode, 1)
        self.assertIn("no longer includes pos/models/pos_numbers.h", result.stderr)


if __name__ == "__main__":
    unittest.main()
