// x & 1 and x >> 1, the lowest-bit test and the halving step of binary powering, on the
// two's-complement bits of integers of any size.
#include <string_view>

#include "py/convert.hpp"
#include "py/records.hpp"
#include "pyfmt/floordiv.hpp"

namespace qv::pyfmt {

using py::ValueKind;

PyResult py_bitand_one(const Value& x) {
  switch (x.kind()) {
    case ValueKind::Bool:
    case ValueKind::Int: return Value::int64(py::small_int_of(x) & 1);
    case ValueKind::BigInt: return Value::int64(mpz_tstbit(py::bigint_value(x), 0));  // two's complement
    default: return std::unexpected(py::unsupported_operand("&"));
  }
}

PyResult py_rshift_one(const Value& x) {
  switch (x.kind()) {
    case ValueKind::Bool:
    case ValueKind::Int: return Value::int64(py::small_int_of(x) >> 1);  // arithmetic: -1 >> 1 is -1
    case ValueKind::BigInt: {
      py::Mpz half;
      mpz_fdiv_q_2exp(half.get(), py::bigint_value(x), 1);
      return py::int_normalise(std::move(half));
    }
    default: return std::unexpected(py::unsupported_operand(">>"));
  }
}

}  // namespace qv::pyfmt
