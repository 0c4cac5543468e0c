// Whole-file reading and writing for the build's generators.
#pragma once

#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace qv::tools {

// False if the file cannot be opened, and text then keeps its old content; an empty file gives
// true and an empty text.
inline bool read_file(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

inline bool write_file(const std::string& path, std::string_view text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  // After a failed open this writes nothing, and the stream's failed state makes the result false.
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  return static_cast<bool>(out);
}

}  // namespace qv::tools
