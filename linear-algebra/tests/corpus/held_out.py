#!/usr/bin/env python3
"""Writes held_out.jsonl: the base questions of ordinary.jsonl asked in openers, sign-offs, context,
hedges and typos (a dropped or a doubled letter) that make_corpus.py does not use, so that the
reader is judged on wordings it was not tuned on. Judge it as the ordinary corpus:

    python3 linear-algebra/tests/corpus/judge.py --bin build/bin --corpus linear-algebra/tests/corpus/held_out.jsonl
"""
import glob
import json
import os
import random
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_corpus as mc  # noqa: E402

OPENERS = ["Hiya, ", "Good morning! ", "Alright, ", "So, ", "Okay: ", "Hey there. ", "Question: ", "Hmm, "]
POLITE = ["Kindly {q}.", "Could you please {q}?", "Would you {q}?", "I'd appreciate it if you could {q}."]
CONTEXT = [" Cheers!", " Many thanks.", " It's due on Friday.", " This came up in lecture.", " Appreciate it.",
           " I'm revising for a quiz.", " Thanks in advance!", " My tutor asked me this."]
CONTEXT_FRONT = ["Studying tonight: ", "For a worksheet: ", "This is from my textbook. ", "I'm revising for a quiz. ",
                 "From last week's lecture: ", "A friend asked me this. "]
HEDGES = ["I believe I have to {q}.", "I was asked to {q}.", "I'm trying to {q}.", "I'd love to {q}.",
          "Please help me {q}."]


def typo(q, rng):
    """One letter dropped or doubled in a word of seven letters or more."""
    words = [(m.start(), m.group()) for m in re.finditer(r"[A-Za-z]{7,}", q)]
    if not words:
        return None
    at, w = rng.choice(words)
    i = rng.randrange(1, len(w) - 1)
    bad = w[:i] + w[i + 1:] if rng.choice(["drop", "double"]) == "drop" else w[:i] + w[i] + w[i:]
    return q[:at] + bad + q[at + len(w):]


def main():
    rng = random.Random(2026)
    rows = []
    for path in sorted(glob.glob(os.path.join(mc.CAPS, "*.json"))):
        with open(path, encoding="utf-8") as f:
            cap = mc.Cap(json.load(f))
        for q, inputs, target, _ in mc.bases(cap):
            lq = mc.lower_first(q)
            outs = [(rng.choice(OPENERS) + (q if q.startswith("Let ") else lq), "opener"),
                    (q + rng.choice(CONTEXT), "context"), (rng.choice(CONTEXT_FRONT) + q, "context")]
            if not mc.is_question(q) and not q.startswith("Let "):
                outs.append((rng.choice(POLITE).format(q=mc.lower_first(mc.body(q))), "opener"))
                outs.append((rng.choice(HEDGES).format(q=mc.lower_first(mc.body(q))), "hedge"))
            t = typo(q, rng)
            if t:
                outs.append((t, "typo"))
            for text, how in outs:
                rows.append({"q": text, "key": cap.key, "inputs": inputs, "target": target, "group": how, "base": q})
    seen = set()
    for r in rows:
        if r["q"] in seen or "\n" in r["q"]:
            continue
        seen.add(r["q"])
        sys.stdout.write(json.dumps(r, ensure_ascii=False) + "\n")


if __name__ == "__main__":
    main()
