/*
 * Holds the process-wide mutex, built on first use, even with threads racing.
 */
#include <mutex>

#include "mumps_instance.hpp"

namespace nsolverb::platform {

std::mutex& mumps_call_lock() {
    static std::mutex lock;
    return lock;
}

}  // namespace nsolverb::platform
