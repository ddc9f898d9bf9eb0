#pragma once
// The register name row of the table windows: the name edit with the job's
// character rules and its double-width button.

class QFormLayout;
class QString;
class QToolButton;

namespace controls {
class TEcrNameEdit;
}

namespace editors {

struct NameRow {
    controls::TEcrNameEdit* Edit = nullptr;  // "NameEdt", width characters at most
    QToolButton* DbBtn = nullptr;            // "DbBtn", "W"
};

// Adds the row "NameLb" (label, the edit its buddy) to form; the row shows
// only when the record has a name field.
NameRow AddNameRow(QFormLayout* form, const QString& label, int width, bool present);

}  // namespace editors
