// The example host's view of the library: the entry points (entry_points.hpp), its options and
// its jobs.
#pragma once

#include <string>

#include "entry_points.hpp"

namespace host {

// Options of one run: `--mtx K.mtx M.mtx` asks for a natural-frequency job on the user's own
// Matrix Market files.
struct Options {
    std::string library;
    std::string stiffness_file, mass_file;
};

// Seconds since an arbitrary start.
double now();

// The jobs, one file each. Each prints what it computed, with residuals and times, and returns
// false when a result fails its check.
bool run_dense_jobs(const Api& api);
bool run_sparse_solve_jobs(const Api& api);
bool run_dense_eigen_jobs(const Api& api);
bool run_complex_eigen_jobs(const Api& api);
bool run_eigen_jobs(const Api& api, const Options& options);

}  // namespace host
