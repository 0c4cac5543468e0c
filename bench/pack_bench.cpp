// pack_load on a generated pack of the installed pack's shape and size (about 300 KB on one line:
// 89 native procedures with their inputs, outputs, templates and questions, and 249 question forms).
#include <cstdint>
#include <expected>
#include <string>

#include <benchmark/benchmark.h>

#include "json/json.hpp"
#include "pack/pack.hpp"

namespace {

// Appends one procedure object and no separator, so the caller must write the commas between
// objects. The number i goes into the key, name, topic and several texts, which keeps the 89
// procedures distinct: i = 5 gives the key "capability_5".
void append_procedure(std::string& out, int i) {
  const std::string n = std::to_string(i);
  out += R"({"assumptions": ["the entries are real numbers", "the matrix )" + n + R"( is not empty"], )";
  out += R"("conditions": [], "equations": [], "inputs": [)";
  // The three inputs differ in their optional fields: the matrix has length bounds, the vector has
  // none and the integer has a numeric range.
  out += R"({"choices": [], "kind": "number", "max_length": 10, "meaning": "a square matrix of real numbers )" + n +
         R"(", "min_length": 1, "required": true, "symbol": "A", "type": "matrix"}, )";
  out += R"({"choices": [], "kind": "number", "meaning": "a vector of real numbers", "required": true, )"
         R"("symbol": "b", "type": "vector"}, )";
  out += R"({"choices": [], "kind": "number", "max": 50, "meaning": "a power", "min": 0.5, "required": true, )"
         R"("symbol": "k", "type": "integer"}], )";
  out += R"("keywords": [], "key": "capability_)" + n + R"(", "method": "exact elimination over the rationals, )"
         R"(then a check of the result against the inputs", "name": "Capability number )" + n + R"(", "native": true, )";
  out += R"("outputs": [{"expr": null, "kind": "number", "meaning": "the computed matrix", "symbol": "X"}, )"
         R"({"expr": null, "kind": "text", "meaning": "a description of the result", "symbol": "note"}], )";
  out += R"("primary": "X", "questions": ["what is capability )" + n + R"( of [[1, 2], [3, 4]]?", )"
         R"("compute capability )" + n + R"( for [[2, 0], [0, 2]] and b = [1, 1]"], )";
  // The text itself contains )" after k=2, which would end a plain raw string early, hence the ~
  // delimiter.
  out += R"("structured_example": "solve('capability_)" + n + R"~(', A='[[1, 2], [3, 4]]', b='[1, 1]', k=2)", )~";
  out += R"("templates": ["capability )" + n + R"( of {A}", "find capability )" + n + R"( of {A} with {b}"], )";
  out += R"("topic": "matrices / generated topic )" + n + R"("})";
}

// The modulus must equal the number of procedures in generated_pack, so that each key written here
// names one of them: form 100 refers to capability_11.
void append_form(std::string& out, int i) {
  const std::string n = std::to_string(i % 89);
  // Every fourth form (i = 3, 7, ..., 247, so 62 of the 249) is a refusal that holds only an
  // outcome and a question, without key, inputs or checks.
  if (i % 4 == 3) {
    out += R"({"outcome": "INVALID_INPUT", "q": "what is capability )" + n + R"( of the word banana?"})";
    return;
  }
  out += R"({"checks": [)";
  // The last matrix entry runs from 4 to 11, and the inputs and the question must show the same
  // value: c = 2 writes 6 in both.
  for (int c = 0; c < 8; ++c) {
    if (c > 0) out += ", ";
    out += R"({"inputs": {"A": "[[1, 2], [3, )" + std::to_string(c + 4) + R"(]]", "k": 2}, )"
           R"("q": "please compute capability )" + n + R"( of [[1, 2], [3, )" + std::to_string(c + 4) + R"(]]"})";
  }
  out += R"(], "inputs": {"A": "[[1, 2], [3, 4]]", "k": 2}, "key": "capability_)" + n +
         R"(", "outcome": "SOLVED", "q": "what is capability )" + n + R"( of [[1, 2], [3, 4]]?"})";
}

// Uses no random source, so each call returns the same text and both benchmarks below read
// identical bytes.
std::string generated_pack() {
  std::string out = R"({"distribution": "generated", "forms": [)";
  for (int i = 0; i < 249; ++i) {
    if (i > 0) out += ", ";
    append_form(out, i);
  }
  out += R"(], "kinds": {"number": {"difference": false, "dim": ["0", "0", "0", "0", "0", "0", "0", "0"], )"
         R"("unit": "1"}}, "labels": {}, "model": "generated", "procedures": [)";
  for (int i = 0; i < 89; ++i) {
    if (i > 0) out += ", ";
    append_procedure(out, i);
  }
  out += R"(], "relations": [], "skipped": [], "terms": {"context": [], "implied": [], "kind_tags": {}, )"
         R"("refine": [], "role_default_tags": [], "sign": [], "unsupported": []}, "version": "1.0.0"})";
  return out;
}

void BM_PackLoad(benchmark::State& state) {
  const std::string text = generated_pack();
  for (auto _ : state) {
    // Declared inside the loop, so destroying the loaded pack counts towards the time of each
    // iteration.
    std::expected<qv::pack::Pack, std::string> pack = qv::pack::pack_load(text);
    if (!pack) {
      // SkipWithError only marks the run as failed; the loop has to be left explicitly.
      state.SkipWithError(pack.error().c_str());
      break;
    }
    benchmark::DoNotOptimize(pack);
  }
  // The library divides this total by the elapsed time to report a throughput.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
  state.counters["document_bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_PackLoad)->Unit(benchmark::kMillisecond);

// The JSON parse alone, to tell the reader's own share of pack_load from the parser's.
void BM_PackDocumentParse(benchmark::State& state) {
  const std::string text = generated_pack();
  for (auto _ : state) {
    std::expected<qv::json::JsonValue, qv::json::JsonError> document = qv::json::json_parse(text);
    benchmark::DoNotOptimize(document);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_PackDocumentParse)->Unit(benchmark::kMillisecond);

}  // namespace
