#include "reverse_communication.hpp"

namespace nsolverb::arnoldi {

std::mutex& arpack_mutex() {
    static std::mutex m;  // process-wide: ARPACK's own state is
    return m;
}

}  // namespace nsolverb::arnoldi
