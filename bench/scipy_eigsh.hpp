// SciPy's eigsh on the benchmarks' own pencils, for side-by-side figures.
//
// The matrices (upper CSR, one-based, K's pattern for both) are written as raw files to a
// private temporary folder and bench/scipy_eigsh.py runs on them with /usr/bin/python3
// (Debian's python3-scipy, the same OpenBLAS), in a shell of its own whose address space is
// capped (SuperLU's fill grows fast on 3D pencils): a run that hits the cap, or fails in any
// other way, comes back with `ran` false.
#pragma once

#include <stdlib.h>  // mkdtemp

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace nsolverb::bench {

struct SciPyPencil {
    int n = 0;
    const std::vector<int>& ia;
    const std::vector<int>& ja;
    const std::vector<double>& K;
    const std::vector<double>& M;  // the mass, or the geometric stiffness with `buckling`
};

struct SciPyOptions {
    int memory_gb = 12;       // the cap of SciPy's address space
    bool one_thread = false;  // OPENBLAS_NUM_THREADS=1 for SciPy whatever the caller's
    bool splu = false;        // also time one SuperLU factorization of K - sigma M alone
    bool buckling = false;    // eigsh's buckling mode (K, M = the geometric stiffness)
};

struct SciPyRun {
    bool ran = false;
    double eigsh = 0;       // seconds
    double splu = -1;       // seconds, -1 when not asked for
    double peak_mb = 0;     // SciPy's peak resident memory
    std::vector<double> d;  // the eigenvalues, ascending
};

namespace scipy_detail {

template <class T>
void write_raw(const std::filesystem::path& file, const T* data, std::size_t count) {
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(count * sizeof(T)));
}

}  // namespace scipy_detail

// A double as text that reads back to the same value.
inline std::string exact_string(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

inline SciPyRun run_scipy_eigsh(const SciPyPencil& p, int nev, int ncv, double sigma,
                                const SciPyOptions& o) {
    using scipy_detail::write_raw;
    SciPyRun r;
    std::string templ = (std::filesystem::temp_directory_path() / "nsolverb-eigsh-XXXXXX").string();
    if (mkdtemp(templ.data()) == nullptr) return r;
    const std::filesystem::path dir(templ);
    write_raw(dir / "n.i32", &p.n, 1);
    write_raw(dir / "ia.i32", p.ia.data(), p.ia.size());
    write_raw(dir / "ja.i32", p.ja.data(), p.ja.size());
    write_raw(dir / "K.f64", p.K.data(), p.K.size());
    write_raw(dir / "M.f64", p.M.data(), p.M.size());
    const auto script = std::filesystem::path(__FILE__).parent_path() / "scipy_eigsh.py";
    std::ostringstream cmd;
    cmd << "ulimit -v " << std::int64_t{o.memory_gb} * 1024 * 1024 << " && "
        << (o.one_thread ? "OPENBLAS_NUM_THREADS=1 OMP_NUM_THREADS=1 " : "")
        << "/usr/bin/time -f 'peak_kb %M' -o " << (dir / "rss.txt") << " /usr/bin/python3 "
        << script << ' ' << dir << ' ' << nev << ' ' << ncv << ' ' << exact_string(sigma)
        << (o.splu ? "" : " --no-splu") << (o.buckling ? " --buckling" : "") << " > "
        << (dir / "out.txt") << " 2>/dev/null";
    if (std::system(cmd.str().c_str()) == 0) {
        std::ifstream in(dir / "out.txt");
        in >> r.eigsh >> r.splu;
        for (double v; in >> v;) r.d.push_back(v);
        std::sort(r.d.begin(), r.d.end());
        r.ran = static_cast<int>(r.d.size()) == nev;
        std::ifstream rss(dir / "rss.txt");
        std::string key;
        double kb = 0;
        if (rss >> key >> kb) r.peak_mb = kb / 1024.0;
    }
    std::filesystem::remove_all(dir);
    return r;
}

// The largest relative difference between two sets of eigenvalues, matched in ascending order;
// NaN when their counts differ.
inline double max_relative_difference(std::vector<double> a, std::vector<double> b) {
    if (a.size() != b.size() || a.empty()) return NAN;
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    double m = 0;
    for (std::size_t k = 0; k < a.size(); ++k)
        m = std::max(m, std::abs(a[k] - b[k]) / std::abs(b[k]));
    return m;
}

}  // namespace nsolverb::bench
