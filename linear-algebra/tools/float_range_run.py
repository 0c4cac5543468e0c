#!/usr/bin/env python3
# A one-off measurement over the whole float range (not part of ctest): random requests to every
# capability with entries from about 1e-300 to 1e300, each SOLVED answer checked, counts per capability.
#
# Usage:
#   python3 linear-algebra/tools/float_range_run.py --solve build/bin/qv-solve [--count 100000] [--seed 1]
#       [--jobs 4] [--only KEY,KEY] [--show 3] [--json counts.json]
#
# Each request starts from a worked example's inputs (the capability data's solved forms and their
# variants), its float entries perturbed by up to 30%, then scaled in one of two ways:
# - uniform: the inputs of one homogeneous group (scale_property_cases.json beside the tests) multiplied
#   by 10^k, written by shifting each number's decimal exponent, so the typed inputs are exactly 10^k
#   times the unscaled ones (the exact capabilities read a typed 0.1 as 1/10, so a binary scaling would
#   not be one for them). The true answer is the unscaled request's answer times 10^(k * degree): a
#   SOLVED answer is wrong when, scaled back, it differs from the unscaled one by more than the
#   tolerance relative to that output's largest entry.
# - mixed: every float entry multiplied by its own 2^k. The answer is checked by reconstruction in exact
#   rational arithmetic where the outputs allow it (A x = b, A X = I, Q R = A, P A = L U, L L^T = A,
#   A v = lambda v, U P = A, A X A = A, the normal equations, orthonormal columns, unit length) and by
#   recomputing exact capabilities
#   (arithmetic, products, determinants, traces).
# Counted per capability: requests, SOLVED, refusals, checked SOLVED answers, wrong and null SOLVED values, engine
# defect messages and answers withheld by their checks; --show prints the first failing requests of each kind,
# one qv-solve line each.
import argparse
import json
import os
import random
import subprocess
import sys
import tempfile
from fractions import Fraction
from math import ldexp

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
DEFECT = "Internal error: this is a defect in the engine"
WITHHELD = "I computed a value but it did not pass the checks"
# Index vectors are typed as vectors but hold positions, never scaled or perturbed.
INDEX_INPUTS = {"indices", "indptr"}
# Capabilities whose answers come from an iteration stopped at a relative tolerance: scaled back, they
# agree with the unscaled answer to that tolerance rather than to rounding.
ITERATIVE = {"jacobi_iteration", "gauss_seidel", "conjugate_gradient", "power_iteration", "inverse_iteration",
             "newton_root", "secant_root", "bisection_root", "matrix_square_root", "polar_decomposition",
             "general_eigenvalues", "symmetric_eigenvalues", "symmetric_eigenvectors", "singular_values",
             "matrix_norms", "condition_number", "low_rank_approximation", "pseudoinverse"}
# Outputs defined only up to the sign of each vector (eigenvectors).
UP_TO_SIGN = {("power_iteration", "eigenvector"), ("inverse_iteration", "eigenvector"),
              ("symmetric_eigenvectors", "eigenvectors")}


# ---- reading and writing the input texts -----------------------------------------------------------

def parse_number(text):
    text = str(text).strip()
    if "/" in text:
        return float(Fraction(text))
    return float(text)


def parse_vector(text):
    if isinstance(text, (int, float)):
        return [float(text)]
    t = str(text).strip()
    if t.startswith("[") and t.endswith("]"):
        t = t[1:-1]
    parts = [p for p in t.replace(",", " ").split() if p]
    return [parse_number(p) for p in parts]


def parse_matrix(text):
    t = str(text).strip()
    if t.startswith("["):
        rows = json.loads(t.replace("/", "__"))  # fractions are not used in the seeds' float inputs
        return [[float(x) for x in row] for row in rows]
    return [parse_vector(row) for row in t.split(";") if row.strip()]


def number_text(x):
    # A decimal text already scaled stays as it is.
    return x if isinstance(x, str) else repr(float(x))


def shifted(x, k):
    """The decimal text of x with its exponent raised by k: exactly 10^k x."""
    if x == 0:
        return 0.0
    text = repr(float(x))
    mantissa, _, exponent = text.partition("e")
    return f"{mantissa}e{int(exponent or 0) + k}"


def write_matrix(m):
    return "[" + ", ".join("[" + ", ".join(number_text(x) for x in row) + "]" for row in m) + "]"


def write_vector(v):
    return ", ".join(number_text(x) for x in v)


def load_capabilities():
    caps = {}
    directory = os.path.join(ROOT, "data", "capabilities")
    for name in sorted(os.listdir(directory)):
        with open(os.path.join(directory, name)) as f:
            data = json.load(f)
        proc = data["procedure"]
        types = {i["symbol"]: i["type"] for i in proc["inputs"]}
        seeds = []
        for form in data["forms"]:
            if form.get("outcome") != "SOLVED" or form.get("key") != proc["key"]:
                continue
            for inputs in [form["inputs"]] + [c["inputs"] for c in form.get("checks", [])]:
                seed = read_seed(inputs, types)
                if seed is not None:
                    seeds.append(seed)
        caps[proc["key"]] = {"types": types, "seeds": seeds}
    return caps


def read_seed(inputs, types):
    seed = {}
    try:
        for symbol, text in inputs.items():
            kind = types.get(symbol)
            if symbol in INDEX_INPUTS or kind == "integer":
                seed[symbol] = ("raw", text)
            elif kind == "matrix":
                seed[symbol] = ("matrix", parse_matrix(text))
            elif kind == "vector":
                seed[symbol] = ("vector", parse_vector(text))
            elif kind == "number":
                seed[symbol] = ("number", parse_number(text))
            else:
                seed[symbol] = ("raw", text)
    except (ValueError, TypeError, ZeroDivisionError, json.JSONDecodeError):
        return None
    return seed


def inputs_json(seed):
    out = {}
    for symbol, (kind, value) in seed.items():
        if kind == "matrix":
            out[symbol] = write_matrix(value)
        elif kind == "vector":
            out[symbol] = write_vector(value)
        elif kind == "number":
            out[symbol] = value if isinstance(value, str) else float(value)
        else:
            out[symbol] = value
    return out


def request_line(key, seed):
    return json.dumps({"key": key, "inputs": inputs_json(seed), "target": None})


# ---- random requests ----------------------------------------------------------------------------

def is_symmetric(m):
    return len(m) == len(m[0]) and all(m[i][j] == m[j][i] for i in range(len(m)) for j in range(len(m)))


def perturb(seed, rng):
    if rng.random() < 0.2:
        return seed
    out = {}
    for symbol, (kind, value) in seed.items():
        f = lambda x: x * (1 + 0.3 * (2 * rng.random() - 1)) if x != 0 else x
        if kind == "matrix":
            m = [[f(x) for x in row] for row in value]
            if value and is_symmetric(value):
                n = len(m)
                for i in range(n):
                    for j in range(i):
                        m[i][j] = m[j][i]
            out[symbol] = (kind, m)
        elif kind == "vector":
            v = [f(x) for x in value]
            if symbol == "x" and value == sorted(value) and v != sorted(v):
                v = list(value)
            out[symbol] = (kind, v)
        elif kind == "number" and symbol not in ("at", "a", "b", "x0", "x1", "angle"):
            out[symbol] = (kind, f(value))
        else:
            out[symbol] = (kind, value)
    return out


def scale_seed(seed, symbols, scale_entry):
    out = {}
    for symbol, (kind, value) in seed.items():
        if symbol not in symbols or kind == "raw":
            out[symbol] = (kind, value)
        elif kind == "matrix":
            out[symbol] = (kind, [[scale_entry(x) for x in row] for row in value])
        elif kind == "vector":
            out[symbol] = (kind, [scale_entry(x) for x in value])
        else:
            out[symbol] = (kind, scale_entry(value))
    return out


# ---- outcomes -----------------------------------------------------------------------------------

def outputs_of(outcome):
    return {entry[0]: entry[1] for entry in outcome.get("values") or []}


def contains_null(value):
    if value is None:
        return True
    if isinstance(value, list):
        return any(contains_null(v) for v in value)
    if isinstance(value, dict):
        return any(contains_null(v) for v in value.values())
    return False


def flatten(value):
    if isinstance(value, list):
        out = []
        for v in value:
            out.extend(flatten(v))
        return out
    return [value]


def as_complex(x):
    if isinstance(x, bool):
        return None
    if isinstance(x, (int, float)):
        return complex(x)
    if isinstance(x, str):
        try:
            return complex(x.replace(" ", "").replace("i", "j"))
        except ValueError:
            return None
    if isinstance(x, dict) and "re" in x:
        return complex(x["re"], x.get("im", 0))
    return None


def degree_of(spec, position, seed):
    if isinstance(spec, (int, float)):
        return spec
    if spec == "n":
        return len(seed["A"][1])
    if spec == "n-1":
        return len(seed["A"][1]) - 1
    if spec == "index":
        return position
    if spec == "index+1":
        return position + 1
    return int(seed[spec][1])


def unscaled_matches(key, symbol, got, base, spec, k, seed, tolerance):
    g, b = flatten(got), flatten(base)
    if len(g) != len(b):
        return False
    if (key, symbol) in UP_TO_SIGN:
        return unscaled_matches_up_to_sign(got, base, tolerance)
    scale = 0.0
    pairs = []
    for position, (x, y) in enumerate(zip(g, b)):
        if isinstance(x, bool) or isinstance(y, bool) or x is None or y is None:
            if x != y:
                return False
            continue
        cx, cy = as_complex(x), as_complex(y)
        if cx is None or cy is None:
            if x != y:
                return False
            continue
        shift = int(degree_of(spec, position, seed) * k)
        cx = complex(float(Fraction(cx.real) / Fraction(10) ** shift), float(Fraction(cx.imag) / Fraction(10) ** shift))
        pairs.append((cx, cy))
        scale = max(scale, abs(cy))
    return all(abs(x - y) <= tolerance * scale for x, y in pairs)


def unscaled_matches_up_to_sign(got, base, tolerance):
    # Each vector (a row of a matrix output, or the one vector) may flip sign as a whole.
    if got and isinstance(got[0], list):
        pairs = zip(got, base)
    else:
        pairs = [(got, base)]
    for x, y in pairs:
        scale = max(abs(v) for v in y) if y else 0.0
        if not (all(abs(a - b) <= tolerance * scale for a, b in zip(x, y))
                or all(abs(a + b) <= tolerance * scale for a, b in zip(x, y))):
            return False
    return True


# ---- reconstruction checks in exact rational arithmetic --------------------------------------------

def fr(x):
    # A float input is read by the exact capabilities as its shortest decimal, as typed.
    return Fraction(repr(x)) if isinstance(x, float) else Fraction(x)


def fmat(m):
    return [[fr(x) for x in row] for row in m]


def matmul(a, b):
    return [[sum(a[i][t] * b[t][j] for t in range(len(b))) for j in range(len(b[0]))] for i in range(len(a))]


def transpose(a):
    return [list(r) for r in zip(*a)]


def max_abs(values):
    return max((abs(v) for v in values), default=Fraction(0))


def relative(residual, size, tolerance):
    # residual <= tolerance * size, with a zero size allowing only a zero residual.
    return residual <= tolerance * size


def column(v):
    return [[fr(x)] for x in v]


def flat_fr(m):
    return [x for row in m for x in row]


def exact_solution(A, b):
    # Gauss-Jordan elimination in Fractions; None for a singular A.
    n = len(A)
    M = [list(A[i]) + [b[i]] for i in range(n)]
    for c in range(n):
        p = next((r for r in range(c, n) if M[r][c] != 0), None)
        if p is None:
            return None
        M[c], M[p] = M[p], M[c]
        for r in range(n):
            if r != c and M[r][c] != 0:
                f = M[r][c] / M[c][c]
                M[r] = [M[r][j] - f * M[c][j] for j in range(n + 1)]
    return [M[i][n] / M[i][i] for i in range(n)]


def check_solution(A, b, x, tolerance=1e-8):
    # Backward error |A x - b| against |A| |x| + |b|, or forward error against the exact solution
    # relative to its largest entry: a correctly rounded solution of a badly scaled system may have a
    # component rounded to zero whose product with a huge entry still shows in the residual.
    A, b, x = fmat(A), [fr(v) for v in b], [fr(v) for v in x]
    r = [sum(A[i][j] * x[j] for j in range(len(x))) - b[i] for i in range(len(b))]
    size = max((sum(abs(A[i][j] * x[j]) for j in range(len(x))) + abs(b[i])) for i in range(len(b)))
    if relative(max_abs(r), size, Fraction(tolerance)):
        return True
    exact = exact_solution(A, b) if len(A) == len(A[0]) else None
    if exact is None:
        return False
    return relative(max_abs([x[i] - exact[i] for i in range(len(x))]), max_abs(exact), Fraction(tolerance))


def check_product(X, Y, Z, tolerance=1e-9):
    # X Y = Z against |X| |Y|.
    X, Y, Z = fmat(X), fmat(Y), fmat(Z)
    P = matmul(X, Y)
    AX = [[abs(v) for v in row] for row in X]
    AY = [[abs(v) for v in row] for row in Y]
    size = max_abs(flat_fr(matmul(AX, AY))) + max_abs(flat_fr(Z))
    return relative(max_abs([P[i][j] - Z[i][j] for i in range(len(Z)) for j in range(len(Z[0]))]), size,
                    Fraction(tolerance))


def check_orthonormal_columns(Q, tolerance=1e-9):
    Q = fmat(Q)
    G = matmul(transpose(Q), Q)
    n = len(G)
    return max_abs([G[i][j] - (1 if i == j else 0) for i in range(n) for j in range(n)]) <= Fraction(tolerance)


def identity(n):
    return [[1.0 if i == j else 0.0 for j in range(n)] for i in range(n)]


def exact_det(M):
    M = fmat(M)
    n = len(M)
    det = Fraction(1)
    for c in range(n):
        p = next((r for r in range(c, n) if M[r][c] != 0), None)
        if p is None:
            return Fraction(0)
        if p != c:
            M[c], M[p] = M[p], M[c]
            det = -det
        det *= M[c][c]
        for r in range(c + 1, n):
            f = M[r][c] / M[c][c]
            for j in range(c, n):
                M[r][j] -= f * M[c][j]
    return det


def close_exact(got, exact, tolerance=1e-12):
    # A float answer of an exact value: |got - exact| <= tolerance |exact|.
    return abs(fr(got) - exact) <= Fraction(tolerance) * abs(exact)


def reconstruct(key, seed, out):
    """True or False when the answer can be checked from its outputs; None when it cannot."""
    g = lambda s: seed[s][1]
    try:
        if key in ("solve_linear_system", "conjugate_gradient", "jacobi_iteration", "gauss_seidel",
                   "solve_2x2_system", "solve_3x3_system"):
            tol = 1e-6 if key in ITERATIVE else 1e-8
            return check_solution(g("A"), g("b"), out["solution"], tol)
        if key == "tridiagonal_solve":
            diag = g("diag")
            n = len(diag)
            A = [[0.0] * n for _ in range(n)]
            for i in range(n):
                A[i][i] = diag[i]
                if i > 0:
                    A[i][i - 1] = g("sub")[i - 1]
                if i + 1 < n:
                    A[i][i + 1] = g("sup")[i]
            return check_solution(A, g("d"), out["solution"])
        if key == "change_of_basis":
            # One basis vector per row: sum_i c_i row_i = v.
            return check_solution(transpose(g("basis")), g("v"), out["coordinates"])
        if key == "least_squares_solution":
            # The normal equations A^T (A x - b) = 0, normwise: against m n |A| (n |A| |x| + |b|), the
            # size a backward stable solution's gradient is rounded to.
            A, b, x = fmat(g("A")), [fr(v) for v in g("b")], [fr(v) for v in out["solution"]]
            m, n = len(b), len(x)
            r = [sum(A[i][j] * x[j] for j in range(n)) - b[i] for i in range(m)]
            g_r = [sum(A[i][j] * r[i] for i in range(m)) for j in range(n)]
            a_max = max_abs(flat_fr(A))
            size = m * n * a_max * (n * a_max * max_abs(x) + max_abs(b))
            return max_abs(g_r) <= Fraction(1e-8) * size
        if key == "pseudoinverse":
            # The first Penrose condition A X A = A, against |A| |X| |A|.
            A, X = g("A"), out["pseudoinverse"]
            AX = matmul(fmat(A), fmat(X))
            AXA = matmul(AX, fmat(A))
            absA = [[abs(v) for v in row] for row in fmat(A)]
            absX = [[abs(v) for v in row] for row in fmat(X)]
            size = max_abs(flat_fr(matmul(matmul(absA, absX), absA)))
            dev = max_abs([AXA[i][j] - fmat(A)[i][j] for i in range(len(A)) for j in range(len(A[0]))])
            return dev <= Fraction(1e-8) * size
        if key == "matrix_inverse":
            return check_product(g("A"), out["inverse"], identity(len(g("A"))), 1e-8)
        if key == "qr_decomposition":
            return check_product(out["Q"], out["R"], g("A")) and check_orthonormal_columns(out["Q"])
        if key == "lu_decomposition":
            return check_product(out["P"], g("A"), matmul(out["L"], out["U"])) or check_product(
                transpose(out["P"]), g("A"), matmul(out["L"], out["U"]))
        if key == "cholesky":
            L = out["L"]
            return check_product(L, transpose(L), g("A"))
        if key == "polar_decomposition":
            return check_product(out["U"], out["P"], g("A"), 1e-8) and check_orthonormal_columns(out["U"], 1e-8)
        if key in ("power_iteration", "inverse_iteration"):
            lam, v = fr(out["eigenvalue"]), [fr(x) for x in out["eigenvector"]]
            A = fmat(g("A"))
            r = [sum(A[i][j] * v[j] for j in range(len(v))) - lam * v[i] for i in range(len(v))]
            size = max_abs(flat_fr(A)) * max_abs(v)
            return relative(max_abs(r), size, Fraction(1e-6))
        if key == "symmetric_eigenvectors":
            # One eigenvector per row: A V^T = V^T D.
            V = transpose(out["eigenvectors"])
            lam = out["eigenvalues"]
            D = [[lam[i] if i == j else 0.0 for j in range(len(lam))] for i in range(len(lam))]
            return check_product(g("A"), V, matmul(V, D), 1e-8) and check_orthonormal_columns(V, 1e-8)
        if key == "unit_vector":
            u = [fr(x) for x in out["unit"]]
            return abs(sum(x * x for x in u) - 1) <= Fraction(1e-12)
        if key == "gram_schmidt":
            Q = out["orthonormal"]
            return check_orthonormal_columns(transpose(Q), 1e-9) or check_orthonormal_columns(Q, 1e-9)
        if key in ("matrix_addition", "matrix_subtraction"):
            sign = 1 if key == "matrix_addition" else -1
            A, B = fmat(g("A")), fmat(g("B"))
            got = out["sum" if sign == 1 else "difference"]
            return all(close_exact(got[i][j], A[i][j] + sign * B[i][j], 1e-15) or
                       abs(fr(got[i][j]) - (A[i][j] + sign * B[i][j])) <= Fraction(1e-15) * (
                           abs(A[i][j]) + abs(B[i][j])) for i in range(len(A)) for j in range(len(A[0])))
        if key == "matrix_multiplication":
            return check_product(g("A"), g("B"), out["product"], 1e-14)
        if key == "matrix_trace":
            exact = sum(fr(g("A")[i][i]) for i in range(len(g("A"))))
            size = sum(abs(fr(g("A")[i][i])) for i in range(len(g("A"))))
            return abs(fr(out["trace"]) - exact) <= Fraction(1e-15) * size
        if key == "matrix_transpose":
            return out["transpose"] == [[float(x) for x in row] for row in transpose(g("A"))]
        if key in ("determinant", "determinant_2x2", "determinant_3x3"):
            exact = exact_det(g("A"))
            return close_exact(out["det"], exact) if exact != 0 else out["det"] == 0
        if key == "dot_product":
            u, v = [fr(x) for x in g("u")], [fr(x) for x in g("v")]
            exact = sum(a * b for a, b in zip(u, v))
            size = sum(abs(a * b) for a, b in zip(u, v))
            return abs(fr(out["dot"]) - exact) <= Fraction(1e-14) * size
        if key == "matrix_vector_product":
            return check_product(g("A"), [[x] for x in g("x")], [[y] for y in out["image"]], 1e-14)
    except (TypeError, KeyError, IndexError, ValueError, ZeroDivisionError, OverflowError):
        return False
    return None


# ---- the run ------------------------------------------------------------------------------------

def run_solver(solve, lines, jobs):
    chunks = [lines[i::jobs] for i in range(jobs)]
    procs = []
    with tempfile.TemporaryDirectory() as tmp:
        for n, chunk in enumerate(chunks):
            path = os.path.join(tmp, f"in{n}")
            with open(path, "w") as f:
                f.write("\n".join(chunk) + "\n")
            procs.append((subprocess.Popen([solve], stdin=open(path), stdout=subprocess.PIPE, text=True), chunk))
        answers = {}
        for proc, chunk in procs:
            out, _ = proc.communicate()
            for line, answer in zip(chunk, out.splitlines()):
                answers[line] = json.loads(answer)
    return answers


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--solve", default="build/bin/qv-solve")
    parser.add_argument("--count", type=int, default=100000)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--jobs", type=int, default=4)
    parser.add_argument("--only", default="")
    parser.add_argument("--show", type=int, default=3)
    parser.add_argument("--json", default="")
    args = parser.parse_args()

    rng = random.Random(args.seed)
    caps = load_capabilities()
    with open(os.path.join(ROOT, "tests", "lib", "scale_property_cases.json")) as f:
        table = {case["key"]: case for case in json.load(f)["cases"]}
    keys = sorted(k for k in caps if caps[k]["seeds"])
    if args.only:
        keys = [k for k in keys if k in args.only.split(",")]

    plans = []
    for _ in range(args.count):
        key = rng.choice(keys)
        base = perturb(rng.choice(caps[key]["seeds"]), rng)
        groups = table.get(key, {}).get("scalings", [])
        float_inputs = [s for s, (kind, _) in base.items() if kind != "raw"]
        if groups and rng.random() < 0.7:
            group = rng.choice(groups)
            half = any(isinstance(d, float) and d != int(d) for d in group["degrees"].values())
            k = rng.randint(-300, 300)
            if half:
                k -= k % 2
            scaled = scale_seed(base, set(group["inputs"]), lambda x: shifted(x, k))
            plans.append((key, base, scaled, group, k))
        else:
            scaled = scale_seed(base, set(float_inputs), lambda x: ldexp(x, rng.randint(-995, 995)))
            plans.append((key, base, scaled, None, 0))

    lines = sorted({request_line(key, s) for key, b, s, _, _ in plans} |
                   {request_line(key, b) for key, b, _, g, _ in plans if g is not None})
    answers = run_solver(args.solve, lines, args.jobs)

    counts = {}
    shown = {}
    for key, base, scaled, group, k in plans:
        c = counts.setdefault(key, {"requests": 0, "solved": 0, "refused": 0, "wrong": 0, "null": 0,
                                    "defect": 0, "withheld": 0, "checked": 0})
        c["requests"] += 1
        line = request_line(key, scaled)
        outcome = answers[line]
        failure = None
        if outcome.get("message", "").startswith(DEFECT):
            failure = "defect"
        elif outcome.get("message", "").startswith(WITHHELD):
            failure = "withheld"
        elif outcome.get("outcome") != "SOLVED":
            c["refused"] += 1
        else:
            c["solved"] += 1
            out = outputs_of(outcome)
            if contains_null(list(out.values())) or outcome.get("values") is None:
                failure = "null"
            else:
                verdicts = []
                rebuilt = reconstruct(key, scaled, out)
                if rebuilt is not None:
                    verdicts.append(rebuilt)
                if group is not None:
                    base_outcome = answers[request_line(key, base)]
                    if base_outcome.get("outcome") == "SOLVED":
                        base_out = outputs_of(base_outcome)
                        tolerance = 1e-6 if key in ITERATIVE else 1e-9
                        for symbol, spec in group["degrees"].items():
                            if symbol in out and symbol in base_out:
                                verdicts.append(unscaled_matches(key, symbol, out[symbol], base_out[symbol], spec,
                                                                 k, base, tolerance))
                if verdicts:
                    c["checked"] += 1
                if not all(verdicts):
                    failure = "wrong"
        if failure:
            c[failure] += 1
            seen = shown.setdefault((key, failure), [])
            if len(seen) < args.show:
                seen.append(line)

    fields = ("requests", "solved", "refused", "checked", "wrong", "null", "defect", "withheld")
    counts["total"] = {f: sum(c[f] for c in counts.values()) for f in fields}
    print(f"{'capability':30}" + "".join(f" {f:>8}" for f in fields))
    for key in sorted(counts, key=lambda k: (k == "total", k)):
        print(f"{key:30}" + "".join(f" {counts[key][f]:8}" for f in fields))
    for (key, failure), seen in sorted(shown.items()):
        for line in seen:
            print(f"{failure} {key}: {line}")
    if args.json:
        with open(args.json, "w") as f:
            json.dump(counts, f, indent=1, sort_keys=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
