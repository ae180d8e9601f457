#pragma once

#include "Messages.h"

#include <exception>
#include <type_traits>
#include <utility>

// Errors that escape an event handler end that handler and are shown in the error box; the
// program goes on. The box is opened from the event loop, never from inside the handler that
// failed (which may be a paint or focus handler), and one at a time.
namespace ErrorNet {

// Where escaped errors are shown; until set they are dropped.
void setMessages(Messages* messages);

// Shows the message in the error box as soon as the event loop runs.
void reportLater(const QString& message);

// The message of the exception being handled, for reportLater().
[[nodiscard]] QString currentExceptionMessage();

// Wraps a handler so that any exception it throws ends it and is reported.
template <typename Handler> [[nodiscard]] auto guarded(Handler handler)
{
    return [handler = std::move(handler)](auto&&... args) mutable {
        try {
            // Signals may carry more arguments than the handler takes (clicked(bool)).
            if constexpr (std::is_invocable_v<Handler&, decltype(args)...>)
                handler(std::forward<decltype(args)>(args)...);
            else
                handler();
        } catch (...) {
            reportLater(currentExceptionMessage());
        }
    };
}

} // namespace ErrorNet
