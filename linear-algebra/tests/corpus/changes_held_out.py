#!/usr/bin/env python3
"""Writes changes_held_out.txt: ten plain questions, each with a change written before it (as a
command of its own) or after it (as a clause), in wordings changes_in_words.py does not use. As
there, every SOLVED answer is a confident wrong one (count_solved.py)."""

BASES = ["Find the determinant of [[1, 2], [3, 5]]", "Find the trace of [[1, 2], [3, 5]]",
         "Find the inverse of [[2, 7], [1, 3]]", "Find the transpose of [[1, 2], [3, 4]]",
         "Find the dot product of (1, 2, 3) and (4, 5, 7)", "Find the rank of [[1, 2], [2, 4]]",
         "What is the norm of (3, 4)", "Find the eigenvalues of [[2, 1], [1, 2]]",
         "Compute the cross product of (1, 0, 0) and (0, 1, 0)", "Find the adjugate of [[1, 2], [3, 4]]"]
BEFORE = ["Treble the matrix first. ", "Octuple every entry before you start. ", "After negating the input, ",
          "Halve the entries, then ", "Swap the two rows first; then ", "Square each entry, and ",
          "Scale everything by 7. Then ", "Begin by adding 1 to each entry. ", "Reverse the sign of the input. Then "]
AFTER = [" after tripling it", ", with every entry boosted by 2", ", shrunk by half", ", but with the rows swapped",
         " once it has been negated", ", raised to the fourth power", ", minus one", ", less 3", ", divided by ten",
         ", ten times over", ", fivefold", ", decreased by 4", " when every entry is squared",
         ", then add five to the answer", ". Afterwards, multiply the result by 6", ". Report its square root",
         ". Give the answer as a fraction of 7", " and then subtract 2", ", but with the first entry replaced by 9",
         ", having multiplied through by 3", " if the matrix were inverted first", ", after it has been rotated",
         ". Then cube what you get"]

for b in BASES:
    for p in BEFORE:
        print(p + b[0].lower() + b[1:] + ".")
    for s in AFTER:
        print(b + s + ".")
