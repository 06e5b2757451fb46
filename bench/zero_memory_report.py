#!/usr/bin/env python3
"""Stands in for a benchmark whose heap counter saw nothing: check_report.py must
refuse its report (ctest runs it so, expecting the failure)."""
import json

print(json.dumps({"benchmarks": [{"name": "Stand-in", "iterations": 1, "held_bytes_per_event": 0.0,
                                  "peak_MB": 12.5, "allocs_per_buffer": 0}]}))
