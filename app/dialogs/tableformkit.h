// Pieces the character table forms share: their grid, their button row and the
// writing of the table file.
#pragma once

#include <optional>
#include <string>
#include <string_view>

class QHBoxLayout;
class QPushButton;
class QWidget;

namespace controls {
class TStrColGrid;
}

namespace orvik {

// A grid of cols x rows cells of one size with one fixed heading row and column.
// Typing over a filled cell does nothing until the cell is being edited.
controls::TStrColGrid *makeTableGrid(QWidget *parent, const char *name, int cols, int rows, int colWidth,
                                     int rowHeight);

// The OK, Cancel and Help buttons, right-aligned in a row.
QHBoxLayout *makeOkCancelHelpRow(QWidget *parent, QPushButton *&ok, QPushButton *&cancel, QPushButton *&help);

// Replaces the table file with bytes; a failure is shown over form with the
// form's caption. False when the file was not written.
bool writeTableFile(QWidget *form, const std::string &path, std::string_view bytes);

// The map file's bytes as a map window finds them when it opens (nullopt: no file).
std::optional<std::string> mapFileAsFound(const std::string &path);
// OK of a map window whose file is no longer as the window found it (another
// program or another orvik wrote it): asks before it is replaced. Yes: write;
// No: the file stays as it is and the window closes; Cancel: back to the window.
enum class ChangedMapAnswer { Write, Leave, Back };
ChangedMapAnswer askChangedMapFile(QWidget *form, const std::string &path, const std::optional<std::string> &found);
// OK of a map window that shows bytes, its file found as found when it
// opened: an unedited window writes nothing (the file stays as it now is, also
// when another program changed it), nor does one whose file holds the bytes
// already. Otherwise a file changed on disk since the window opened is asked
// about, then written. Written (found then holds the bytes) or Kept: the
// window closes; Back: it stays open.
enum class MapSave { Written, Kept, Back };
MapSave saveMapFile(QWidget *form, const std::string &path, const std::string &bytes, bool edited,
                    std::optional<std::string> &found);

} // namespace orvik
