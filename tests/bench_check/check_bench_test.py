#!/usr/bin/env python3
"""Runs the benchmarks' short-run check on made-up benchmarks, one per case, each a
small program that writes the result a Google Benchmark run would, and compares the
check's status with the one the case expects.
Usage: check_bench_test.py <path of check-bench.py>"""
import os
import subprocess
import sys
import tempfile
import unittest

CHECK = None

GOOD = '{"name": "BM_A", "iterations": 1, "real_time": 2.0}'
ERROR = '{"name": "BM_B", "iterations": 0, "error_occurred": true, "error_message": "no room"}'

# name, the result the made-up benchmark writes (None: none), its exit status, the
# check's expected status.
CASES = [
    ("every run timed", f'[{GOOD}, {GOOD}]', 0, 0),
    ("a run reports an error among timed ones", f'[{GOOD}, {ERROR}]', 0, 1),
    ("every run reports an error", f'[{ERROR}]', 0, 1),
    ("nothing was timed", '[]', 0, 1),
    ("a run of no iterations", '[{"name": "BM_C", "iterations": 0}]', 0, 1),
    ("the benchmark failed", f'[{GOOD}]', 3, 1),
    ("the benchmark wrote no result", None, 0, 1),
]

FAKE = '''import os, sys
out = [a.split("=", 1)[1] for a in sys.argv if a.startswith("--benchmark_out=")]
if os.environ.get("MIVORA_BENCH_SHORT") != "1":
    sys.exit(9)  # not asked for the short mode
result = {result!r}
if result is not None and out:
    with open(out[0], "w") as f:
        f.write('{{"context": {{}}, "benchmarks": ' + result + '}}')
sys.exit({status})
'''


def fake(folder, result, status):
    path = os.path.join(folder, "bench_fake")
    with open(path, "w", encoding="utf-8") as f:
        f.write(f"#!{sys.executable}\n" + FAKE.format(result=result, status=status))
    os.chmod(path, 0o755)
    return path


class CheckBench(unittest.TestCase):
    def test_cases(self):
        for name, result, status, expected in CASES:
            with self.subTest(name), tempfile.TemporaryDirectory() as folder:
                run = subprocess.run([sys.executable, CHECK, fake(folder, result, status)],
                                     capture_output=True, text=True)
                self.assertEqual(run.returncode, expected, run.stdout + run.stderr)

    def test_plain_programs_by_their_status(self):
        for status, expected in ((0, 0), (1, 1), (9, 1)):
            with self.subTest(status=status), tempfile.TemporaryDirectory() as folder:
                program = fake(folder, None, status)
                run = subprocess.run([sys.executable, CHECK, "--plain", program],
                                     capture_output=True, text=True)
                self.assertEqual(run.returncode, expected, run.stdout + run.stderr)


if __name__ == "__main__":
    CHECK = sys.argv.pop(1)
    unittest.main()
