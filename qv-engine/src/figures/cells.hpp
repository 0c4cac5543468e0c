// The matrix cell map: a grid of square cells shaded by sign and by size relative to the largest
// entry, with values written in small grids and row and column labels; and the reader of a JSON
// answer value as a numeric matrix. Writes a figure body only (no frame, no axes).
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "json/json.hpp"

namespace qv::figures {

using Grid = std::vector<std::vector<double>>;

// An array of 1 to 40 rows, each an array of the same 1 to 40 finite numbers; none otherwise.
std::optional<Grid> figures_json_matrix(const json::JsonValue& value);

// The two-decimal form (0.12, 0.90), for fill opacities.
std::string figures_two_decimals(double x);

// The cells of the grid (each row drawn with its own length; a NaN or infinite entry is an empty
// outlined square) with their values in grids of at most 144 cells (a value wider than its cell
// left out), then the row and column labels, under the headline.
std::string figures_matrix_cells(std::span<const std::vector<double>> rows, std::span<const std::string> row_labels,
                                 std::span<const std::string> column_labels, std::string_view headline);

// The body of figures_matrix_cells with the number of values left out, in a grid small enough for
// values, because not even one digit of them fits its cell.
struct MatrixCells {
  std::string body;
  std::size_t left_out = 0;
};
MatrixCells figures_matrix_cells_counted(std::span<const std::vector<double>> rows,
                                         std::span<const std::string> row_labels,
                                         std::span<const std::string> column_labels, std::string_view headline);

}  // namespace qv::figures
