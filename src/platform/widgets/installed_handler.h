// The one handler of a kind that the program installs for every widget of
// that kind: the shell's messages for the boxes' and the grids' refusals.
#pragma once

#include <utility>

namespace widgets {

// Each kind of handler is a type of its own (its widget among its
// arguments), and so a handler of its own.
template <class Handler>
Handler& installedHandler()
{
    static Handler handler;
    return handler;
}

// Installs the handler; the one installed before is returned.
template <class Handler>
Handler installHandler(Handler handler)
{
    return std::exchange(installedHandler<Handler>(), std::move(handler));
}

}  // namespace widgets
