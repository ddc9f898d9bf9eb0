#include "editors/editors.h"

#include "app/job/editorbase.h"

namespace editors {

void RegisterEditors()
{
    // One line per class: the exact class name and its factory.
}

}  // namespace editors
