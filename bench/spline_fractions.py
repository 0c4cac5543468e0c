"""The natural cubic spline of 60 knots on fractions.Fraction: the 60 x 60 system for the knot second
derivatives (natural ends) solved by dense Gauss-Jordan and by the tridiagonal sweep, then the cubic
piece at one point. Inputs as the largest-inputs benchmark draws them: 15 significant digits, knots
increasing by steps in [0.2, 1.1). Prints the best seconds of each over REPEATS runs."""
import random, sys, time
from fractions import Fraction

def draw(n, rng):
    at = 10**14; xs = []
    for _ in range(n):
        t = str(at); w = len(t) - 14
        xs.append(t[:w] + "." + t[w:15])
        at += rng.randrange(10**13, 10**14) + 10**13
    ys = [("-" if rng.random() < .5 else "") + str(rng.randint(1, 9)) + "." + "".join(str(rng.randint(0, 9)) for _ in range(14)) for _ in range(n)]
    return [Fraction(s) for s in xs], [Fraction(s) for s in ys]

def system(x, y):
    n = len(x); h = [x[i+1] - x[i] for i in range(n-1)]
    A = [[Fraction(0)] * n for _ in range(n)]; b = [Fraction(0)] * n
    A[0][0] = A[n-1][n-1] = Fraction(1)
    for i in range(1, n-1):
        A[i][i-1] = h[i-1]; A[i][i] = 2 * (h[i-1] + h[i]); A[i][i+1] = h[i]
        b[i] = 6 * ((y[i+1] - y[i]) / h[i] - (y[i] - y[i-1]) / h[i-1])
    return A, b, h

def gauss_jordan(A, b):
    n = len(A); M = [row[:] + [b[i]] for i, row in enumerate(A)]
    for c in range(n):
        p = next(r for r in range(c, n) if M[r][c] != 0)
        M[c], M[p] = M[p], M[c]
        piv = M[c][c]; M[c] = [v / piv for v in M[c]]
        for r in range(n):
            if r != c and M[r][c] != 0:
                f = M[r][c]; M[r] = [a - f * q for a, q in zip(M[r], M[c])]
    return [M[i][n] for i in range(n)]

def sweep(A, b):
    n = len(A); c = [Fraction(0)] * n; d = [Fraction(0)] * n
    for i in range(n):
        lo = A[i][i-1] if i else 0
        den = A[i][i] - lo * c[i-1] if i else A[i][i]
        c[i] = (A[i][i+1] if i + 1 < n else 0) / den
        d[i] = (b[i] - (lo * d[i-1] if i else 0)) / den
    m = [Fraction(0)] * n; m[-1] = d[-1]
    for i in range(n-2, -1, -1): m[i] = d[i] - c[i] * m[i+1]
    return m

def evaluate(x, y, h, m, t):
    i = max(k for k in range(len(x) - 1) if x[k] <= t)
    a, b_ = x[i+1] - t, t - x[i]
    return (m[i] * a**3 + m[i+1] * b_**3) / (6 * h[i]) + (y[i] / h[i] - m[i] * h[i] / 6) * a + (y[i+1] / h[i] - m[i+1] * h[i] / 6) * b_

def best(f, repeats):
    t = []
    for _ in range(repeats):
        s = time.perf_counter(); f(); t.append(time.perf_counter() - s)
    return min(t)

rng = random.Random(1)
x, y = draw(60, rng); t = Fraction("10.1234567890123")
reps = int(sys.argv[1]) if len(sys.argv) > 1 else 3
def run(solver):
    A, b, h = system(x, y); m = solver(A, b); float(evaluate(x, y, h, m, t))
assert gauss_jordan(*system(x, y)[:2]) == sweep(*system(x, y)[:2])
print(f"natural spline, 60 knots, CPython {sys.version.split()[0]} fractions: dense Gauss-Jordan {best(lambda: run(gauss_jordan), reps)*1e3:.0f} ms, tridiagonal sweep {best(lambda: run(sweep), reps)*1e3:.1f} ms")
