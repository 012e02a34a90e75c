#!/usr/bin/env python3
"""Runs one benchmark in its short mode (MIVORA_BENCH_SHORT=1: one repetition, small
sizes) and fails when it reports an error or times nothing, so a benchmark that no
longer works fails the tests instead of rotting unseen.

  check-bench.py <benchmark> [arguments...]          a Google Benchmark program
  check-bench.py --plain <program> [arguments...]    any other: its exit status
"""
import json
import os
import subprocess
import sys
import tempfile


def main(argv):
    plain = len(argv) > 1 and argv[1] == "--plain"
    command = argv[2:] if plain else argv[1:]
    if not command:
        print(__doc__, file=sys.stderr)
        return 2
    env = dict(os.environ, MIVORA_BENCH_SHORT="1")
    if plain:
        status = subprocess.call(command, env=env)
        if status != 0:
            print(f"check-bench: {command[0]} ended with {status}", file=sys.stderr)
        return 1 if status != 0 else 0
    with tempfile.TemporaryDirectory(prefix="mivora-bench-") as work:
        out = os.path.join(work, "result.json")
        # The benchmarks that choose their own iterations run briefly too.
        status = subprocess.call(command + [f"--benchmark_out={out}",
                                            "--benchmark_out_format=json",
                                            "--benchmark_min_time=0.01"], env=env)
        if status != 0:
            print(f"check-bench: {command[0]} ended with {status}", file=sys.stderr)
            return 1
        try:
            with open(out, encoding="utf-8") as f:
                runs = json.load(f).get("benchmarks", [])
        except (OSError, ValueError) as e:
            print(f"check-bench: no result from {command[0]}: {e}", file=sys.stderr)
            return 1
    failed = [r for r in runs if r.get("error_occurred")]
    for r in failed:
        print(f"check-bench: {r.get('name')}: {r.get('error_message', 'error')}", file=sys.stderr)
    timed = [r for r in runs if not r.get("error_occurred") and r.get("iterations", 0) > 0]
    if not timed:
        print(f"check-bench: {command[0]} timed nothing", file=sys.stderr)
        return 1
    if failed:
        return 1
    print(f"check-bench: {len(timed)} runs timed, none failed")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
