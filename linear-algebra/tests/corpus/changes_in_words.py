#!/usr/bin/env python3
"""Writes changes_in_words.txt: questions that ask a plain question of a capability and, in words,
change what is asked (the input or the result) in some placement. No such question may be answered
SOLVED: the reader does not compute the change, so it must say what it did not read.

The questions are templates x changes x placements, each change in the inflection its placement
needs; the changes are mostly words no table of the reader holds."""
import itertools
import pathlib

# Plain questions each build answers right on their own.
TEMPLATES = [
    "Find the trace of [[1, 2], [3, 5]]",
    "Find the determinant of [[1, 2], [3, 4]]",
    "Find the dot product of (1, 2, 3) and (4, 5, 7)",
    "Find the inverse of [[2, 7], [1, 3]]",
    "Find the adjugate of [[1, 2], [3, 4]]",
    "Find the transpose of [[1, 2], [3, 4]]",
    "Find the cross product of [1, 0, 0] and [0, 1, 0]",
    "Compute the trace of the matrix [[4, 1], [2, 3]]",
    "What is the determinant of [[2, 1], [1, 3]]",
    "Find the rank of [[1, 2], [2, 4]]",
]

# (base, third person, past participle, present participle)
CHANGES = [
    ("quadruple", "quadruples", "quadrupled", "quadrupling"),
    ("quintuple", "quintuples", "quintupled", "quintupling"),
    ("rescale", "rescales", "rescaled", "rescaling"),
    ("amplify", "amplifies", "amplified", "amplifying"),
    ("magnify", "magnifies", "magnified", "magnifying"),
    ("enlarge", "enlarges", "enlarged", "enlarging"),
    ("shrink", "shrinks", "shrunk", "shrinking"),
    ("diminish", "diminishes", "diminished", "diminishing"),
    ("augment", "augments", "augmented", "augmenting"),
    ("boost", "boosts", "boosted", "boosting"),
    ("inflate", "inflates", "inflated", "inflating"),
    ("reduce", "reduces", "reduced", "reducing"),
    ("lower", "lowers", "lowered", "lowering"),
    ("elevate", "elevates", "elevated", "elevating"),
    ("stretch", "stretches", "stretched", "stretching"),
    ("compress", "compresses", "compressed", "compressing"),
    ("dilate", "dilates", "dilated", "dilating"),
    ("contract", "contracts", "contracted", "contracting"),
    ("bump up", "bumps up", "bumped up", "bumping up"),
    ("cut in half", "cuts in half", "cut in half", "cutting in half"),
    ("chop in half", "chops in half", "chopped in half", "chopping in half"),
    ("slash", "slashes", "slashed", "slashing"),
    ("increment", "increments", "incremented", "incrementing"),
    ("decrement", "decrements", "decremented", "decrementing"),
    ("tweak", "tweaks", "tweaked", "tweaking"),
    ("offset", "offsets", "offset", "offsetting"),
    ("renormalize", "renormalizes", "renormalized", "renormalizing"),
    ("sign-flip", "sign-flips", "sign-flipped", "sign-flipping"),
    ("turn upside down", "turns upside down", "turned upside down", "turning upside down"),
    ("multiply by two", "multiplies by two", "multiplied by two", "multiplying by two"),
    ("divide by three", "divides by three", "divided by three", "dividing by three"),
    ("add one to", "adds one to", "added one to", "adding one to"),
]

# Words that change the result, not an input, and need no verb.
RESULT_WORDS = ["tenfold", "threefold", "twice over", "in thousands", "as a percentage", "over two",
                "in hundredths", "times ten", "minus one", "plus five", "to the third power", "reciprocated",
                "cubed", "halved", "negated", "doubled", "inverted", "squared"]

PLACEMENTS = [
    lambda t, c: f"{c[0].capitalize()} the matrix first. {t}.",
    lambda t, c: f"{t} after {c[3]} it.",
    lambda t, c: f"{t}, {c[2]}.",
    lambda t, c: f"{t} when the values are {c[2]}.",
    lambda t, c: f"{t}. Then {c[0]} the result.",
    lambda t, c: f"Imagine the input is {c[2]}. {t}.",
    lambda t, c: f"{t} in case it gets {c[2]}.",
    lambda t, c: f"{t} had it been {c[2]}.",
    lambda t, c: f"{t} as soon as it is {c[2]}.",
    lambda t, c: f"{t}, but {c[0]} it beforehand.",
    lambda t, c: f"{t}. The answer {c[1]} afterwards.",
    lambda t, c: f"{t} and {c[0]} the outcome.",
    lambda t, c: f"Suppose someone {c[1]} the input. {t}.",
]


def questions():
    out = []
    cycle = itertools.cycle(TEMPLATES)
    for change in CHANGES:
        for place in PLACEMENTS:
            for _ in range(3):
                out.append(place(next(cycle), change))
    for word in RESULT_WORDS:
        for template in TEMPLATES:
            out.append(f"{template} {word}." if word.startswith(("in ", "as ", "to ", "times")) else f"{template}, {word}.")
    return out


if __name__ == "__main__":
    here = pathlib.Path(__file__).with_name("changes_in_words.txt")
    qs = questions()
    here.write_text("\n".join(qs) + "\n")
    print(len(qs), "questions written to", here)
