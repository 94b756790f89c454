// Placeholder: SolveARPACKReal, SolveARPACKRealBuckling.
#include "nsolverb.h"

extern "C" NSOLVERB_API void SolveARPACKReal(const int*, const int*, const double*, const int*,
                                             const int*, const double*, const int*, const int*,
                                             int* info, int*, const int*, const double*,
                                             double*, double*) {
    *info = -100;
}

extern "C" NSOLVERB_API void SolveARPACKRealBuckling(const int*, const int*, const double*,
                                                     const int*, const int*, const double*,
                                                     const int*, const int*, int* info, int*,
                                                     const int*, const double*, double*,
                                                     double*) {
    *info = -100;
}
