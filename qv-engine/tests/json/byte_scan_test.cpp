// find_sought_byte against a walk over the bytes one by one, for the sets the reader, the writer
// and the list readers seek: each stop byte and each byte of 0x80 or more at every place of a text
// of up to three words, from every start, with a high byte above the stop to stir up carries.
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "json/byte_scan.hpp"
#include "json/string_bytes.hpp"

namespace qv::json {
namespace byte_scan_test {
namespace {

struct SoughtSet {
  const char* name;
  std::uint64_t (*sought)(std::uint64_t);
  bool (*stops)(unsigned char);  // the same set, one byte at a time (bytes of 0x80 or more aside)
};

const SoughtSet kSets[] = {
    {"a string's stops", [](std::uint64_t w) { return detail::kStringStopBytes(w); },
     [](unsigned char c) { return c < 0x20 || c == '"' || c == '\\'; }},
    {"commas, semicolons and tab to carriage return",
     [](std::uint64_t w) {
       return bytes_equal(w, ',') | bytes_equal(w, ';') | (bytes_at_least(w, 0x09) & ~bytes_at_least(w, 0x0E));
     },
     [](unsigned char c) { return c == ',' || c == ';' || (c >= 0x09 && c <= 0x0D); }},
};

TEST(ByteScan, FindsWhatAByteByByteWalkFinds) {
  const unsigned char probes[] = {0x00, 0x01, 0x08, 0x09, 0x0D, 0x0E, 0x1F, 0x20, '"', '\\', ',', ';', 'a', 0x7F, 0x80, 0xC3, 0xFF};
  for (const SoughtSet& set : kSets) {
    SCOPED_TRACE(set.name);
    for (std::size_t size = 0; size <= 24; ++size) {
      for (std::size_t at = 0; at < size; ++at) {
        for (const unsigned char probe : probes) {
          std::string text(size, 'x');
          text[at] = static_cast<char>(probe);
          if (at + 1 < size) text[at + 1] = '\xE9';
          for (std::size_t from = 0; from <= size; ++from) {
            std::size_t expected = from;
            while (expected < size) {
              const auto c = static_cast<unsigned char>(text[expected]);
              if (c >= 0x80 || set.stops(c)) break;
              ++expected;
            }
            ASSERT_EQ(find_sought_byte(text, from, set.sought), expected)
                << "size " << size << ", byte " << int{probe} << " at " << at << ", from " << from;
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace byte_scan_test
}  // namespace qv::json
