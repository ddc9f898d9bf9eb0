// The editor windows of orvik. RegisterEditors() gives every editor class
// built here its factory in the job layer's registry, so the Edit openers,
// window restore and the dispatch tables create it under its class name
// instead of the generic record window. orvik calls it once at start-up,
// before the first window opens; window tests call it in their set-up.
#pragma once

namespace editors {

void RegisterEditors();

}  // namespace editors
