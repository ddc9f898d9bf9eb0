// Waits that keep the windows alive: an event loop runs until the deadline
// (steady clock) or a condition holds.
#pragma once

#include <functional>

namespace common {

// Processes events until ms milliseconds have passed.
void WaitMilliseconds(unsigned ms);

// Processes events until done() is true (checked every pollMs) or ms
// milliseconds have passed; returns done()'s last answer.
bool WaitUntil(const std::function<bool()>& done, unsigned ms, unsigned pollMs = 10);

}  // namespace common
