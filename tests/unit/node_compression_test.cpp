// Orders computed on the graph of nodes: the unknowns of a node share their row pattern, the
// ordering sees one vertex per node, and the order it gives keeps each node's unknowns
// together and in sequence.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <vector>

#include "elastic_hex.hpp"
#include "hex_grid.hpp"
#include "pardiso/node_compression.hpp"

namespace {

using nsolverb::platform::order_by_nodes;

// A stand-in ordering that records what it was given and reverses the vertices.
struct Recorder {
    int calls = 0, n = 0;
    std::vector<int> ia, ja;
    int operator()(int n_, const int* ia_, const int* ja_, std::vector<int>& perm) {
        ++calls;
        n = n_;
        ia.assign(ia_, ia_ + n_ + 1);
        ja.assign(ja_, ja_ + ia_[n_] - 1);
        perm.resize(static_cast<std::size_t>(n_));
        for (int i = 0; i < n_; ++i) perm[static_cast<std::size_t>(i)] = n_ - i;
        return 0;
    }
};

int order_with(Recorder& rec, const nsolverb::models::SymmetricPencil& p, std::vector<int>& perm) {
    return order_by_nodes(
        p.n, p.ia.data(), p.ja.data(),
        [&](int n, const int* ia, const int* ja, std::vector<int>& q) { return rec(n, ia, ja, q); },
        perm);
}

bool is_permutation_from_one(std::vector<int> p) {
    std::sort(p.begin(), p.end());
    for (std::size_t i = 0; i < p.size(); ++i)
        if (p[i] != static_cast<int>(i) + 1) return false;
    return true;
}

TEST(NodeCompression, NodesDofsTakeConsecutivePlaces) {
    nsolverb::models::ElasticBox box;
    box.nx = 4;
    box.ny = 3;
    box.nz = 2;
    const auto p = nsolverb::models::elastic_hex(box);
    Recorder rec;
    std::vector<int> perm;
    ASSERT_EQ(order_with(rec, p, perm), 0);
    EXPECT_EQ(rec.calls, 1);
    EXPECT_EQ(rec.n * 3, p.n);  // one vertex per node
    // node a's neighbours in the quotient: the nodes whose dofs couple with a's first dof
    for (int a = 0; a < rec.n; ++a)
        for (int k = rec.ia[static_cast<std::size_t>(a)] - 1;
             k < rec.ia[static_cast<std::size_t>(a) + 1] - 1; ++k)
            EXPECT_GE(rec.ja[static_cast<std::size_t>(k)], a + 1);  // upper triangle
    ASSERT_TRUE(is_permutation_from_one(perm));
    // the reversed node order, each node's three dofs in sequence
    for (int i = 0; i < p.n; ++i) {
        const int node = i / 3, c = i % 3;
        EXPECT_EQ(perm[static_cast<std::size_t>(i)], 3 * (rec.n - 1 - node) + c + 1) << i;
    }
}

TEST(NodeCompression, ScalarUnknownsGoToTheOrderingAsTheyAre) {
    const auto p = nsolverb::models::laplace_hex_grid(5, 4, 3);
    Recorder rec;
    std::vector<int> perm;
    ASSERT_EQ(order_with(rec, p, perm), 0);
    EXPECT_EQ(rec.n, p.n);
    EXPECT_EQ(rec.ia, p.ia);
    EXPECT_EQ(rec.ja, p.ja);
    std::vector<int> reversed(static_cast<std::size_t>(p.n));
    std::iota(reversed.rbegin(), reversed.rend(), 1);
    EXPECT_EQ(perm, reversed);
}

}  // namespace
