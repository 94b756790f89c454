#include "solver_handle.hpp"

#include <cmath>
#include <complex>
#include <cstring>
#include <functional>
#include <optional>
#include <type_traits>
#include <vector>

#include "cholesky_first_solver.hpp"
#include "error_table.hpp"
#include "factor_memory.hpp"
#include "matrix_check.hpp"
#include "memory/headroom.hpp"
#include "mumps_instance.hpp"
#include "node_compression.hpp"
#include "refinement.hpp"
#include "scotch_ordering.hpp"
#include "sparse_blas/csrsymv.hpp"

namespace nsolverb::platform {
namespace {

using namespace pardiso_error;

// A MUMPS entry count: INFOG/INFO values below zero count millions.
std::int64_t mumps_count(int value) { return value >= 0 ? value : -std::int64_t{value} * 1000000; }

// MUMPS's ICNTL(7) values.
constexpr int kMumpsOrderingAmd = 0, kMumpsOrderingGiven = 1;

// How often a factorization is repeated with more workspace, and by what factor.
constexpr int kWorkspaceRetries = 6;
constexpr int kWorkspaceGrowth = 2;

// The host's values as the refinement sees them (MUMPS's complex type has the same layout).
template <class Value>
using HostValue = std::conditional_t<std::is_same_v<Value, double>, double, std::complex<double>>;

template <class Arithmetic>
class MumpsSolver final : public SolverHandle {
public:
    using Value = typename Arithmetic::Value;
    using Host = HostValue<Value>;
    static_assert(sizeof(Host) == sizeof(Value));

    explicit MumpsSolver(int mtype) : SolverHandle(mtype) {}
    ~MumpsSolver() override { drop(); }  // the instance first, then the folder of its files
    MumpsSolver(const MumpsSolver&) = delete;
    MumpsSolver& operator=(const MumpsSolver&) = delete;

    int analyse_in_order(const Settings& s, int n, const int* ia, const int* ja, const void* a,
                         std::vector<int> perm_in) override {
        drop();
        n_ = n;
        nnz_ = ia[n] - 1;
        const auto nnz = static_cast<std::size_t>(nnz_);
        row_starts_.assign(ia, ia + n + 1);
        rows_.resize(nnz);
        cols_.assign(ja, ja + nnz);
        diagonal_only_ = true;
        for (int i = 0; i < n; ++i)
            for (int k = ia[i] - 1; k < ia[i + 1] - 1; ++k) {
                rows_[static_cast<std::size_t>(k)] = i + 1;
                diagonal_only_ = diagonal_only_ && ja[k] == i + 1;
            }

        instance_.emplace(is_symmetric_type(mtype_) ? 2 : 0);
        if (instance_->init_status() < 0)
            return fail(pardiso_error_from_mumps(instance_->init_status(), false));
        auto& id = instance_->id();
        workspace_percent_ = icntl(id, 14);  // MUMPS's own default, raised on shortage
        analysis_percent_ = workspace_percent_;
        configure(s);
        id.n = n;
        id.nnz = nnz_;
        id.irn = rows_.data();
        id.jcn = cols_.data();
        if (s.matching) {  // the matching reads the values during the analysis
            load_values(a);
            id.a = values_.data();
        }
        if (perm_in.empty()) {
            icntl(id, 7) = kMumpsOrderingAmd;
        } else {
            icntl(id, 7) = kMumpsOrderingGiven;
            id.perm_in = perm_in.data();
        }
        const int info = instance_->run(1);
        id.perm_in = nullptr;
        if (const int err = pardiso_error_from_mumps(info, false)) return fail(err);
        state_ = State::kAnalysed;
        return kSuccess;
    }

    int factorize(const Settings& s, const void* a) override {
        if (!analysed()) return kInputInconsistent;
        load_values(a);
        configure(s);
        auto& id = instance_->id();
        id.a = values_.data();
        // Nothing is allocated for a factor that cannot fit in what the process can still get.
        const FactorEstimate estimate{infog(id, 16), infog(id, 26), analysis_percent_};
        const FactorPlace place =
            place_factor(s.ooc, estimate, workspace_percent_, memory_headroom().mappable());
        if (place == FactorPlace::kTooLarge) return fail(factor_shortage_error(s.ooc));
        const bool ooc = place == FactorPlace::kOutOfCore;
        if (ooc) {
            if (!folder_.exists() && !folder_.create(sizeof id.ooc_tmpdir - 1))
                return fail(kCannotOpenOutOfCoreFiles);
            std::strcpy(id.ooc_tmpdir, folder_.path().c_str());
            std::strcpy(id.ooc_prefix, "factor");
        }
        icntl(id, 22) = ooc ? 1 : 0;
        int info = instance_->run(2);
        for (int retry = 0; retry < kWorkspaceRetries && mumps_workspace_too_small(info); ++retry) {
            if (factor_bytes(estimate, ooc, workspace_percent_ * kWorkspaceGrowth) >
                memory_headroom().mappable())
                break;  // more workspace would not fit: the shortage stands
            workspace_percent_ *= kWorkspaceGrowth;
            icntl(id, 14) = workspace_percent_;
            info = instance_->run(2);
        }
        int err = pardiso_error_from_mumps(info, ooc);
        if (err == kSuccess && infog(id, 28) > 0) err = kZeroPivot;  // null pivots found
        if (err == kZeroPivot && diagonal_only_) err = kDiagonalMatrixSingular;
        if (err != kSuccess) return fail(err);
        out_of_core_ = ooc;
        norm_inf_ = csr_norm_inf(n_, row_starts_.data(), cols_.data(), host_values(),
                                 is_symmetric_type(mtype_));
        state_ = State::kFactorized;
        return kSuccess;
    }

    int solve(const Settings& s, int nrhs, void* b, void* x, int* steps) override {
        if (!factorized()) return kInputInconsistent;
        configure(s);
        auto& id = instance_->id();
        id.lrhs = n_;
        const std::function<int(int, Host*)> solve_in_place = [&](int k, Host* v) {
            id.rhs = reinterpret_cast<Value*>(v);
            id.nrhs = k;
            const int info = instance_->run(3);
            id.rhs = nullptr;
            return pardiso_error_from_mumps(info, out_of_core_);
        };
        const ResidualMatrix<Host> A{[this](const Host* v, Host* y) { multiply(v, y); }, norm_inf_};
        const int err = refined_solve(n_, nrhs, static_cast<const Host*>(b), static_cast<Host*>(x),
                                      s.max_refinement_steps, A, solve_in_place, steps);
        const auto n = static_cast<std::size_t>(n_);
        if (err == kSuccess && s.solution_into_b && b != x)
            std::memmove(b, x, n * static_cast<std::size_t>(nrhs) * sizeof(Value));
        return err;
    }

    PardisoStatistics statistics() const override {
        PardisoStatistics st;
        st.factorized = factorized();
        st.out_of_core = factorized() && out_of_core_;
        st.ooc_folder = folder_.path();
        if (!instance_) return st;
        const auto& id = instance_->id();
        st.estimated_in_core_mb = infog(id, 16);
        st.estimated_factor_entries = mumps_count(infog(id, 20));
        st.estimated_flops = rinfog(id, 1);
        st.factor_entries = mumps_count(infog(id, 29));
        st.factorization_flops = rinfog(id, 3);
        st.ordering = infog(id, 7);
        st.null_pivots = infog(id, 28);
        st.negative_pivots = infog(id, 12);
        return st;
    }

private:
    // The controls of every job from the settings of the phase.
    void configure(const Settings& s) {
        auto& id = instance_->id();
        if (s.msglvl == 0) {
            instance_->quiet();
        } else {
            icntl(id, 1) = 6;
            icntl(id, 2) = 0;
            icntl(id, 3) = 6;
            icntl(id, 4) = 2;
        }
        icntl(id, 5) = 0;                   // assembled matrix
        icntl(id, 6) = s.matching ? 7 : 0;  // weighted matching: MUMPS's choice of kind
        icntl(id, 8) = s.scaling ? 77 : 0;  // scaling: MUMPS's choice of kind
        icntl(id, 10) = 0;  // no refinement of MUMPS's own: refined_solve does it on demand
        icntl(id, 11) = 0;  // no error analysis
        icntl(id, 14) = workspace_percent_;
        icntl(id, 18) = 0;  // centralized matrix
        icntl(id, 20) = 0;  // dense right-hand sides
        icntl(id, 21) = 0;  // centralized solution
        // null-pivot detection: a pivot below 10^-k ||A|| means a singular matrix
        icntl(id, 24) = 1;
        cntl(id, 3) = s.pivot_exponent > 0 ? std::pow(10.0, -s.pivot_exponent) : 0.0;
        icntl(id, 28) = 1;  // sequential analysis
    }

    const Host* host_values() const { return reinterpret_cast<const Host*>(values_.data()); }

    // y = A x with the factorized values.
    void multiply(const Host* v, Host* y) const {
        const char uplo = 'U';
        if constexpr (std::is_same_v<Host, double>) {
            if (is_symmetric_type(mtype_))
                mkl_dcsrsymv(&uplo, &n_, host_values(), row_starts_.data(), cols_.data(), v, y);
            else
                csr_multiply(n_, row_starts_.data(), cols_.data(), host_values(), v, y);
        } else {
            mkl_zcsrsymv(&uplo, &n_, host_values(), row_starts_.data(), cols_.data(), v, y);
        }
    }

    void load_values(const void* a) {
        values_.resize(static_cast<std::size_t>(nnz_));
        if (!values_.empty()) std::memcpy(values_.data(), a, values_.size() * sizeof(Value));
    }

    // A failure inside MUMPS or on its files: the instance and its files go.
    int fail(int err) {
        drop();
        return err;
    }

    void drop() {
        // Our arrays go first (MUMPS reads none of them as it ends): the heap they give back
        // serves the small allocations that ending the instance makes.
        std::vector<int>().swap(rows_);
        std::vector<int>().swap(cols_);
        std::vector<Value>().swap(values_);
        instance_.reset();
        folder_.remove();
        out_of_core_ = false;
        state_ = State::kEmpty;
    }

    std::optional<MumpsInstance<Arithmetic>> instance_;
    std::vector<int> row_starts_;   // ia, for the products of the refinement
    std::vector<int> rows_, cols_;  // one-based coordinates of the stored entries
    std::vector<Value> values_;
    PrivateFolder folder_;  // the out-of-core files, when the factor is in files
    int workspace_percent_ = 20;
    int analysis_percent_ = 20;  // ICNTL(14) of the analysis, for which the estimates hold
    double norm_inf_ = 0.0;      // ||A||_inf of the factorized values
    bool diagonal_only_ = false;
    bool out_of_core_ = false;
};

}  // namespace

int fill_reducing_order(const Settings& s, int n, const int* ia, const int* ja, const int* perm,
                        std::vector<int>& perm_in) {
    perm_in.clear();
    switch (s.ordering) {
        case Ordering::kNestedDissection:
            return order_by_nodes(n, ia, ja, nested_dissection, perm_in);
        case Ordering::kGiven: perm_in.assign(perm, perm + n); return kSuccess;
        case Ordering::kMinimumDegree: return kSuccess;
    }
    return kSuccess;
}

int SolverHandle::analyse(const Settings& s, int n, const int* ia, const int* ja, const void* a,
                          const int* perm) {
    std::vector<int> perm_in;
    if (const int err = fill_reducing_order(s, n, ia, ja, perm, perm_in)) return err;
    return analyse_in_order(s, n, ia, ja, a, std::move(perm_in));
}

std::unique_ptr<SolverHandle> make_mumps_solver(int mtype) {
    if (is_complex_type(mtype)) return std::make_unique<MumpsSolver<ComplexArithmetic>>(mtype);
    return std::make_unique<MumpsSolver<RealArithmetic>>(mtype);
}

std::unique_ptr<SolverHandle> SolverHandle::create(int mtype) {
    if (mtype == kRealSymmetricIndefinite) return make_cholesky_first_solver();
    return make_mumps_solver(mtype);
}

}  // namespace nsolverb::platform
