#include "solver_handle.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include "error_table.hpp"
#include "factor_memory.hpp"
#include "matrix_check.hpp"
#include "memory/headroom.hpp"
#include "mumps_instance.hpp"
#include "scotch_ordering.hpp"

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

template <class Arithmetic>
class MumpsSolver final : public SolverHandle {
public:
    using Value = typename Arithmetic::Value;

    explicit MumpsSolver(int mtype) : SolverHandle(mtype) {}
    ~MumpsSolver() override { drop(); }  // the instance first, then the folder of its files
    MumpsSolver(const MumpsSolver&) = delete;
    MumpsSolver& operator=(const MumpsSolver&) = delete;

    int analyse(const Settings& s, int n, const int* ia, const int* ja, const void* a,
                const int* perm) override {
        drop();
        n_ = n;
        nnz_ = ia[n] - 1;
        const auto nnz = static_cast<std::size_t>(nnz_);
        rows_.resize(nnz);
        cols_.assign(ja, ja + nnz);
        diagonal_only_ = true;
        for (int i = 0; i < n; ++i)
            for (int k = ia[i] - 1; k < ia[i + 1] - 1; ++k) {
                rows_[static_cast<std::size_t>(k)] = i + 1;
                diagonal_only_ = diagonal_only_ && ja[k] == i + 1;
            }
        std::vector<int> perm_in;
        if (s.ordering == Ordering::kNestedDissection) {
            if (const int err = nested_dissection(n, ia, ja, perm_in)) return err;
        } else if (s.ordering == Ordering::kGiven) {
            perm_in.assign(perm, perm + n);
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
        if (s.ordering == Ordering::kMinimumDegree) {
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
        state_ = State::kFactorized;
        return kSuccess;
    }

    int solve(const Settings& s, int nrhs, void* b, void* x, int* steps) override {
        if (!factorized()) return kInputInconsistent;
        configure(s);
        auto& id = instance_->id();
        const auto n = static_cast<std::size_t>(n_);
        auto* solution = static_cast<Value*>(x);
        if (b != x) std::memmove(x, b, n * static_cast<std::size_t>(nrhs) * sizeof(Value));
        id.lrhs = n_;
        // MUMPS refines only a single right-hand side: with refinement asked for, solve them
        // one at a time, so that the cap holds for each.
        const int batch = s.max_refinement_steps > 0 ? 1 : nrhs;
        int most_steps = 0, info = 0;
        for (int first = 0; first < nrhs && info >= 0; first += batch) {
            id.rhs = solution + static_cast<std::size_t>(first) * n;
            id.nrhs = batch;
            info = instance_->run(3);
            if (s.max_refinement_steps > 0) most_steps = std::max(most_steps, infog(id, 15));
        }
        id.rhs = nullptr;
        *steps = most_steps;
        const int err = pardiso_error_from_mumps(info, out_of_core_);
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
        icntl(id, 10) = s.max_refinement_steps;
        cntl(id, 2) = DBL_EPSILON;  // refine until the backward error is at eps
        icntl(id, 11) = 0;          // no error analysis
        icntl(id, 14) = workspace_percent_;
        icntl(id, 18) = 0;  // centralized matrix
        icntl(id, 20) = 0;  // dense right-hand sides
        icntl(id, 21) = 0;  // centralized solution
        // null-pivot detection: a pivot below 10^-k ||A|| means a singular matrix
        icntl(id, 24) = 1;
        cntl(id, 3) = s.pivot_exponent > 0 ? std::pow(10.0, -s.pivot_exponent) : 0.0;
        icntl(id, 28) = 1;  // sequential analysis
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
    std::vector<int> rows_, cols_;  // one-based coordinates of the stored entries
    std::vector<Value> values_;
    PrivateFolder folder_;  // the out-of-core files, when the factor is in files
    int workspace_percent_ = 20;
    int analysis_percent_ = 20;  // ICNTL(14) of the analysis, for which the estimates hold
    bool diagonal_only_ = false;
    bool out_of_core_ = false;
};

}  // namespace

std::unique_ptr<SolverHandle> SolverHandle::create(int mtype) {
    if (is_complex_type(mtype)) return std::make_unique<MumpsSolver<ComplexArithmetic>>(mtype);
    return std::make_unique<MumpsSolver<RealArithmetic>>(mtype);
}

}  // namespace nsolverb::platform
