// Placeholder: SolveLAPACKReal, NIVUeigencomplex.
#include "nsolverb.h"

extern "C" NSOLVERB_API void SolveLAPACKReal(const int*, double*, double*, const int*,
                                             const int*, double*, double*, int* info) {
    *info = -100;
}

extern "C" NSOLVERB_API void NIVUeigencomplex(const int*, NSolverBComplex*, NSolverBComplex*,
                                              const int*, const int*, double*,
                                              NSolverBComplex*, int* info) {
    *info = -100;
}
