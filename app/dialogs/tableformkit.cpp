#include "tableformkit.h"

#include "app/core/corefiles.h"
#include "common/filelayer.h"
#include "common/ui/dialogservice.h"
#include "controls/strcolgrid.h"

#include <QDir>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>

namespace orvik {

namespace {

bool holdsCharacter(std::string_view bytes) { return bytes.find_first_not_of(' ') != std::string_view::npos; }

// The current cell holds a character (blanks alone, as an unset kanji entry
// shows, do not count): the open cell editor's text, else the cell's. In the
// editor the text the user selected does not count: what comes next
// replaces it.
bool cellHoldsText(controls::TStrColGrid *grid)
{
    if (grid->EditorMode())
        if (auto *edit = qobject_cast<QPlainTextEdit *>(grid->InplaceEditor())) {
            QString kept = edit->toPlainText();
            const QTextCursor selected = edit->textCursor();
            kept.remove(selected.selectionStart(), selected.selectionEnd() - selected.selectionStart());
            return !kept.trimmed().isEmpty();
        }
    return holdsCharacter(grid->CellBytes(grid->Col(), grid->Row()));
}

// Keeps a printable key from opening the cell editor over a filled cell.
class FilledCellKeys : public QObject {
public:
    explicit FilledCellKeys(controls::TStrColGrid *grid) : QObject(grid), grid_(grid) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != grid_ || event->type() != QEvent::KeyPress || grid_->EditorMode())
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        const QString text = key->text();
        if (text.isEmpty() || !text[0].isPrint() || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            return false;
        return holdsCharacter(grid_->CellBytes(grid_->Col(), grid_->Row()));
    }

private:
    controls::TStrColGrid *grid_;
};

} // namespace

controls::TStrColGrid *makeTableGrid(QWidget *parent, const char *name, int cols, int rows, int colWidth,
                                     int rowHeight)
{
    auto *grid = new controls::TStrColGrid(parent);
    grid->setObjectName(QLatin1String(name));
    grid->setColCount(cols);
    grid->setRowCount(rows);
    grid->setFixedCols(1);
    grid->setFixedRows(1);
    grid->setDefaultColWidth(colWidth);
    grid->setDefaultRowHeight(rowHeight);
    // A printable key in a cell that holds a character is ignored: the cell
    // must be emptied first, or its character selected in the cell editor. It
    // opens no cell editor, and in an open one it replaces only a selection.
    grid->OnKeyPress = [grid](QChar &key) {
        if (key.isPrint() && cellHoldsText(grid))
            key = QChar(0);
    };
    grid->installEventFilter(new FilledCellKeys(grid));
    return grid;
}

QHBoxLayout *makeOkCancelHelpRow(QWidget *parent, QPushButton *&ok, QPushButton *&cancel, QPushButton *&help)
{
    ok = new QPushButton(parent);
    ok->setObjectName(QStringLiteral("OkBtn"));
    cancel = new QPushButton(parent);
    cancel->setObjectName(QStringLiteral("CanBtn"));
    help = new QPushButton(parent);
    help->setObjectName(QStringLiteral("HlpBtn"));
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    row->addWidget(help);
    return row;
}

bool writeTableFile(QWidget *form, const std::string &path, std::string_view bytes)
{
    const QString target = corefiles::qpath(path);
    QString error;
    if (!common::ReplaceFileAtomic(target, bytes, common::kModeShared, &error)) {
        common::ui::DialogService::error(form, form->windowTitle(), target + QLatin1Char('\n') + error);
        return false;
    }
    return true;
}

std::optional<std::string> mapFileAsFound(const std::string &path)
{
    std::string bytes;
    if (path.empty() || !corefiles::exists(path) || !common::ReadFileBytes(corefiles::qpath(path), bytes))
        return std::nullopt;
    return bytes;
}

ChangedMapAnswer askChangedMapFile(QWidget *form, const std::string &path, const std::optional<std::string> &found)
{
    if (mapFileAsFound(path) == found)
        return ChangedMapAnswer::Write;
    const auto answer = common::ui::DialogService::question(
        form, form->windowTitle(),
        QStringLiteral("The character map \"%1\" has been changed on disk since this window opened.\n"
                       "Save the map shown here over it?\nNo leaves the file as it is on disk and closes the window.")
            .arg(QDir::toNativeSeparators(corefiles::qpath(path))),
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Cancel);
    if (answer == QMessageBox::Yes)
        return ChangedMapAnswer::Write;
    return answer == QMessageBox::No ? ChangedMapAnswer::Leave : ChangedMapAnswer::Back;
}

MapSave saveMapFile(QWidget *form, const std::string &path, const std::string &bytes, bool edited,
                    std::optional<std::string> &found)
{
    if (!edited || mapFileAsFound(path) == bytes)
        return MapSave::Kept;
    switch (askChangedMapFile(form, path, found)) {
    case ChangedMapAnswer::Write: break;
    case ChangedMapAnswer::Leave: return MapSave::Kept;
    case ChangedMapAnswer::Back: return MapSave::Back;
    }
    if (!writeTableFile(form, path, bytes))
        return MapSave::Back;
    found = bytes;
    return MapSave::Written;
}

} // namespace orvik
