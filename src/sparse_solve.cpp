// Placeholder: NIVUpardiso, NIVUpardisoUnsym.
#include "nsolverb.h"

extern "C" NSOLVERB_API void NIVUpardiso(const int*, const double*, const int*, const int*,
                                         const int*, const double*, double*, int* error) {
    *error = -5;
}

extern "C" NSOLVERB_API void NIVUpardisoUnsym(const int*, const double*, const int*,
                                              const int*, const double*, double*, int* error,
                                              int* nsteps) {
    *error = -5;
    *nsteps = 0;
}
