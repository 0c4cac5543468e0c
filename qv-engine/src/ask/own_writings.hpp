// A capability's own writings of its result on its inputs ("A^-1", "A + B", "exp(A)", "det(λI - A)"):
// a question that writes one writes the result it asks for, not something done to the input.
#pragma once

#include <vector>

#include "ask/tokens.hpp"
#include "pack/pack.hpp"

namespace qv::ask {

// The writings as the question's tokeniser reads them: the formula of each output's meaning that
// holds the symbol of a list input ("the matrix A^-1" gives "A^-1"), and the writings of a result
// that the meanings do not spell out.
std::vector<Tokens> own_writings(const pack::Procedure& procedure);

}  // namespace qv::ask
