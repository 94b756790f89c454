// A team of threads for one piece of work split into parts 0..parts-1, each part run exactly
// once. The calling thread runs part 0 and every part whose thread could not be started (no
// memory, a thread limit), so the work is always done, and done alike. The team's threads
// start with every signal blocked, so that a signal the host expects on its own threads is
// never delivered to one of the library's; they end before run() returns.
//
// Parts must not throw (an exception that leaves a thread ends the process): allocate before.
#pragma once

#include <functional>

namespace nsolverb::platform {

void run_parts(int parts, const std::function<void(int part)>& work) noexcept;

}  // namespace nsolverb::platform
