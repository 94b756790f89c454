// Placeholder: SolveARPACKComplex.
#include "nsolverb.h"

extern "C" NSOLVERB_API void SolveARPACKComplex(const int*, const int*, const NSolverBComplex*,
                                                const int*, const int*,
                                                const NSolverBComplex*, const int*, const int*,
                                                int* info, int*, const int*,
                                                const NSolverBComplex*, double*,
                                                NSolverBComplex*) {
    *info = -100;
}
