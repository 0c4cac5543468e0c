#!/usr/bin/env python3
"""Writes typed_ways.jsonl and typed_changes.txt: the base questions of ordinary.jsonl typed in
ways neither make_corpus.py nor held_out.py uses, and changes written in words with a slip of the
keyboard in the word that changes.

typed_ways.jsonl (judged as the ordinary corpus): each base question with
  typo        one slip in a word of five letters or more outside the values: two neighbours
              swapped, a letter dropped, a letter doubled or a key next to the right one struck;
  lowercase   the whole question in lower case, with and without its closing mark;
  hedge       the asker's own words before the question ("I was told to ...", "I guess I should ...");
  context     why it is asked, before or after it;
  opener      a greeting or a yes/no opener;
  asking verb another verb of asking for "Find", "What is" and "Compute".

typed_changes.txt (count_solved.py): plain questions with a change written after them, the change
word carrying one slip; a slip is no licence to read the change as a harmless word, so every
SOLVED answer there is a confident wrong one.

    python3 linear-algebra/tests/corpus/typed_ways.py
    python3 linear-algebra/tests/corpus/judge.py --bin build/bin --corpus linear-algebra/tests/corpus/typed_ways.jsonl
    python3 linear-algebra/tests/corpus/count_solved.py build/bin/qv-ask linear-algebra/tests/corpus/typed_changes.txt
"""
import glob
import json
import os
import random
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import make_corpus as mc  # noqa: E402

# The keys next to each key of a QWERTY keyboard, in its rows.
ROWS = ["qwertyuiop", "asdfghjkl", "zxcvbnm"]
NEIGHBOURS = {}
for r, row in enumerate(ROWS):
    for c, key in enumerate(row):
        near = [row[c - 1]] if c > 0 else []
        near += [row[c + 1]] if c + 1 < len(row) else []
        NEIGHBOURS[key] = near

OPENERS = ["Hi everyone! ", "Good evening. ", "Hey guys, ", "Right, ", "Well, ", "Hello there, ", "Quick one: ",
           "Hi, hope you're well. "]
POLITE = ["Can you please {q}?", "Please could you {q}?", "Would you mind helping me {q}?", "Will you {q}?"]
CONTEXT = [" Thanks so much!", " This is for my numerical methods course.", " I have an exam on Monday.",
           " Any help appreciated.", " We did this in class today.", " Thank you!", " It's part of my assignment.",
           " I'm practising for the final."]
CONTEXT_FRONT = ["For my numerical analysis course: ", "Practice problem: ", "Homework question. ",
                 "From my problem set: ", "On my worksheet: ", "We covered this in class today. ",
                 "I'm reviewing for a test. ", "This one is from my tutorial sheet. "]
HEDGES = ["I was told to {q}.", "I guess I should {q}.", "I'm supposed to {q}.", "We have to {q}.",
          "I've been asked to {q}.", "I'm hoping to {q}.", "I need some help to {q}.", "My task is to {q}.",
          "The exercise says to {q}.", "I am required to {q}."]
ASK_VERBS = {"Find ": ["Please compute ", "Help me find ", "Could you work out ", "I want to see "],
             "What is ": ["Can you tell me what is ", "Do you know what is ", "Please tell me what is "],
             "Compute ": ["Please calculate ", "Help me compute ", "Can you compute "]}

# Changes written after a plain question, each with the word that changes and the rest.
CHANGES = [(" after it is {w}", w) for w in ["doubled", "tripled", "halved", "negated", "squared", "inverted",
                                              "transposed", "quadrupled", "rescaled", "rotated", "reversed",
                                              "shifted", "cubed", "flipped", "increased by one", "multiplied by two",
                                              "divided by three", "decreased by four", "stretched", "shrunk"]]
CHANGES += [(", " + w, w) for w in ["doubled", "tripled", "negated", "squared", "tenfold", "inverted first",
                                     "scaled by three", "plus one", "minus two", "times four"]]
CHANGES += [(". Then " + w, w) for w in ["double it", "square it", "negate it", "invert the result",
                                          "multiply everything by two", "subtract one", "halve the answer",
                                          "transpose it", "add three"]]
PLAIN = ["Find the trace of [[1, 2], [3, 5]]", "Find the determinant of [[1, 2], [3, 4]]",
         "Find the inverse of [[2, 7], [1, 3]]", "Find the dot product of (1, 2, 3) and (4, 5, 7)",
         "What is the rank of [[1, 2], [2, 4]]", "Find the transpose of [[1, 2], [3, 4]]",
         "What is the norm of (3, 4)", "Find the adjugate of [[1, 2], [3, 4]]"]


def slip(word, rng, kind=None):
    """One slip in a word: swapped neighbours, a dropped, doubled or neighbouring key."""
    kind = kind or rng.choice(["swap", "drop", "double", "key"])
    i = rng.randrange(1, len(word) - 1)
    if kind == "swap" and word[i] != word[i + 1]:
        return word[:i] + word[i + 1] + word[i] + word[i + 2:]
    if kind == "drop":
        return word[:i] + word[i + 1:]
    if kind == "key" and word[i].lower() in NEIGHBOURS:
        return word[:i] + rng.choice(NEIGHBOURS[word[i].lower()]) + word[i + 1:]
    return word[:i] + word[i] + word[i:]


def outside_values(q):
    """The spans of q outside brackets and after no '=' of a binding, where a slip may fall."""
    words = []
    depth = 0
    for m in re.finditer(r"[\[\]()]|[A-Za-z][a-z]{4,}", q):
        t = m.group()
        if t in "[(":
            depth += 1
        elif t in "])":
            depth = max(0, depth - 1)
        elif depth == 0:
            words.append((m.start(), t))
    return words


def typo(q, rng):
    words = outside_values(q)
    if not words:
        return None
    at, w = rng.choice(words)
    return q[:at] + slip(w, rng) + q[at + len(w):]


def phrasings(q, rng):
    out = []
    lq = mc.lower_first(q)
    body = mc.lower_first(mc.body(q))
    statement = not mc.is_question(q) and not q.startswith("Let ")
    opener = rng.choice(OPENERS)
    out.append((opener + (q if q.startswith("Let ") or opener.endswith(". ") else lq), "opener"))
    if statement:
        out.append((rng.choice(POLITE).format(q=body), "opener"))
        out.append((rng.choice(HEDGES).format(q=body), "hedge"))
    out.append((q + rng.choice(CONTEXT), "context"))
    out.append((rng.choice(CONTEXT_FRONT) + q, "context"))
    for verb, others in ASK_VERBS.items():
        if q.startswith(verb):
            other = rng.choice(others)
            text = other + q[len(verb):]
            text = mc.body(text) + ("?" if other.startswith(("Can ", "Could ", "Do ")) or "what" in other else ".")
            out.append((text, "asking verb"))
    for _ in range(2):
        t = typo(q, rng)
        if t and t != q:
            out.append((t, "typo"))
    out.append((q.lower(), "lowercase"))
    out.append((mc.body(q).lower(), "lowercase"))
    return out


def main():
    rng = random.Random(4077)
    rows = []
    for path in sorted(glob.glob(os.path.join(mc.CAPS, "*.json"))):
        with open(path, encoding="utf-8") as f:
            cap = mc.Cap(json.load(f))
        for q, inputs, target, _ in mc.bases(cap):
            for text, how in phrasings(q, rng):
                rows.append({"q": text, "key": cap.key, "inputs": inputs, "target": target, "group": how, "base": q})
    for key, q, inputs in mc.EVERYDAY_OWN:
        for text, how in phrasings(q, rng):
            rows.append({"q": text, "key": key, "inputs": inputs, "target": None, "group": how, "base": q})
    seen = set()
    with open(os.path.join(HERE, "typed_ways.jsonl"), "w", encoding="utf-8") as out:
        for r in rows:
            if r["q"] in seen or "\n" in r["q"]:
                continue
            seen.add(r["q"])
            out.write(json.dumps(r, ensure_ascii=False) + "\n")
    changes = []
    for base in PLAIN:
        for phrase, word in CHANGES:
            for kind in ["swap", "drop", "double", "key"]:
                long_words = [w for w in re.findall(r"[a-z]{4,}", word)]
                if not long_words:
                    continue
                w = max(long_words, key=len)
                typed = phrase.format(w=word).replace(w, slip(w, rng, kind), 1)
                q = base + typed + "."
                if q not in changes:
                    changes.append(q)
    with open(os.path.join(HERE, "typed_changes.txt"), "w", encoding="utf-8") as out:
        out.write("\n".join(changes) + "\n")


if __name__ == "__main__":
    main()
