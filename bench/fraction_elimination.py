"""The exact kernels' algorithms on fractions.Fraction, for the side-by-side benchmark.

Reads one matrix per line (a JSON list of row lists of decimal texts) on standard input. With the
argument "requests" it prints, for determinant, matrix_inverse and matrix_rank, the best mean seconds
per request of the work a request does: the compute (entries made exact, the kernel, the answer as
floats) and its check (the determinant and the rank recompute; the inverse multiplies A X and X A in
floats). With "kernels" it prints the seconds of the three kernels alone on the exact matrices.
Usage: python3 fraction_elimination.py requests|kernels REPEATS < matrices
"""
import json
import math
import sys
import time
from fractions import Fraction


def pivot_row(M, c, start):
    return max(range(start, len(M)), key=lambda i: abs(M[i][c]))


def determinant(A):
    M = [row[:] for row in A]
    n = len(M)
    d = Fraction(1)
    for c in range(n):
        p = pivot_row(M, c, c)
        if M[p][c] == 0:
            return Fraction(0)
        if p != c:
            M[c], M[p] = M[p], M[c]
            d = -d
        d = d * M[c][c]
        for r in range(c + 1, n):
            f = M[r][c] / M[c][c]
            if f:
                for k in range(c, n):
                    M[r][k] = M[r][k] - f * M[c][k]
    return d


def rref(A):
    M = [row[:] for row in A]
    rows, cols = len(M), len(M[0])
    pivots = []
    r = 0
    for c in range(cols):
        if r == rows:
            break
        p = pivot_row(M, c, r)
        if M[p][c] == 0:
            continue
        M[r], M[p] = M[p], M[r]
        pv = M[r][c]
        M[r] = [x / pv for x in M[r]]
        for i in range(rows):
            if i != r and M[i][c] != 0:
                f = M[i][c]
                M[i] = [a - f * b for a, b in zip(M[i], M[r])]
        pivots.append(c)
        r = r + 1
    return M, pivots


def inverse(A):
    n = len(A)
    augmented = [row + [Fraction(int(i == j)) for j in range(n)] for i, row in enumerate(A)]
    R, pivots = rref(augmented)
    if pivots[:n] != list(range(n)):
        raise ValueError("singular")
    return [row[n:] for row in R]


def exact(texts):
    return [[Fraction(x) for x in row] for row in texts]


def floats(M):
    return [[float(x) for x in row] for row in M]


def float_product(A, B):
    return [[math.fsum(a * b for a, b in zip(row, col)) for col in zip(*B)] for row in A]


def frobenius_norm(A):
    return math.sqrt(math.fsum(x * x for row in A for x in row))


def relative_deviation(claimed, expected):
    return abs(claimed - expected) / max(1.0, abs(expected))


def determinant_request(texts):
    det = float(determinant(exact(texts)))
    return relative_deviation(det, float(determinant(exact(texts))))


def inverse_request(texts):
    X = floats(inverse(exact(texts)))
    # The check: |A X - I| and |X A - I| entry by entry, scaled by |A| |X| (Frobenius norms).
    A = [[float(x) for x in row] for row in texts]
    scale = frobenius_norm(A) * frobenius_norm(X)
    n = len(A)
    deviations = [abs(P[i][j] - float(i == j)) / scale
                  for P in (float_product(A, X), float_product(X, A)) for i in range(n) for j in range(n)]
    return max(deviations)


def rank_request(texts):
    rank = float(len(rref(exact(texts))[1]))
    return relative_deviation(rank, float(len(rref(exact(texts))[1])))


def seconds_per_request(request, matrices, repeats):
    best = None
    for _ in range(repeats):
        start = time.perf_counter()
        for texts in matrices:
            request(texts)
        elapsed = (time.perf_counter() - start) / len(matrices)
        best = elapsed if best is None else min(best, elapsed)
    return best


def main():
    mode, repeats = sys.argv[1], int(sys.argv[2])
    matrices = [json.loads(line) for line in sys.stdin if line.strip()]
    if mode == "requests":
        work = (("determinant", determinant_request), ("matrix_inverse", inverse_request),
                ("matrix_rank", rank_request))
    else:
        matrices = [exact(texts) for texts in matrices]
        work = (("determinant", determinant), ("matrix_inverse", inverse),
                ("matrix_rank", lambda A: len(rref(A)[1])))
    for name, run in work:
        print(name, seconds_per_request(run, matrices, repeats))


if __name__ == "__main__":
    main()
