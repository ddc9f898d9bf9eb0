#pragma once
// A window that shows every control of the library with sample content, for
// a look at them as a user sees them (and for a screenshot under a display).

#include <QWidget>

namespace controls {
class TStringGridEx;
class TStrColGrid;
class TVornNumericEdit;
class TMultiColComboBox;
class TCuteSplitter;
class TURLLabel;
class TStatusProgressBar;
} // namespace controls

class ControlsGallery : public QWidget {
public:
    explicit ControlsGallery(QWidget *parent = nullptr);

    controls::TStringGridEx *DataGrid = nullptr;
    controls::TStrColGrid *ColorGrid = nullptr;
    controls::TVornNumericEdit *PriceEdt = nullptr;
    controls::TMultiColComboBox *PluNameCb = nullptr;
    controls::TCuteSplitter *Split = nullptr;
    controls::TURLLabel *URL = nullptr;
    controls::TStatusProgressBar *StatusProgressBar1 = nullptr;
};
