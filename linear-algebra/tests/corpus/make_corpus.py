#!/usr/bin/env python3
"""Writes the ordinary-question corpus: questions as people type them, each with the request it
should read as.

Every capability gives its bases: its documented questions (with their own inputs and target) and
its question templates that name their inputs by symbol, filled with the capability's example
values; a short table adds the everyday names of results. Each base is then asked in the ways
people type: openers, context and sign-offs, hedges, other asking verbs, a typo, the inputs first,
"the matrix below", and a harmless it / then / that. The output is deterministic (one line of JSON
per question: q, key, inputs, target, group, base).

    python3 linear-algebra/tests/corpus/make_corpus.py > linear-algebra/tests/corpus/ordinary.jsonl
"""
import glob
import json
import os
import random
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
CAPS = os.path.join(HERE, "..", "..", "data", "capabilities")


def as_list(text):
    """A vector value as a question writes it: "1, 0" -> "(1, 0)"."""
    t = text.strip()
    if t.startswith("[") or t.startswith("("):
        return t
    return "(" + t + ")"


def as_matrix(text):
    """A matrix value as a question writes it: "1 1; 1 -1" -> "[[1, 1], [1, -1]]"."""
    t = text.strip()
    if t.startswith("["):
        return t
    rows = [r.strip() for r in t.split(";")]
    out = []
    for r in rows:
        cells = [c for c in re.split(r"[,\s]+", r) if c]
        out.append("[" + ", ".join(cells) + "]")
    return "[" + ", ".join(out) + "]"


def written(value, kind):
    if kind == "matrix":
        return as_matrix(value)
    if kind == "vector":
        return as_list(value)
    return value.strip()


def joined(parts):
    if len(parts) == 1:
        return parts[0]
    return ", ".join(parts[:-1]) + " and " + parts[-1]


def lower_first(q):
    return q[0].lower() + q[1:] if q and not q[:2].isupper() else q


def body(q):
    """The question without its closing mark."""
    return q.rstrip().rstrip(".?!")


def close(q):
    return q.rstrip().rstrip(".?!") + ("?" if is_question(q) else ".")


ASKING = ("what", "which", "how", "is", "are", "does", "do", "can", "could")


def is_question(q):
    return q.rstrip().endswith("?") or q.split(" ", 1)[0].lower() in ASKING


# The everyday names of results: how people ask for a capability without its own words. {X} is
# the written example value of input X.
EVERYDAY = {
    "eigenvalues_2x2": ["What are the eigenvalues of {A}?", "Find the eigen values of {A}.",
                        "Compute the eigenvalues of the matrix {A}."],
    "general_eigenvalues": ["What are the eigenvalues of {A}?", "Find the eigenvalues of the matrix {A}."],
    "symmetric_eigenvalues": ["What are the eigenvalues of {A}?"],
    "symmetric_eigenvectors": ["Find the eigenvectors of {A}.", "What are the eigenvalues and eigenvectors of {A}?"],
    "positive_definiteness": ["Is {A} positive definite?", "Is the matrix {A} positive definite?"],
    "power_iteration": ["Find the eigenvalue of largest magnitude of {A}.", "What is the dominant eigenvalue of {A}?"],
    "inverse_iteration": ["Find the eigenvalue of smallest magnitude of {A}.", "What is the smallest eigenvalue of {A}?"],
    "matrix_addition": ["What is A + B for A = {A} and B = {B}?", "Add {A} and {B}.", "Find the sum of {A} and {B}."],
    "matrix_subtraction": ["What is A - B for A = {A} and B = {B}?"],
    "matrix_multiplication": ["Multiply {A} and {B}.", "What is AB for A = {A} and B = {B}?",
                              "Find the product of {A} and {B}."],
    "matrix_inverse": ["What is A^-1 for A = {A}?", "Invert {A}.", "Invert the matrix {A}.",
                       "What is the inverse of {A}?"],
    "matrix_power": ["Raise the matrix A to the power k for A = {A} and k = {k}.", "Compute {A}^{k}.",
                     "What is {A}^{k}?"],
    "unit_vector": ["Normalize {v}.", "Normalize the vector {v}."],
    "rotate_vector_2d": ["Rotate {v} by {angle} degrees.", "Rotate the vector {v} by {angle} degrees counterclockwise."],
    "solve_linear_system": ["Solve the linear system Ax = b with A = {A} and b = {b}.", "Solve Ax = b for A = {A} and b = {b}."],
    "vector_norm": ["Find the length of {v}.", "How long is the vector {v}?"],
    "vector_addition": ["Add {u} and {v}.", "What is u + v for u = {u} and v = {v}?"],
    "vector_subtraction": ["What is u - v for u = {u} and v = {v}?"],
    "determinant": ["What is the determinant of {A}?", "Find det(A) for A = {A}."],
    "determinant_2x2": ["What is the determinant of {A}?", "det {A} = ?"],
    "determinant_3x3": ["What is the determinant of {A}?"],
    "matrix_trace": ["What is the trace of {A}?", "Find tr(A) for A = {A}."],
    "matrix_transpose": ["What is the transpose of {A}?", "Transpose {A}."],
    "matrix_rank": ["What is the rank of {A}?"],
    "dot_product": ["What is the dot product of {u} and {v}?", "Find u . v for u = {u} and v = {v}."],
    "cross_product": ["What is the cross product of {u} and {v}?", "Find u x v for u = {u} and v = {v}."],
    "rref": ["Row reduce {A}.", "What is the RREF of {A}?"],
    "lu_decomposition": ["Factor {A} into L and U."],
    "qr_decomposition": ["Find Q and R for {A}."],
    "singular_values": ["What are the singular values of {A}?"],
    "condition_number": ["How well conditioned is {A}?"],
    "characteristic_polynomial": ["What is the characteristic polynomial of {A}?"],
    "adjugate": ["What is the adjugate of {A}?"],
    "matrix_exponential": ["What is exp(A) for A = {A}?", "Compute e^A for A = {A}."],
    "null_space": ["What is the kernel of {A}?"],
    "column_space": ["What is the column space of {A}?"],
    "pseudoinverse": ["What is the pseudoinverse of {A}?"],
    "least_squares_line": ["Find the least squares line for the points {points3}.",
                           "Fit a straight line to the points {points}."],
    "interpolating_polynomial": ["Find the interpolating polynomial through the points {points4}."],
    "newton_divided_differences": ["Find the Newton divided differences for the points {points4}."],
    "natural_cubic_spline": ["Use a natural cubic spline through the points {points4} to estimate the value at x = {at}."],
    "angle_between_vectors": ["What is the angle between {u} and {v}?"],
    "distance_between_points": ["How far apart are the points {p} and {r}?"],
    "scalar_matrix_multiplication": ["What is {k}A for A = {A}?", "Multiply {A} by {k}."],
}

# Everyday questions whose request is not the example's: key -> (question, inputs).
EVERYDAY_OWN = [
    ("polynomial_evaluation", "Evaluate p(x) = 2x^3 - 6x^2 + 2x - 1 at x = 4.", {"coefficients": "2, -6, 2, -1", "x": "4"}),
    ("least_squares_line", "Find the least squares line for the points (1, 2), (2, 3), (3, 5).", {"x": "1, 2, 3", "y": "2, 3, 5"}),
    ("change_of_basis", "Compute the coordinates of (4, 4) in the basis (3, 2) and (2, 2).", {"basis": "3 2; 2 2", "v": "4, 4"}),
    ("matrix_addition", "Add [[1, 2], [3, 4]] and [[4, 3], [2, 1]].", {"A": "[[1, 2], [3, 4]]", "B": "[[4, 3], [2, 1]]"}),
    ("matrix_multiplication", "Multiply [[1, 2], [3, 4]] and [[4, 3], [2, 1]].", {"A": "[[1, 2], [3, 4]]", "B": "[[4, 3], [2, 1]]"}),
    ("matrix_inverse", "Invert [[1, 2], [3, 5]].", {"A": "[[1, 2], [3, 5]]"}),
    ("unit_vector", "Normalize [3, 4].", {"v": "3, 4"}),
    ("rotate_vector_2d", "Rotate [1, 0] by 90 degrees.", {"v": "1, 0", "angle": "90"}),
    ("rotate_vector_2d", "Rotate the vector [0, 2] by 45 degrees counterclockwise.", {"v": "0, 2", "angle": "45"}),
    ("symmetric_eigenvectors", "Find the eigenvectors of [[5, 2], [2, 2]].", {"A": "[[5, 2], [2, 2]]"}),
    ("vector_norm", "Find the length of [1, 2, 2].", {"v": "1, 2, 2"}),
    ("matrix_power", "Compute [[2, 1], [1, 1]]^5.", {"A": "[[2, 1], [1, 1]]", "k": "5"}),
    ("matrix_power", "What is [[2, 1], [1, 1]]^5?", {"A": "[[2, 1], [1, 1]]", "k": "5"}),
    ("matrix_power", "Raise the matrix A to the power k for A = [[2, 1], [1, 1]] and k = 5.", {"A": "[[2, 1], [1, 1]]", "k": "5"}),
    ("solve_linear_system", "Solve the linear system Ax = b with A = [[2, 1], [1, 3]] and b = [3, 5].", {"A": "[[2, 1], [1, 3]]", "b": "3, 5"}),
    ("eigenvalues_2x2", "What are the eigenvalues of [[1, 2], [3, 4]]?", {"A": "[[1, 2], [3, 4]]"}),
    ("positive_definiteness", "Is [[2, -1], [-1, 2]] positive definite?", {"A": "[[2, -1], [-1, 2]]"}),
    ("power_iteration", "Find the eigenvalue of largest magnitude of [[4, 1], [2, 3]].", {"A": "[[4, 1], [2, 3]]"}),
    ("matrix_addition", "What is A + B for A = [[1, 2], [3, 4]] and B = [[5, 6], [7, 8]]?", {"A": "[[1, 2], [3, 4]]", "B": "[[5, 6], [7, 8]]"}),
    ("matrix_inverse", "What is A^-1 for A = [[4, 7], [2, 6]]?", {"A": "[[4, 7], [2, 6]]"}),
    ("eigenvalues_2x2", "Find the eigen values of [[2, 1], [1, 2]].", {"A": "[[2, 1], [1, 2]]"}),
]


def points(x, y, n=None):
    xs = [s.strip() for s in x.split(",")]
    ys = [s.strip() for s in y.split(",")]
    pairs = [f"({a}, {b})" for a, b in zip(xs, ys)]
    if n is not None:
        pairs = pairs[:n] if len(pairs) >= n else pairs
    return ", ".join(pairs)


class Cap:
    def __init__(self, data):
        p = data["procedure"]
        self.key = p["key"]
        self.inputs = p["inputs"]
        self.templates = p["templates"]
        self.kinds = {i["symbol"]: i["type"] for i in p["inputs"]}
        self.example = {k: v[0] for k, v in data["document"]["example"].items()}
        self.target = data["document"].get("target")
        self.forms = [f for f in data["forms"] if f.get("outcome") == "SOLVED" and f.get("key") == self.key]

    def written_example(self):
        return {s: written(v, self.kinds.get(s, "")) for s, v in self.example.items()}


def bindings(cap):
    w = cap.written_example()
    return [f"{s} = {w[s]}" for s in [i["symbol"] for i in cap.inputs] if s in w]


def names_symbols(template, cap):
    """Whether a template names at least one input by its symbol and writes no value of its own."""
    if "=" in template or re.search(r"\d", template.replace("2 x 2", "").replace("3 x 3", "").replace("n x n", "")):
        return False
    words = set(re.findall(r"[A-Za-z_]\w*", template))
    return any(i["symbol"] in words for i in cap.inputs)


def bases(cap):
    """(question, inputs, target, group) before any rephrasing."""
    out = []
    for form in cap.forms:
        out.append((form["q"], form["inputs"], form.get("target"), "documented"))
    ex = dict(cap.example)
    for t in cap.templates:
        if not names_symbols(t, cap):
            continue
        bind = joined(bindings(cap))
        out.append((body(t) + " for " + bind + ("?" if t.endswith("?") else "."), ex, cap.target, "template"))
        out.append(("Let " + bind + ". " + t, ex, cap.target, "template"))
    w = cap.written_example()
    if "x" in cap.example and "y" in cap.example and cap.kinds.get("x") == "vector":
        w["points"] = points(cap.example["x"], cap.example["y"])
        w["points3"] = points(cap.example["x"], cap.example["y"], 3)
        w["points4"] = w["points"]
    for q in EVERYDAY.get(cap.key, []):
        try:
            text = q.format(**w)
        except (KeyError, IndexError):
            continue
        if "{points3}" in q or "{points4}" in q:
            continue  # these go with inputs of their own below
        out.append((text, ex, cap.target, "everyday"))
    return out


OPENERS = ["Hi! ", "Hey, ", "Quick question: ", "Hello. ", "Um, ", "OK so ", "Exam prep: ", "Homework help: "]
POLITE = ["Please {q}", "Can you {q}?", "Could you {q}?", "Would you please {q}?"]
CONTEXT = [" This is for my homework.", " Thanks!", " I need it for tomorrow.", " Thank you in advance.",
           " It's for a physics lab.", " Thanks a lot."]
CONTEXT_FRONT = ["For my linear algebra class: ", "I'm studying for an exam. ", "This is from chapter 3 of my book. ",
                 "I'm stuck on this one. ", "My teacher gave us this: "]
HEDGES = ["I think I need to {q}", "I'm not sure how to do this: {Q}", "I'd like to {q}", "I want to {q}",
          "I need to {q}", "Help me {q}"]
ASK_VERBS = {"Find ": ["Show me ", "Tell me ", "I'd like to know ", "Calculate ", "Determine ", "Would you mind finding ",
                       "Can you find ", "Please find "],
             "What is ": ["What's ", "Tell me what is ", "I'd like to know what is ", "Could you tell me what is "],
             "Compute ": ["Calculate ", "Find ", "Work out ", "Would you mind computing "]}


def typo(q, rng):
    """One swapped pair of letters in a long word outside the values."""
    words = [(m.start(), m.group()) for m in re.finditer(r"[A-Za-z]{6,}", q)]
    if not words:
        return None
    at, word = rng.choice(words)
    i = rng.randrange(1, len(word) - 2)
    bad = word[:i] + word[i + 1] + word[i] + word[i + 2:]
    return q[:at] + bad + q[at + len(word):]


def below(q, cap):
    """'the matrix below' for a template that names its one matrix by symbol."""
    mats = [i["symbol"] for i in cap.inputs if i["type"] == "matrix"]
    if len(cap.inputs) != 1 or len(mats) != 1:
        return None
    s = mats[0]
    m = re.search(r"\bmatrix " + re.escape(s) + r"\b", q)
    if not m:
        return None
    value = cap.written_example()[s]
    return q[:m.start()] + "matrix below" + q[m.end():].rstrip(".?!") + ": " + value + ("?" if q.endswith("?") else ".")


def pronoun(cap):
    """A harmless it / that / then with the inputs first."""
    out = []
    if len(cap.inputs) == 1:
        s = cap.inputs[0]["symbol"]
        kind = cap.inputs[0]["type"] or "number"
        value = cap.written_example()[s]
        noun = {"matrix": "the matrix", "vector": "the vector"}.get(kind)
        if noun is None:
            return out
        for t in cap.templates:
            if not names_symbols(t, cap):
                continue
            m = re.search(r"\b(the ((?!of\b|the\b|and\b)[\w-]+ ){0,3})?" + ("matrix" if kind == "matrix" else "vector") + r" " +
                          re.escape(s) + r"\b", t) \
                or re.search(r"\b" + re.escape(s) + r"\b", t)
            if not m:
                continue
            it = t[:m.start()] + "it" + t[m.end():]
            that = t[:m.start()] + "that " + ("matrix" if kind == "matrix" else "vector") + t[m.end():]
            out.append((f"Take {noun} {value}. {it}", "pronoun"))
            out.append((f"I have {noun} {value}. Then {lower_first(it)}", "pronoun"))
            out.append((f"Consider {noun} {s} = {value}. {that}", "pronoun"))
    return out


def phrasings(q, rng):
    out = []
    lq = lower_first(q)
    out.append((rng.choice(OPENERS) + lq if not q.startswith("Let ") else rng.choice(OPENERS) + q, "opener"))
    if not is_question(q) and not q.startswith("Let "):
        out.append((rng.choice(POLITE).format(q=lower_first(body(q))), "opener"))
        out.append((rng.choice(HEDGES).format(q=lower_first(body(q)), Q=q) + ("" if q.endswith(".") else "."), "hedge"))
    out.append((q + rng.choice(CONTEXT), "context"))
    out.append((rng.choice(CONTEXT_FRONT) + q, "context"))
    for verb, others in ASK_VERBS.items():
        if q.startswith(verb):
            other = rng.choice(others)
            text = other + q[len(verb):]
            if other.startswith(("Can ", "Could ", "Would ")):
                text = body(text) + "?"
            elif not other.startswith(("What", "Tell me what", "I'd like to know what", "Could you")):
                text = close(text) if not text.endswith("?") else body(text) + "."
            out.append((text, "asking verb"))
    t = typo(q, rng)
    if t:
        out.append((t, "typo"))
    out.append((q.lower().rstrip(".?!"), "lowercase"))
    return out


def main():
    rng = random.Random(77)
    rows = []
    for path in sorted(glob.glob(os.path.join(CAPS, "*.json"))):
        with open(path, encoding="utf-8") as f:
            cap = Cap(json.load(f))
        for q, inputs, target, group in bases(cap):
            rows.append({"q": q, "key": cap.key, "inputs": inputs, "target": target, "group": group, "base": q})
            for text, how in phrasings(q, rng):
                rows.append({"q": text, "key": cap.key, "inputs": inputs, "target": target, "group": how, "base": q})
        for t in cap.templates:
            if names_symbols(t, cap):
                b = below(t, cap)
                if b:
                    rows.append({"q": b, "key": cap.key, "inputs": dict(cap.example), "target": cap.target,
                                 "group": "matrix below", "base": t})
        for text, how in pronoun(cap):
            rows.append({"q": text, "key": cap.key, "inputs": dict(cap.example), "target": cap.target, "group": how,
                         "base": text})
    for key, q, inputs in EVERYDAY_OWN:
        rows.append({"q": q, "key": key, "inputs": inputs, "target": None, "group": "everyday", "base": q})
        for text, how in phrasings(q, rng):
            rows.append({"q": text, "key": key, "inputs": inputs, "target": None, "group": how, "base": q})
    seen = {}
    for row in rows:
        request = (row["key"], json.dumps(row["inputs"], sort_keys=True), row["target"])
        if row["q"] in seen:
            if seen[row["q"]] != request:
                sys.exit(f"two requests for one question: {row['q']}")
            continue
        if "\n" in row["q"]:
            continue
        seen[row["q"]] = request
        sys.stdout.write(json.dumps(row, ensure_ascii=False) + "\n")


if __name__ == "__main__":
    main()
