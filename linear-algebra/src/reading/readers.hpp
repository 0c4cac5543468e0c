// The input readers of the capability procedures: matrix, vector and symmetric-matrix readers that
// refuse a broken input with a Value error naming it, the conversions into exact Fractions and back
// to Floats, shape and identity, the per-thread size limit MAX_DIM and the value-lookup sort key.
#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "py/error.hpp"
#include "py/iter.hpp"
#include "py/value.hpp"

namespace qv::la {

// The rules' texts; a refusal is the input's name followed by one of these (and a limit, where the
// rule has one). The wording is shown to the user, so it is fixed here once.
inline constexpr std::string_view kNotMatrix = " must be a matrix (a list of rows)";
inline constexpr std::string_view kNotRectangular = " must be rectangular (rows of equal length)";
inline constexpr std::string_view kNotFinite = " must contain finite real numbers";
inline constexpr std::string_view kNotSquare = " must be square";
inline constexpr std::string_view kNotSymmetric = " must be symmetric";
inline constexpr std::string_view kNotVector = " must be a list of numbers";

// The float() of every item of an iterable of numbers, in order, an infinity or NaN as it is; the
// Type error of float() for an item that is no number. The one conversion of a list of values to
// doubles: a procedure that takes finite entries only reads them with la_finite_doubles_of.
py::PyResultOf<std::vector<double>> la_doubles_of(const py::Value& values);

// The entries of a List of finite numbers as la_doubles_of converts them; nothing for any other
// Value, or where an entry is no number or not finite.
std::optional<std::vector<double>> la_finite_doubles_of(const py::Value& values);

// The name under which the exact conversions of whole matrices and vectors report a bad entry.
inline constexpr std::string_view kExactEntryName = "input";

// The size limit most matrix capabilities pass to la_read_matrix: the Int 10. One per thread, made
// on the thread's first read and released when the thread ends; every read is a copy.
py::PyResult la_get_max_dim();

// Every argument is borrowed; results are new Lists (entries are shared, never converted), and the
// caller's value is left as it was, also on failure. `name` is the input's symbol as a Str; it and
// any limit in a message are written as an f-string field writes them.

// A List of new row Lists. `square` is tested for truth; `rows` and `cols` are None or a number
// compared by value (3.0 matches 3); `max_dim` None or 0 means no size limit. The tests run in a
// fixed order (matrix shape, rectangular, finite entries, square, rows, columns, size) and the
// first that fails decides the message.
py::PyResult la_read_matrix(const py::Value& value, const py::Value& name, const py::Value& square,
                            const py::Value& rows, const py::Value& cols, const py::Value& max_dim);

// la_read_matrix's tests, in its order and with its messages and steps, on the matrix in place: a
// view of each row's own elements, valid while the value lives unchanged, for a caller that only
// reads them.
py::PyResultOf<std::vector<std::span<const py::Value>>> la_matrix_rows(const py::Value& value, const py::Value& name,
                                                                       const py::Value& square, const py::Value& rows,
                                                                       const py::Value& cols,
                                                                       const py::Value& max_dim);

// A new List of the entries. `length` and `max_length` are None or a number; `min_length` is always
// compared, so None there fails inside <.
py::PyResult la_read_vector(const py::Value& value, const py::Value& name, const py::Value& length,
                            const py::Value& min_length, const py::Value& max_length);

// la_read_vector's tests, in its order and with its messages and steps, on the entries in place: a
// view of the value's own elements, valid while the value lives unchanged, for a caller that only
// reads them.
py::PyResultOf<std::span<const py::Value>> la_vector_entries(const py::Value& value, const py::Value& name,
                                                             const py::Value& length, const py::Value& min_length,
                                                             const py::Value& max_length);

// The value itself when it is a finite Int, BigInt or Float. Bool is refused although it is an
// integer elsewhere; a BigInt beyond the float range fails with the float conversion's Overflow.
py::PyResult la_check_finite(const py::Value& value, const py::Value& name);

// The exact Fraction of a finite real number. A Float is taken at the value of its shortest repr
// text, not of its binary expansion: 0.1 is 1/10, which is what the user typed.
py::PyResult la_make_exact(const py::Value& value, const py::Value& name);

// Every entry made exact under the name "input"; rows and entries may be Lists or Tuples, and
// nothing but the entries is checked.
py::PyResult la_make_exact_matrix(const py::Value& matrix);
py::PyResult la_make_exact_vector(const py::Value& vector);

// A square matrix of at most MAX_DIM rows that equals its transpose exactly (the Int 2 matches the
// Float 2.0, two neighbouring floats do not); the entries come back unconverted.
py::PyResult la_read_symmetric_matrix(const py::Value& value, const py::Value& name);

// A Float, or a List nested as deep as x (Tuples become Lists) of Floats, through float().
py::PyResult la_convert_to_float(const py::Value& x);

// (rows, entries of the first row) when the value is non-empty and its first element a List or a
// Tuple, else (length,).
py::PyResult la_get_shape(const py::Value& matrix);

// n new rows of n Floats, 1.0 on the diagonal; n read as range() reads it, n <= 0 giving [].
py::PyResult la_make_identity(const py::Value& n);

// The sort key that orders indices by value: a Function that, called with k (None when omitted),
// returns element k of the sequence the cell holds when it is called. The cell is shared, so the
// procedure may assign its variable after making the key; an unassigned cell fails with "NameError".
py::Value la_make_value_key(const py::Cell& values);

}  // namespace qv::la
