#!/usr/bin/env python3
"""Asks every question of a corpus (one a line) of a qv-ask binary and counts the outcomes; with
--list, prints the questions answered SOLVED. For a corpus of changes written in words every SOLVED
is a confident wrong answer.

Usage: count_solved.py <qv-ask> <corpus.txt> [--list]"""
import collections
import json
import subprocess
import sys

binary, corpus = sys.argv[1], sys.argv[2]
questions = [q for q in open(corpus, encoding="utf-8").read().splitlines() if q.strip()]
run = subprocess.run([binary], input="\n".join(questions) + "\n", capture_output=True, text=True, check=True)
answers = [json.loads(line) for line in run.stdout.splitlines() if line.strip()]
assert len(answers) == len(questions), (len(answers), len(questions))
counts = collections.Counter(a.get("outcome") for a in answers)
print(len(questions), "questions:", ", ".join(f"{k} {v}" for k, v in sorted(counts.items())))
if "--list" in sys.argv:
    for q, a in zip(questions, answers):
        if a.get("outcome") == "SOLVED":
            print("SOLVED:", q)
