// The compiled-in document text of the linear-algebra model, generated at build time from the
// capability data files. Its own header, so that the installed-model table and the document reader
// both stand on it without standing on each other.
#pragma once

#include <string_view>

namespace qv::data {

std::string_view data_model_document_text();

}  // namespace qv::data
