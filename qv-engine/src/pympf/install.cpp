// The Mpf paths of the runtime's operators, conversions, comparisons and truth values.
#include "pympf/install.hpp"

#include "pympf/mpf.hpp"

namespace qv::pympf {
namespace {

// NaN and the infinities are true; a finite value when it is not zero.
bool mpf_truthy(const py::Value& v) { return !mpfr_zero_p(mpf_value(v).get()); }

void install() {
  py::ExtensionPaths& paths = py::extension_paths();
  paths.mpf_binary_op = mpf_binary_op;
  paths.mpf_to_f64 = mpf_to_f64;
  paths.mpf_cmp = mpf_cmp;
  paths.truthy[static_cast<std::size_t>(py::ValueKind::Mpf) - static_cast<std::size_t>(py::ValueKind::Expr)] =
      mpf_truthy;
}

}  // namespace

void pympf_install() {
  static const bool installed = (install(), true);
  (void)installed;
}

}  // namespace qv::pympf
