// The ten entry points as a host that loads the library at run time holds them, looked up by
// their plain names, as the analysis program does. Shared by the example host and the test
// hosts of tests/isolation/.
#pragma once

#include <dlfcn.h>

#include <cstdio>

#include "nsolverb.h"

namespace host {

struct Api {
    decltype(&::matrixmatrix) matrixmatrix = nullptr;
    decltype(&::SolveGeneralLinear) SolveGeneralLinear = nullptr;
    decltype(&::NIVUpardiso) NIVUpardiso = nullptr;
    decltype(&::NIVUpardisoUnsym) NIVUpardisoUnsym = nullptr;
    decltype(&::SolveARPACKReal) SolveARPACKReal = nullptr;
    decltype(&::SolveARPACKRealBuckling) SolveARPACKRealBuckling = nullptr;
    decltype(&::SolveARPACKRealDense) SolveARPACKRealDense = nullptr;
    decltype(&::SolveARPACKComplex) SolveARPACKComplex = nullptr;
    decltype(&::SolveLAPACKReal) SolveLAPACKReal = nullptr;
    decltype(&::NIVUeigencomplex) NIVUeigencomplex = nullptr;
};

template <class F>
bool resolve(void* library, const char* name, F& slot) {
    slot = reinterpret_cast<F>(dlsym(library, name));
    if (slot == nullptr) std::fprintf(stderr, "entry point %s not found\n", name);
    return slot != nullptr;
}

// Every entry point from `library` (a dlopen handle); false when one is missing.
inline bool load(void* library, Api& api) {
    bool ok = true;
    ok &= resolve(library, "matrixmatrix", api.matrixmatrix);
    ok &= resolve(library, "SolveGeneralLinear", api.SolveGeneralLinear);
    ok &= resolve(library, "NIVUpardiso", api.NIVUpardiso);
    ok &= resolve(library, "NIVUpardisoUnsym", api.NIVUpardisoUnsym);
    ok &= resolve(library, "SolveARPACKReal", api.SolveARPACKReal);
    ok &= resolve(library, "SolveARPACKRealBuckling", api.SolveARPACKRealBuckling);
    ok &= resolve(library, "SolveARPACKRealDense", api.SolveARPACKRealDense);
    ok &= resolve(library, "SolveARPACKComplex", api.SolveARPACKComplex);
    ok &= resolve(library, "SolveLAPACKReal", api.SolveLAPACKReal);
    ok &= resolve(library, "NIVUeigencomplex", api.NIVUeigencomplex);
    return ok;
}

}  // namespace host
