#!/usr/bin/env python3
"""Asks every question of a corpus and judges the answer against the request it should read as.

    python3 linear-algebra/tests/corpus/judge.py [--bin DIR] [--corpus FILE] [--show KIND] [--json OUT]

Each question goes through DIR/qv-ask, each expected request through DIR/qv-solve (DIR defaults to
build/bin). A question is
  right    SOLVED with the answer values qv-solve gives for the expected request,
  wrong    SOLVED with anything else (the confident wrong answer),
  doubted  any other outcome (NEEDS_INPUT, AMBIGUOUS, a refusal).
Values are compared by output name; an answer by another capability is right when its primary value
is the expected primary value (two capabilities that give the same value). --show right|wrong|doubted
prints those questions with what was read; --json writes every verdict for a later comparison
(--against OLD.json prints the questions whose verdict changed).
"""
import argparse
import collections
import json
import math
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


def run(binary, lines):
    out = subprocess.run([binary], input="\n".join(lines) + "\n", capture_output=True, text=True, check=False).stdout
    answers = out.splitlines()
    if len(answers) != len(lines):
        sys.exit(f"{binary}: {len(answers)} answers for {len(lines)} lines")
    return [json.loads(a) for a in answers]


def near(a, b):
    if isinstance(a, bool) or isinstance(b, bool):
        return a == b
    if isinstance(a, (int, float)) and isinstance(b, (int, float)):
        return math.isclose(a, b, rel_tol=1e-9, abs_tol=1e-12)
    if isinstance(a, list) and isinstance(b, list):
        return len(a) == len(b) and all(near(x, y) for x, y in zip(a, b))
    if isinstance(a, dict) and isinstance(b, dict):
        return a.keys() == b.keys() and all(near(a[k], b[k]) for k in a)
    return a == b


def values_of(answer):
    return {row[0]: row[1] for row in answer.get("values") or []}


def verdict(asked, expected):
    if asked.get("outcome") != "SOLVED":
        return "doubted"
    got = asked.get("answer") or {}
    if expected.get("outcome") != "SOLVED":
        return "wrong"
    if asked.get("capability") == expected["_key"]:
        a, e = values_of(got), values_of(expected)
        return "right" if a.keys() == e.keys() and all(near(a[k], e[k]) for k in a) else "wrong"
    return "right" if near(got.get("value"), expected.get("value")) else "wrong"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bin", default="build/bin")
    ap.add_argument("--corpus", default=os.path.join(HERE, "ordinary.jsonl"))
    ap.add_argument("--show", choices=["right", "wrong", "doubted"], action="append", default=[])
    ap.add_argument("--json")
    ap.add_argument("--against")
    args = ap.parse_args()
    with open(args.corpus, encoding="utf-8") as f:
        rows = [json.loads(line) for line in f if line.strip()]
    requests = sorted({json.dumps({"key": r["key"], "inputs": r["inputs"], "target": r["target"]}, sort_keys=True) for r in rows})
    solved = dict(zip(requests, run(os.path.join(args.bin, "qv-solve"), requests)))
    asked = run(os.path.join(args.bin, "qv-ask"), [r["q"] for r in rows])
    counts = collections.Counter()
    groups = collections.defaultdict(collections.Counter)
    verdicts = {}
    for row, answer in zip(rows, asked):
        request = json.dumps({"key": row["key"], "inputs": row["inputs"], "target": row["target"]}, sort_keys=True)
        expected = dict(solved[request], _key=row["key"])
        v = verdict(answer, expected)
        verdicts[row["q"]] = v
        counts[v] += 1
        groups[row["group"]][v] += 1
        if v in args.show:
            read = answer.get("capability") or "-"
            why = answer.get("message", "")
            print(f"{v:8} {row['key']:30} -> {read:30} {answer.get('outcome')}: {row['q']}\n         {why}")
    total = len(rows)
    print(f"{total} questions: right {counts['right']} ({100 * counts['right'] / total:.1f}%), "
          f"wrong {counts['wrong']}, doubted {counts['doubted']}")
    for group in sorted(groups):
        c = groups[group]
        print(f"  {group:14} right {c['right']:5}  wrong {c['wrong']:4}  doubted {c['doubted']:5}")
    if args.json:
        with open(args.json, "w", encoding="utf-8") as f:
            json.dump(verdicts, f, ensure_ascii=False, indent=0)
    if args.against:
        with open(args.against, encoding="utf-8") as f:
            old = json.load(f)
        for q, v in verdicts.items():
            if q in old and old[q] != v:
                print(f"{old[q]:8} -> {v:8} {q}")


if __name__ == "__main__":
    main()
