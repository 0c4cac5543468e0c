// Installs the Mpf paths into the runtime's extension entries (idempotent).
#pragma once

namespace qv::pympf {

void pympf_install();

}  // namespace qv::pympf
