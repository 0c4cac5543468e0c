#!/usr/bin/env python3
"""Writes asked_plainly.jsonl: the base questions of ordinary.jsonl asked as people type them in ways
no other corpus here uses, and the capabilities asked for by the everyday names of their results.
Judge it as the ordinary corpus (a doubt is no fault, a confident wrong answer is):

    python3 linear-algebra/tests/corpus/asked_plainly.py
    python3 linear-algebra/tests/corpus/judge.py --bin build/bin --corpus linear-algebra/tests/corpus/asked_plainly.jsonl

The groups:
  ask before   an asking phrase in place of the question verb ("Could you tell me the rank of ...")
               or before it ("Would you be able to find ...");
  colon        a template's one input written after a colon, its symbol left out ("Convert the
               matrix to CSR format: [[...]]");
  slip         a slip of the keyboard in the question's opening verb or a word of its own;
  inputs first the bindings stated in a sentence of their own before the template;
  everyday     a result asked for by its everyday name or with "How ..." ("How long is ...");
  hedge        the asker's own words before a command ("My professor wants me to ...");
  casual       lower case, no closing mark, a sign-off of a few words.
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

VERBS = ("Find ", "Compute ", "Calculate ", "Determine ", "What is ", "What are ")
IN_PLACE = ["Could you tell me ", "I'd like to know ", "Can you give me ", "I want to know ", "Please give me ",
            "I need ", "Can I get "]
BEFORE = ["Would you be able to {q}?", "I wonder if you could {q}.", "Is it possible to {q}?",
          "Could you quickly {q}?", "Any chance you could {q}?"]
HEDGES = ["I've been trying to {q}.", "My professor wants me to {q}.", "I'm meant to {q}.", "I've got to {q}.",
          "The worksheet asks me to {q}.", "Our task today is to {q}.", "I must {q}.", "I am attempting to {q}.",
          "I keep failing to {q}.", "Somebody asked me to {q}."]
SIGN_OFFS = [" ta", " thx", " cheers mate", " much obliged", " thats all", " thanks heaps"]

# Results named as people name them: key -> questions, {X} the written example value of input X.
EVERYDAY = {
    "condition_number": ["How well conditioned is the matrix {A}?", "How ill-conditioned is {A}?"],
    "vector_norm": ["How long is {v}?", "What is the magnitude of the vector {v}?"],
    "distance_between_points": ["How far apart are {p} and {r}?", "How far is {p} from {r}?"],
    "least_squares_line": ["Fit a straight line through the points {points}.", "What is the line of best fit for {points}?"],
    "matrix_rank": ["How many linearly independent columns does {A} have?"],
    "determinant": ["Compute det of {A}."],
    "matrix_transpose": ["Flip {A} over its diagonal."],
    "matrix_inverse": ["What is the inverse matrix of {A}?"],
    "dot_product": ["What is the inner product of {u} and {v}?", "Find the scalar product of {u} and {v}."],
    "cross_product": ["What is the vector product of {u} and {v}?"],
    "unit_vector": ["What is the unit vector in the direction of {v}?"],
    "angle_between_vectors": ["What angle do {u} and {v} make?"],
    "eigenvalues_2x2": ["Give me the eigenvalues of {A}."],
    "symmetric_eigenvalues": ["Give me the eigenvalues of the symmetric matrix {A}."],
    "matrix_trace": ["What is the sum of the diagonal entries of {A}?"],
    "matrix_addition": ["Add the matrices {A} and {B}."],
    "matrix_multiplication": ["What is the matrix product of {A} and {B}?"],
    "vector_addition": ["What do {u} and {v} add up to?"],
    "rref": ["Put {A} in reduced row echelon form."],
    "positive_definiteness": ["Is {A} a positive definite matrix?"],
    "null_space": ["What is the null space of {A}?"],
}


def slip(word, rng):
    """Two neighbouring letters swapped, or a letter dropped, inside the word."""
    i = rng.randrange(1, len(word) - 1)
    if rng.random() < 0.5 and word[i] != word[i + 1]:
        return word[:i] + word[i + 1] + word[i] + word[i + 2:]
    return word[:i] + word[i + 1:]


def ask_before(q, rng):
    out = []
    for verb in VERBS:
        if q.startswith(verb):
            rest = mc.body(q[len(verb):])
            if verb.startswith("What are ") and not rest.startswith("the "):
                break
            lead = rng.choice(IN_PLACE)
            out.append((lead + rest + ("?" if lead.startswith(("Could ", "Can ")) else "."), "ask before"))
            break
    if not mc.is_question(q) and not q.startswith("Let "):
        out.append((rng.choice(BEFORE).format(q=mc.lower_first(mc.body(q))), "ask before"))
    return out


def colon(t, cap):
    """A template's one matrix or vector input after a colon, its symbol left out."""
    if len(cap.inputs) != 1 or cap.inputs[0]["type"] not in ("matrix", "vector"):
        return None
    s = cap.inputs[0]["symbol"]
    kind = cap.inputs[0]["type"]
    m = re.search(r"\b" + kind + " " + re.escape(s) + r"\b", t)
    if not m or re.search(r"\b" + re.escape(s) + r"\b", t[m.end():]):
        return None
    value = cap.written_example()[s]
    return t[:m.start()] + kind + mc.body(t[m.end():]) + ": " + value


def slipped(q, rng):
    """A slip in the opening verb, else in a word of five letters or more outside the values."""
    first = re.match(r"[A-Z][a-z]{4,}", q)
    if first:
        return slip(first.group(), rng) + q[first.end():]
    words = [(m.start(), m.group()) for m in re.finditer(r"\b[a-z]{5,}\b", q.split("[")[0].split("=")[0])]
    if not words:
        return None
    at, w = rng.choice(words)
    return q[:at] + slip(w, rng) + q[at + len(w):]


def inputs_first(t, cap):
    binds = mc.bindings(cap)
    if not binds or not mc.names_symbols(t, cap):
        return None
    return mc.joined(binds) + ". " + t


def casual(q, rng):
    return mc.body(q).lower() + rng.choice(SIGN_OFFS)


def main():
    rng = random.Random(7707)
    rows = []

    def add(text, cap, inputs, target, how, base):
        if text:
            rows.append({"q": text, "key": cap.key, "inputs": inputs, "target": target, "group": how, "base": base})

    for path in sorted(glob.glob(os.path.join(mc.CAPS, "*.json"))):
        with open(path, encoding="utf-8") as f:
            cap = mc.Cap(json.load(f))
        for q, inputs, target, _ in mc.bases(cap):
            for text, how in ask_before(q, rng):
                add(text, cap, inputs, target, how, q)
            add(slipped(q, rng), cap, inputs, target, "slip", q)
            if not mc.is_question(q) and not q.startswith("Let "):
                add(rng.choice(HEDGES).format(q=mc.lower_first(mc.body(q))), cap, inputs, target, "hedge", q)
            if rng.random() < 0.5:
                add(casual(q, rng), cap, inputs, target, "casual", q)
        for t in cap.templates:
            add(colon(t, cap), cap, dict(cap.example), cap.target, "colon", t)
            add(inputs_first(t, cap), cap, dict(cap.example), cap.target, "inputs first", t)
        w = cap.written_example()
        if "x" in cap.example and "y" in cap.example:
            w["points"] = mc.points(cap.example["x"], cap.example["y"])
        for q in EVERYDAY.get(cap.key, []):
            try:
                text = q.format(**w)
            except (KeyError, IndexError):
                continue
            add(text, cap, dict(cap.example), cap.target, "everyday", text)
            for other, how in ask_before(text, rng):
                add(other, cap, dict(cap.example), cap.target, how, text)
    seen = {}
    for row in rows:
        request = (row["key"], json.dumps(row["inputs"], sort_keys=True), row["target"])
        if row["q"] in seen or "\n" in row["q"]:
            if seen.get(row["q"], request) != request:
                sys.exit(f"two requests for one question: {row['q']}")
            continue
        seen[row["q"]] = request
    with open(os.path.join(HERE, "asked_plainly.jsonl"), "w", encoding="utf-8") as out:
        done = set()
        for row in rows:
            if row["q"] in done or "\n" in row["q"]:
                continue
            done.add(row["q"])
            out.write(json.dumps(row, ensure_ascii=False) + "\n")


if __name__ == "__main__":
    main()
