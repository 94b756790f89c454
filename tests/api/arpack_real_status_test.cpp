// What reaches the host's info, error, d and z on each path of SolveARPACKReal and
// SolveARPACKRealBuckling. Every call starts with non-zero statuses, which must not matter.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "arpack_real_call.hpp"

namespace {

using namespace nsolverb::test;

// K = diag(1, 2, ..., 8), M = G = I.
SymmetricPencil diagonal_pencil() {
    SymmetricPencil p;
    p.n = 8;
    for (int i = 1; i <= p.n; ++i) {
        p.ia.push_back(i);
        p.ja.push_back(i);
        p.K.push_back(i);
        p.M.push_back(1.0);
    }
    p.ia.push_back(p.n + 1);
    return p;
}

struct StatusCase {
    std::string name;
    int nev, ncv;
    double sigma;
    std::optional<int> n;
    int info;                  // expected
    std::optional<int> error;  // expected; unset: any non-zero status of the solver
    bool outputs_written;
};

constexpr int kAsPassed = kStatusOnEntry;

TEST(SparseRealEigenStatus, EachPathReportsAsTabled) {
    const SymmetricPencil p = diagonal_pencil();
    const std::vector<StatusCase> cases = {
        {"success", 2, 6, 0.5, {}, 0, 0, true},
        // sigma = 3 is an eigenvalue: K - sigma M is singular
        {"factorization_fails", 2, 6, 3.0, {}, 0, std::nullopt, false},
        {"ncv_above_n", 2, 9, 0.5, {}, -3, 0, false},
        {"nev_zero", 0, 6, 0.5, {}, -2, 0, false},
        {"ncv_negative", 2, -4, 0.5, {}, -100, kAsPassed, false},
        {"n_negative", 2, 6, 0.5, -5, -100, kAsPassed, false},
    };
    for (Form form : {Form::ShiftInvert, Form::Buckling}) {
        for (const auto& c : cases) {
            SCOPED_TRACE((form == Form::ShiftInvert ? "shift-invert " : "buckling ") + c.name);
            Request q(form, c.nev, c.ncv, c.sigma);
            q.n = c.n;
            const auto r = solve(p, q);
            EXPECT_EQ(r.info, c.info);
            if (c.error) {
                EXPECT_EQ(r.error, *c.error);
            } else {
                EXPECT_NE(r.error, 0);
                EXPECT_NE(r.error, kAsPassed);
            }
            EXPECT_EQ(r.outputs_untouched(), !c.outputs_written);
        }
    }
}

// Order 0: the count of stored entries is not taken from before the start of Kia (whose one
// entry is the whole array here); the solver's input check answers.
TEST(SparseRealEigenStatus, OrderZeroIsRefusedByTheSolversInputCheck) {
    SymmetricPencil p;
    p.ia = {1};
    for (Form form : {Form::ShiftInvert, Form::Buckling}) {
        const auto r = solve(p, Request(form, 1, 2, 0.5));
        EXPECT_EQ(r.info, 0);
        EXPECT_EQ(r.error, -1);
        EXPECT_TRUE(r.outputs_untouched());
    }
}

// sigma = 0 in buckling form: OP = K^-1 K is the identity and lambda = sigma theta / (theta - 1)
// has no value. Answered before anything is allocated or read (a negative n, which would be an
// allocation failure, and no arrays at all), with only info written.
TEST(SparseRealEigenStatus, BucklingWithShiftZeroIsRefusedBeforeAnything) {
    const SymmetricPencil p = diagonal_pencil();
    for (const double zero : {0.0, -0.0}) {
        Request q(Form::Buckling, 2, 6, zero);
        const auto r = solve(p, q);
        EXPECT_EQ(r.info, NSOLVERB_BUCKLING_SHIFT_ZERO);
        EXPECT_EQ(r.error, kAsPassed);
        EXPECT_TRUE(r.outputs_untouched());
    }
    int nev = 2, n = -5, ncv = 6, info = kStatusOnEntry, error = kStatusOnEntry;
    const double sigma = 0.0;
    SolveARPACKRealBuckling(&nev, &n, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &info,
                            &error, &ncv, &sigma, nullptr, nullptr);
    EXPECT_EQ(info, NSOLVERB_BUCKLING_SHIFT_ZERO);
    EXPECT_EQ(error, kAsPassed);
}

}  // namespace
