// Fails one chosen allocation of the code under test through the
// replaceable global allocation functions, the standard seam for this in
// C++: the allocation throws bad_alloc, as it does when the address space of
// the host runs out. Linking this file replaces operator new for the whole
// test program; unarmed, it allocates as the standard one does.
#pragma once

#include <functional>

namespace kavrelin::testing {

// Runs call with allocation number `failing` (counted from 1 from the start
// of the call) failing. Returns whether that allocation was reached.
bool WithFailingAllocation(long failing, const std::function<void()>& call);

}  // namespace kavrelin::testing
