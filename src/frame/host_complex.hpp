// The host's complex values as the numerical routines take them: NSolverBComplex and
// std::complex<double> share one layout, two doubles with the real part first.
#pragma once

#include <complex>

#include "nsolverb.h"

namespace nsolverb {

static_assert(sizeof(NSolverBComplex) == sizeof(std::complex<double>) &&
              alignof(NSolverBComplex) == alignof(std::complex<double>));

inline std::complex<double>* as_complex(NSolverBComplex* p) {
    return reinterpret_cast<std::complex<double>*>(p);
}
inline const std::complex<double>* as_complex(const NSolverBComplex* p) {
    return reinterpret_cast<const std::complex<double>*>(p);
}

}  // namespace nsolverb
