#include "scotch_ordering.hpp"

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <numeric>

// scotch.h needs the types of stdio.h and stdint.h declared first
#include <scotch.h>

#include "error_table.hpp"
#include "no_exit.hpp"

namespace nsolverb::platform {
namespace {

using namespace pardiso_error;

static_assert(sizeof(SCOTCH_Num) == sizeof(int), "the library's SCOTCH counts in int");

// SCOTCH's first context of the process initialises its global random generator, which
// every context then copies: both only under this lock. Each context reseeds its copy, so
// the global generator's state never reaches an ordering.
std::mutex& scotch_random_lock() {
    static std::mutex lock;
    return lock;
}

constexpr SCOTCH_Num kRandomSeed = 1;

// A SCOTCH context of one thread with a private, fixed-seed random generator.
class Context {
public:
    Context() {
        const std::lock_guard lock(scotch_random_lock());
        initialised_ = SCOTCH_contextInit(&ctx_) == 0;
        if (!initialised_) return;
        ok_ = SCOTCH_contextOptionSetNum(&ctx_, SCOTCH_OPTIONNUMDETERMINISTIC, 1) == 0 &&
              SCOTCH_contextOptionSetNum(&ctx_, SCOTCH_OPTIONNUMRANDOMFIXEDSEED, 1) == 0 &&
              SCOTCH_contextRandomClone(&ctx_) == 0 &&
              SCOTCH_contextThreadSpawn(&ctx_, 1, nullptr) == 0;
        if (ok_) SCOTCH_contextRandomSeed(&ctx_, kRandomSeed);
    }
    // (a context whose initialisation failed may not be freed: it holds nothing)
    ~Context() {
        if (initialised_) SCOTCH_contextExit(&ctx_);
    }
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;
    bool ok() const { return ok_; }
    SCOTCH_Context* get() { return &ctx_; }

private:
    SCOTCH_Context ctx_;
    bool initialised_ = false;
    bool ok_ = false;
};

// A SCOTCH object set up by Init and freed by Exit (neither allocates nor fails for these).
template <class T, int (*Init)(T*), void (*Exit)(T*)>
class Owned {
public:
    Owned() { Init(&object_); }
    ~Owned() { Exit(&object_); }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    T* get() { return &object_; }

private:
    T object_;
};
using Graph = Owned<SCOTCH_Graph, SCOTCH_graphInit, SCOTCH_graphExit>;
using Strategy = Owned<SCOTCH_Strat, SCOTCH_stratInit, SCOTCH_stratExit>;

// SCOTCH_stratGraphOrder, called through call_without_exit: its strategy parser's scanner
// (flex) ends the process when it finds no memory for its few buffers.
struct StrategyParse {
    SCOTCH_Strat* strategy;
    const char* text;
    int status;
};

void parse_strategy(void* job) {
    auto* p = static_cast<StrategyParse*>(job);
    p->status = SCOTCH_stratGraphOrder(p->strategy, p->text);
}

}  // namespace

// The strategy of iparm(2) = 2, chosen by the fill and flops of MUMPS's factors on 3D
// hexahedra (bench/pardiso_bench). SCOTCH's own default strategy refines each separator in a
// band of 3 vertices around the one projected from the coarser graph, with short FM passes;
// on large 3D meshes that leaves the top separators ragged and costs 10-28 % more flops than
// METIS. Here the band is 10 wide, FM runs until it gains nothing (2000 moves without gain,
// passes without limit), and the two top levels, whose separators dominate the flops, keep the
// smallest of six tries.
//
// One multilevel vertex separator: heavy-edge coarsening down to 100 vertices, 10 passes of
// greedy graph growing there, then band FM at every finer level (FM on the whole graph where
// the band would hold all of it); 20 % imbalance allowed.
#define NSOLVERB_SCOTCH_FM "f{bal=0.2,move=2000,pass=-1}"
#define NSOLVERB_SCOTCH_SEPARATOR                                                     \
    "m{type=h,rat=0.7,vert=100,low=h{pass=10},asc=b{width=10,bnd=" NSOLVERB_SCOTCH_FM \
    ",org=" NSOLVERB_SCOTCH_FM "}}"
#define NSOLVERB_SCOTCH_SIX_SEPARATORS                                                  \
    NSOLVERB_SCOTCH_SEPARATOR "|" NSOLVERB_SCOTCH_SEPARATOR "|" NSOLVERB_SCOTCH_SEPARATOR \
    "|" NSOLVERB_SCOTCH_SEPARATOR "|" NSOLVERB_SCOTCH_SEPARATOR "|" NSOLVERB_SCOTCH_SEPARATOR
// Nested dissection: levels 0 and 1 the best of six separators, below one, down to parts of
// 60 vertices, which halo approximate minimum fill orders (column blocks of at least `cmin`);
// separators in Gibbs-Poole-Stockmeyer order.
#define NSOLVERB_SCOTCH_ND(cmin)                                                          \
    "n{sep=/(levl<2)?" NSOLVERB_SCOTCH_SIX_SEPARATORS ":/(vert>60)?" NSOLVERB_SCOTCH_SEPARATOR \
    ";;,ole=f{cmin=" cmin ",cmax=100000,frat=0.0},ose=g}"
// Vertices of identical adjacency (the dofs of one node) merged first when that shrinks the
// graph to 70 % or less, as SCOTCH's default strategy does.
constexpr const char* kNestedDissection =
    "c{rat=0.7,cpr=" NSOLVERB_SCOTCH_ND("0") ",unc=" NSOLVERB_SCOTCH_ND("15") "}";
#undef NSOLVERB_SCOTCH_ND
#undef NSOLVERB_SCOTCH_SIX_SEPARATORS
#undef NSOLVERB_SCOTCH_SEPARATOR
#undef NSOLVERB_SCOTCH_FM

const char* nested_dissection_strategy() { return kNestedDissection; }

int scotch_order(const OrderingGraph& g, const char* strategy_text, std::vector<int>& perm_in) {
    const auto N = static_cast<std::size_t>(g.n);
    perm_in.resize(N);
    if (g.adjacent.empty()) {  // no edges: any order is free of fill
        std::iota(perm_in.begin(), perm_in.end(), 1);
        return kSuccess;
    }
    std::vector<SCOTCH_Num> permtab(N), peritab(N);
    Context context;
    if (!context.ok()) return kReorderingProblem;
    Graph graph, bound;
    Strategy strategy;
    if (strategy_text != nullptr) {
        StrategyParse job{strategy.get(), strategy_text, 1};
        if (!call_without_exit(parse_strategy, &job)) return kNotEnoughMemory;
        if (job.status != 0) return kReorderingProblem;
    }
    if (SCOTCH_graphBuild(graph.get(), 0, g.n, g.start.data(), nullptr, nullptr, nullptr,
                          static_cast<SCOTCH_Num>(g.adjacent.size()), g.adjacent.data(),
                          nullptr) != 0 ||
        SCOTCH_contextBindGraph(context.get(), graph.get(), bound.get()) != 0 ||
        SCOTCH_graphOrder(bound.get(), strategy.get(), permtab.data(), peritab.data(), nullptr,
                          nullptr, nullptr) != 0)
        return kReorderingProblem;
    // SCOTCH's permtab[i] is the new place of vertex i: MUMPS's PERM_IN, counted from 1
    for (std::size_t i = 0; i < N; ++i) perm_in[i] = permtab[i] + 1;
    return kSuccess;
}

int nested_dissection(int n, const int* ia, const int* ja, std::vector<int>& perm_in) {
    OrderingGraph g;
    if (!ordering_graph(n, ia, ja, g)) return kIntegerOverflow;
    return scotch_order(g, kNestedDissection, perm_in);
}

}  // namespace nsolverb::platform
