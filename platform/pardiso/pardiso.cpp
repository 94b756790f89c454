// Placeholder until the MUMPS-backed solver lands: every phase reports an internal error.
#include "pardiso.hpp"

namespace nsolverb::platform {

void pardiso(void* /*pt*/[kPardisoHandleSize], const int*, const int*, const int*, const int*,
             const int*, const void*, const int*, const int*, int*, const int*, int*,
             const int*, void*, void*, int* error) {
    *error = -5;
}

void pardiso_chkmatrix(const int*, const int*, const void*, const int*, const int*,
                       int* error) {
    *error = -1;
}

}  // namespace nsolverb::platform
