// The one entry point that plugs this module into the runtime core: the text forms, the
// subscripts and the methods of Pattern and Match values.
#pragma once

namespace qv::pyre {

// Fills the Pattern and Match entries of py::extension_paths(): repr, match_getitem and
// object_method. Call once at start-up, before any thread computes; calling it again changes
// nothing.
void pyre_install();

}  // namespace qv::pyre
