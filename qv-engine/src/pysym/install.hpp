// Installs the Expr and Poly paths into the runtime's extension entries (idempotent).
#pragma once

namespace qv::pysym {

void pysym_install();

}  // namespace qv::pysym
