#include "app/job/editorbase.h"

namespace job {

namespace {
std::vector<EditorClass>& registry()
{
    static std::vector<EditorClass> rows;
    return rows;
}
}  // namespace

const std::vector<EditorClass>& EditorClasses() { return registry(); }

const EditorClass* FindEditorClass(std::string_view name)
{
    for (const EditorClass& c : registry())
        if (name == c.name)
            return &c;
    return nullptr;
}

void SetEditorFactory(std::string_view name, EditorFactory factory)
{
    for (EditorClass& c : registry())
        if (name == c.name)
            c.factory = factory;
}

}  // namespace job
