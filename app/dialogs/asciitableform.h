// The register character map editor: the 224 PC characters that stand for the
// register codes 32 to 255, written as 225 bytes to the job's .ecm (or to
// "ascii.dat" beside the program while no job is open).
#pragma once

#include <QDialog>

#include <optional>
#include <string>

class QLabel;
class QPushButton;

namespace controls {
class TEcrNameEdit;
class TStrColGrid;
} // namespace controls

namespace orvik {

class CharMaps;
class JobState;

class TAsciiTableForm : public QDialog {
    Q_OBJECT
public:
    explicit TAsciiTableForm(QWidget *parent = nullptr);

    // Where OK writes: the job's .ecm, or "ascii.dat" of the program folder.
    static std::string TargetFile(const JobState &state);
    // After the editor: the job's map is read again from its .ecm.
    static void ReloadJobTable(JobState &state);

    // Grid position of a table byte and back (column 1..14, row 1..16).
    static int TableIndex(int col, int row) { return (col - 1) * 16 + row - 1; }
    static constexpr int kDoubleWidthCol = 6, kDoubleWidthRow = 16;   // register code 127

    controls::TStrColGrid *grid() const { return grid_; }
    // Stores the cells into the table and writes it; false when the window
    // stays open (the file could not be written, the Double width character
    // box is empty, the user went back from the changed-file question). A
    // job open read-only is not written: OK only closes.
    bool OkBtnClick();

private:
    void FormCreate();
    bool isGrey(int col, int row) const;
    void switchEditing(int col, int row);
    // A cell of the table other than the mark's (and other than the cell
    // col, row) holds the character.
    bool mapped(const std::string &ch, int col = 0, int row = 0) const;
    // Why a cell cannot take text (nullopt: it can): one character of the
    // code page, no other cell's and not the double-width character.
    std::optional<int> cellRefusal(int col, int row, const QString &text) const;
    void cellEdited(int col, int row);
    // The table as the cells give it.
    std::string cellTable() const;

    controls::TStrColGrid *grid_;
    QLabel *dwLbl_;
    controls::TEcrNameEdit *dwChar_;
    // The mark's stand-in, when the code page has no character of its own
    // for the mark's byte: shown in DwChar, it leaves the byte as it is.
    QString dwStandIn_;
    char dwByte_ = 0;
    QPushButton *okBtn_, *canBtn_, *hlpBtn_;
    std::string table_;
    bool readOnly_ = false;
    std::optional<std::string> found_;   // the file as the window found it
    std::string shown_;                  // the table the cells showed at the window's open
};

} // namespace orvik
