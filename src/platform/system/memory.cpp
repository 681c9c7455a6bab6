/*
 * Asks glibc to return free heap memory to the system, then calls the hook, if set, kept in one
 * function-local static.
 */
#include "platform/system/memory.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <utility>

namespace platform::system {

namespace {

std::function<void()>& giveBackHook()
{
    static std::function<void()> hook;
    return hook;
}

}  // namespace

void giveBackFreeMemory()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
    if (giveBackHook())
        giveBackHook()();
}

void setGiveBackHook(std::function<void()> hook) { giveBackHook() = std::move(hook); }

}  // namespace platform::system
