// A countdown on the global operator new of a test executable, and so of the library that it
// loads (the executable's definitions take the place of the C++ runtime's): armed with k, the
// k-th allocation from then on fails, once, as memory exhausted would (std::bad_alloc, or a
// null pointer from the nothrow forms). Allocations still outstanding are counted all the
// time, armed or not.
#pragma once

namespace nsolverb::test::countdown {

// The k-th allocation from now fails (k >= 1).
void arm(long k);
// Stops the countdown; true when it reached its allocation.
bool disarm();
// Allocations made and not yet freed.
long outstanding();

}  // namespace nsolverb::test::countdown
