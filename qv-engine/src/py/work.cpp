// The work counter's failure, built only when the limit is passed.
#include "py/work.hpp"

namespace qv::py {

PyError work_limit_error() { return unsupported_error("work limit"); }

}  // namespace qv::py
