// A control took a change of its text, by whatever route (an accessibility
// set or insert comes with no key, click or input method event): the notice
// (the main window's) takes away the word of an earlier refusal.
#pragma once

#include <functional>

namespace common::ui {

void Taken();
// Sets the notice; the one set before comes back.
std::function<void()> SetTakenNotice(std::function<void()> notice);

}  // namespace common::ui
