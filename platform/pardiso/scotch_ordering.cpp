#include "scotch_ordering.hpp"

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <numeric>

// scotch.h needs the types of stdio.h and stdint.h declared first
#include <scotch.h>

#include "error_table.hpp"
#include "scotch_runtime.hpp"

namespace nsolverb::platform {
namespace {

using namespace pardiso_error;

static_assert(sizeof(SCOTCH_Num) == sizeof(int), "the library's SCOTCH counts in int");

constexpr SCOTCH_Num kRandomSeed = 1;

// One ordering, all of its SCOTCH calls: run through run_scotch, so it holds nothing that
// would need unwinding (SCOTCH's objects are plain structs; what they hold is SCOTCH's
// memory, which run_scotch frees when SCOTCH is abandoned).
struct OrderJob {
    const OrderingGraph* graph;
    const char* strategy;  // null: SCOTCH's default
    SCOTCH_Num* permtab;
    SCOTCH_Num* peritab;
    bool ordered = false;
};

void order_in_scotch(void* job_ptr) {
    OrderJob& job = *static_cast<OrderJob*>(job_ptr);
    const OrderingGraph& g = *job.graph;
    // a context of one thread (SCOTCH starts no threads and pins none), deterministic, with a
    // private copy of SCOTCH's random generator reseeded with a fixed value
    SCOTCH_Context context;
    if (SCOTCH_contextInit(&context) != 0) return;
    SCOTCH_Graph graph, bound;
    SCOTCH_Strat strategy;
    SCOTCH_graphInit(&graph);
    SCOTCH_graphInit(&bound);
    SCOTCH_stratInit(&strategy);
    bool ok = SCOTCH_contextOptionSetNum(&context, SCOTCH_OPTIONNUMDETERMINISTIC, 1) == 0 &&
              SCOTCH_contextOptionSetNum(&context, SCOTCH_OPTIONNUMRANDOMFIXEDSEED, 1) == 0 &&
              SCOTCH_contextRandomClone(&context) == 0 &&
              SCOTCH_contextThreadSpawn(&context, 1, nullptr) == 0;
    if (ok) SCOTCH_contextRandomSeed(&context, kRandomSeed);
    ok = ok && (job.strategy == nullptr || SCOTCH_stratGraphOrder(&strategy, job.strategy) == 0);
    ok = ok &&
         SCOTCH_graphBuild(&graph, 0, g.n, g.start.data(), nullptr, nullptr, nullptr,
                           static_cast<SCOTCH_Num>(g.adjacent.size()), g.adjacent.data(),
                           nullptr) == 0 &&
         SCOTCH_contextBindGraph(&context, &graph, &bound) == 0 &&
         SCOTCH_graphOrder(&bound, &strategy, job.permtab, job.peritab, nullptr, nullptr,
                           nullptr) == 0;
    SCOTCH_stratExit(&strategy);
    SCOTCH_graphExit(&bound);
    SCOTCH_graphExit(&graph);
    SCOTCH_contextExit(&context);
    job.ordered = ok;
}

// The first SCOTCH context of the process initialises SCOTCH's global random generator (which
// every context then copies): that first one alone, before any ordering, so that no copy is
// taken while it is being written. It writes the generator before it allocates anything.
void start_scotch(void*) {
    SCOTCH_Context context;
    if (SCOTCH_contextInit(&context) == 0) SCOTCH_contextExit(&context);
}

// The strategy of iparm(2) = 2, chosen by the fill and flops of MUMPS's factors on 3D
// hexahedra (bench/pardiso_bench). SCOTCH's own default strategy refines each separator in a
// band of 3 vertices around the one projected from the coarser graph, with short FM passes;
// on large 3D meshes that leaves the top separators ragged and costs 9-28 % more flops than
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
#define NSOLVERB_SCOTCH_SIX_SEPARATORS                                                    \
    NSOLVERB_SCOTCH_SEPARATOR "|" NSOLVERB_SCOTCH_SEPARATOR "|" NSOLVERB_SCOTCH_SEPARATOR \
                              "|" NSOLVERB_SCOTCH_SEPARATOR "|" NSOLVERB_SCOTCH_SEPARATOR \
                              "|" NSOLVERB_SCOTCH_SEPARATOR
// Nested dissection: levels 0 and 1 the best of six separators, below one, down to parts of
// 60 vertices, which halo approximate minimum fill orders (column blocks of at least `cmin`);
// separators in Gibbs-Poole-Stockmeyer order.
#define NSOLVERB_SCOTCH_ND(cmin)                                                               \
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

}  // namespace

const char* nested_dissection_strategy() { return kNestedDissection; }

int scotch_order(const OrderingGraph& g, const char* strategy_text, std::vector<int>& perm_in) {
    const auto N = static_cast<std::size_t>(g.n);
    perm_in.resize(N);
    if (g.adjacent.empty()) {  // no edges: any order is free of fill
        std::iota(perm_in.begin(), perm_in.end(), 1);
        return kSuccess;
    }
    std::vector<SCOTCH_Num> permtab(N), peritab(N);
    static std::once_flag started;
    std::call_once(started, [] { run_scotch(start_scotch, nullptr); });
    OrderJob job{&g, strategy_text, permtab.data(), peritab.data()};
    if (!run_scotch(order_in_scotch, &job)) return kNotEnoughMemory;
    if (!job.ordered) return kReorderingProblem;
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
