// Nested-dissection orderings by SCOTCH, from the library's own copy of it (linked in from
// its static archive, its symbols kept inside the library).
//
// Every ordering runs in a SCOTCH context of its own: one thread (SCOTCH starts no threads
// and changes no thread's affinity), deterministic, a private random generator seeded with a
// fixed value. The same graph therefore gives the same permutation on every call, whatever
// other threads are ordering at the same time. SCOTCH installs no signal handlers, its
// messages go to this library's silent SCOTCH_errorPrint (scotch_messages.cpp), and its
// memory is the call's own (scotch_runtime.hpp): a failed allocation ends the ordering with a
// status and nothing left allocated.
#pragma once

#include <vector>

#include "ordering_graph.hpp"

namespace nsolverb::platform {

// The pivot order of the CSR matrix (n, ia, ja; one-based, structure already checked) as
// MUMPS's PERM_IN wants it: perm_in[i] is the position (from 1) of unknown i + 1 in the
// elimination order. Returns 0, or PARDISO's error code (-2 memory, -3 ordering failure,
// -8 overflow). This is the ordering of iparm(2) = 2.
int nested_dissection(int n, const int* ia, const int* ja, std::vector<int>& perm_in);

// The strategy of nested_dissection(), in SCOTCH's strategy language.
const char* nested_dissection_strategy();

// The permutation (as nested_dissection's) of g under SCOTCH's ordering strategy `strategy`
// (null: SCOTCH's default strategy). Returns 0, -2 (an allocation of SCOTCH's failed, or its
// strategy scanner called exit(); the work arrays here throw std::bad_alloc) or -3 (any other
// failure of SCOTCH's, a strategy it refuses among them). SCOTCH holds nothing afterwards
// (scotch_runtime.hpp).
int scotch_order(const OrderingGraph& g, const char* strategy, std::vector<int>& perm_in);

}  // namespace nsolverb::platform
