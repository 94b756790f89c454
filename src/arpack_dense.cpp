// Placeholder: SolveARPACKRealDense.
#include "nsolverb.h"

extern "C" NSOLVERB_API void SolveARPACKRealDense(const int*, const int*, const double*,
                                                  const double*, int* info, const int*,
                                                  const double*, double*, double*) {
    *info = -100;
}
