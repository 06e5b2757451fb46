#!/usr/bin/env python3
"""Runs a benchmark program once, briefly, and checks its report: the program ends
with status 0 and its standard output is a JSON report with at least one run and
no run that reported an error. The figures themselves are not judged, but a
memory figure (a counter named in bytes or MB) that reads 0 or less fails: no
load measured holds nothing, so a zero says the counting saw nothing."""
import json
import subprocess
import sys

if len(sys.argv) < 2:
    sys.exit("usage: check_report.py PROGRAM [ARGUMENT...]")
command = [sys.argv[1], "--benchmark_min_time=0.01", "--benchmark_format=json"] + sys.argv[2:]
done = subprocess.run(command, stdout=subprocess.PIPE)
if done.returncode != 0:
    sys.exit(f"{sys.argv[1]} ended with status {done.returncode}")
try:
    report = json.loads(done.stdout)
except ValueError as error:
    sys.exit(f"the report on standard output is not JSON ({error}); it begins:\n{done.stdout[:400]!r}")
runs = report.get("benchmarks", [])
if not runs:
    sys.exit("the report holds no benchmark run")
failed = [run["name"] for run in runs if run.get("error_occurred")]
if failed:
    sys.exit("runs reported an error: " + ", ".join(failed))

def is_memory_figure(name):
    return "bytes" in name or "MB" in name.split("_")


empty = [f"{run['name']}: {key} = {value}" for run in runs for key, value in run.items()
         if is_memory_figure(key) and isinstance(value, (int, float)) and value <= 0]
if empty:
    sys.exit("memory figures that read 0 (the heap counter saw nothing):\n  " + "\n  ".join(empty))
print(f"{len(runs)} runs: " + ", ".join(run["name"] for run in runs))
