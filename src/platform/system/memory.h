// The heap's free memory handed back to the system. A long report's pages
// or an export's rows, once freed, stay resident in the heap (between the
// program's other allocations, or as the free top the PDF output keeps):
// the next long report or export then comes on top of them. Called where
// such a run has let go of what it held: a preview window closed, a
// document printed, an export finished.
#pragma once

#include <functional>

namespace platform::system {

// glibc's malloc_trim where there is one; nothing elsewhere.
void giveBackFreeMemory();

// Called after each give-back: for the tests, to see when it came. None in
// the program.
void setGiveBackHook(std::function<void()> hook);

}  // namespace platform::system
