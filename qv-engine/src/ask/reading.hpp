// One candidate reading of a question for one capability, and the readers that make one: the value
// reader with its checks for procedures, the asked output of a question, and the relation readings.
// A reading is complete when it has no needs, no unplaced values and no doubts.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "ask/index.hpp"
#include "ask/role_table.hpp"
#include "ask/scoring.hpp"
#include "ask/tokens.hpp"
#include "engine/outcome.hpp"
#include "pack/pack.hpp"

namespace qv::ask {

struct Reading {
  std::string key;
  std::vector<engine::NamedInput> inputs;  // in the capability's input order
  std::vector<std::string> needs;
  std::vector<std::string> doubts;
  std::optional<std::string> target;
  std::size_t unplaced = 0;
  float score = 0.0f;
  float target_bonus = 0.0f;
  // False when a read value breaks a condition its input states, or a stated list has the shape of
  // no open list input: the capability's readers would refuse what the question gives it.
  bool inputs_fit = true;
  // The words the question says by writing the result with its input ("A^-1" says "the matrix
  // A^-1"): the content words of the primary output's meaning, when it writes one.
  std::vector<std::string> said = {};

  bool complete() const { return needs.empty() && unplaced == 0 && doubts.empty(); }
};

// The values of one procedure read out of the whole question, with the checks on what the question
// asks for (target, target bonus and doubts), from the question's role pass (question_roles of the
// same tokens). Never fails: every problem is a need, an unplaced value or a doubt.
Reading read_values(const QuestionIndex& index, const pack::Pack& pack, const pack::Procedure& procedure,
                    std::span<const Token> tokens, const QuestionRoles& roles);

// Whether every read list keeps what its input states: a vector's declared lengths, the shape a
// matrix input's meaning gives ("a 2 x 2 matrix", "(up to 10 x 10)", "square", "symmetric").
bool inputs_keep_stated_conditions(const pack::Procedure& procedure, std::span<const engine::NamedInput> inputs);

// Whether the values read say `word` of this capability's name where another capability with the
// same inputs lacks it: the word is a condition this capability states on a matrix input
// ("symmetric"), the other states no condition this one does not, and the values keep them all.
// "the eigenvalues of" a symmetric 3 x 3 matrix then asks for those of a symmetric matrix.
bool values_say_condition(const pack::Procedure& procedure, const pack::Procedure& other, std::string_view word,
                          std::span<const engine::NamedInput> inputs);

// Whether the head word of the asked phrase names no output of the procedure and is a common word
// (below the significance threshold), so that only the words of a meaning or of the name can have
// chosen the output ("the vector between ..." for "true when no vector is a combination of the
// others").
bool asked_output_by_common_word(const QuestionIndex& index, const pack::Procedure& procedure,
                                 std::span<const Token> tokens);

// The output symbol the question's own words ask for, or none when they do not single one out.
// The general reader (reader) also takes the primary output among those they name equally well,
// and reads an output's symbol by its pieces ("positive_definite").
std::optional<std::string> choose_asked_output(const pack::Procedure& procedure, std::span<const Token> tokens,
                                               bool reader = false);
// The one output whose meaning says the unit the question asks in ("in degrees", "in radians").
std::optional<std::string> output_named_by_unit(const pack::Procedure& procedure, std::span<const Token> tokens);

// The readings of the relation (formula) capabilities among the first 40 candidates, and the notes
// about the question as a whole.
std::pair<std::vector<Reading>, std::vector<std::string>> read_relation_readings(
    const QuestionIndex& index, const pack::Pack& pack, std::span<const Token> tokens,
    std::span<const ScoredCapability> candidates);

// The checks that follow the value reader on the same reading: its target, target bonus and the
// doubts about what the question asks for.
void reading_checks(const QuestionIndex& index, const pack::Pack& pack, const pack::Procedure& procedure,
                    std::span<const Token> tokens, Reading& reading);

// ln(N / 15 + 1) in 32-bit floats: the idf of a word found in 15 of the N capabilities.
float significance_threshold(const QuestionIndex& index);

// The stems of the head words of a reading's target meaning, or none.
std::optional<std::vector<std::string>> target_meaning_words(const pack::Pack& pack, const Reading& reading);

}  // namespace qv::ask
