// Matrix Market files of real symmetric sparse matrices, read into and written from the
// host's storage (upper triangle, one-based CSR, ascending columns).
//
// Reading accepts `%%MatrixMarket matrix coordinate real|integer symmetric|general`:
// - symmetric: each entry stands for itself and its mirror image, so it may be given in
//   either triangle; an off-diagonal position given in both triangles is ambiguous (a full
//   matrix under a symmetric header) and is rejected;
// - general: the matrix must be symmetric (the values at (i, j) and (j, i), a missing one
//   counting as 0, agree to 1e-12 relative to the larger); its upper triangle is kept;
// - entries at the same position are summed, as an assembly writes them;
// - every diagonal entry is stored, as 0 where the file has none, as the sparse solver
//   expects of a symmetric matrix.
// Anything else (another header, a non-square size, an index out of range, a value that is
// not a finite number, more or fewer entries than announced, counts beyond 32 bits) is
// rejected with a MatrixMarketError that names the source and the line.
//
// Writing produces `%%MatrixMarket matrix coordinate real symmetric` with the entries of the
// lower triangle (the format's convention), each value in the shortest form that reads back
// exactly.
#pragma once

#include <iosfwd>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "csr_matrix.hpp"
#include "symmetric_pencil.hpp"

namespace nsolverb::models {

class MatrixMarketError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The upper triangle of the file's symmetric matrix, ascending columns with the diagonal first
// in every row. `name` stands for the source in error messages.
CsrMatrix read_matrix_market(std::istream& in, const std::string& name);
CsrMatrix read_matrix_market(const std::string& path);

// K and M of one order on one pattern, the union of theirs: each matrix's values are placed
// on it, with 0 where the matrix has no entry. Throws MatrixMarketError when the orders differ.
SymmetricPencil common_pattern(const CsrMatrix& K, const CsrMatrix& M);

// read_matrix_market of both files, then common_pattern.
SymmetricPencil read_matrix_market_pencil(const std::string& stiffness_path,
                                          const std::string& mass_path);

// Writes the symmetric matrix of order n whose upper triangle is (ia, ja, values), one-based
// CSR; `comment` (may be empty, may hold several lines) goes into comment lines after the
// header. Throws std::invalid_argument when the arrays do not describe such a triangle
// (nothing is read outside them), MatrixMarketError when the file cannot be written.
void write_matrix_market(std::ostream& out, int n, std::span<const int> ia, std::span<const int> ja,
                         std::span<const double> values, const std::string& comment = {});
void write_matrix_market(const std::string& path, int n, std::span<const int> ia,
                         std::span<const int> ja, std::span<const double> values,
                         const std::string& comment = {});

}  // namespace nsolverb::models
