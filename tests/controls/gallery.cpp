/*
 * Builds a demo window that shows the custom controls side by side, filled with fixed sample data.
 * The constructor makes two panes in a splitter and a status bar below them; the two fill helpers
 * load the grids, and another helper puts a titled frame around a control. The data grid is
 * filled, sized and sorted before anything else uses it, because the print preview on the right is
 * rendered once from that same grid. Widgets are mostly created without a parent and get their
 * owner when a layout or the splitter takes them.
 */
#include "gallery.h"

#include "controls/celltext.h"
#include "controls/cutesplitter.h"
#include "controls/gridprinter.h"
#include "controls/multicolcombobox.h"
#include "controls/numericedit.h"
#include "controls/statusprogressbar.h"
#include "controls/strcolgrid.h"
#include "controls/stringgridex.h"
#include "controls/urllabel.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QCoreApplication>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QStatusBar>
#include <QVBoxLayout>

using namespace controls;

namespace {

// The layout is installed on the group box, so adding the content also makes the group box its
// parent. The box itself has no parent until the caller adds it to a layout.
QGroupBox *box(const QString &title, QWidget *content)
{
    auto *g = new QGroupBox(title);
    auto *l = new QVBoxLayout(g);
    l->setContentsMargins(4, 4, 4, 4);
    l->addWidget(content);
    return g;
}

// Row 0 holds the headings and rows 1 to 12 take names[r - 1], so the row count, the loop bound
// and the name list must change together.
void fillDataGrid(TStringGridEx *g)
{
    const char *names[] = {"Coffee", "Tea", "Croissant", "Bagel", "Orange juice", "Muffin", "Espresso", "Water",
                           "Sandwich", "Cookie", "Latte", "Soup"};
    g->ResetColumns();
    g->setColCount(4);
    g->setRowCount(13);
    g->setCells(0, 0, QStringLiteral("Code"));
    g->setCells(1, 0, QStringLiteral("Name"));
    g->setCells(2, 0, QStringLiteral("Price"));
    g->setCells(3, 0, QStringLiteral("Group"));
    for (int r = 1; r <= 12; ++r) {
        // Pads to six digits: row 1 gives 1007, shown as "001007".
        g->setCells(0, r, QStringLiteral("%1").arg(1000 + r * 7, 6, 10, QLatin1Char('0')));
        g->setCells(1, r, QString::fromLatin1(names[r - 1]));
        // The cents are padded to two digits; row 6 gives 18 % 10 = 8 and 102 % 100 = 2, which
        // must read "8.02" and not "8.2".
        g->setCells(2, r, QStringLiteral("%1.%2").arg(r * 3 % 10).arg(r * 17 % 100, 2, 10, QLatin1Char('0')));
        g->setCells(3, r, QString::number(r % 4 + 1));
    }
    g->GridColumns()[0]->setDataType(dtInteger);
    g->GridColumns()[2]->setAlignment(taRightJustify);
    g->GridColumns()[3]->setAlignment(taCenter);
    g->setGridStyle(gsStriped);
    g->setStripeColor(ColorFromTColor(12648447));
    g->setOptions(g->Options() | goEditing | goColSizing);
    g->setFixedCols(1);
    g->AutoSizeColumns();
    // A click on the Name heading sorts and shows the sort glyph.
    QWidget *heading = g->horizontalHeader()->viewport();
    // Read after the columns are sized, since the position depends on their widths. The 8 pixels
    // keep the click inside the heading, away from the border where a press can start a resize.
    const QPointF at(g->horizontalHeader()->sectionViewportPosition(1) + 8, 6);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        // A release event reports the buttons still held, so it carries none. sendEvent returns
        // only after the event is handled, so the click is over before the cell is selected below.
        QMouseEvent click(type, at, heading->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(heading, &click);
    }
    g->GotoCell(1, 3);
}

void fillColorGrid(TStrColGrid *g)
{
    g->setColCount(4);
    g->setRowCount(5);
    g->setDefaultRowHeight(36);
    g->setDefaultColWidth(70);
    g->Layout = tlCenter;
    g->FixedLayout = tlCenter;
    const char *heads[] = {"Item", "Back", "Text", "Sample"};
    for (int c = 0; c < 4; ++c)
        g->setCells(c, 0, QString::fromLatin1(heads[c]));
    const QColor colours[] = {QColor(0x80, 0x80, 0x80), QColor(0, 0, 0x80), QColor(0xC0, 0xFF, 0xC0), QColor(0xFF, 0xE0, 0xC0)};
    for (int r = 1; r < 5; ++r) {
        g->setCells(0, r, QStringLiteral("Colour %1").arg(r));
        g->SetCellColor(1, r, colours[r - 1]);
        // The second colour lies two places further round the list than the first: row 3 uses
        // index 2 for the back and index 0 for the text, so the two never coincide.
        g->SetCellColor(2, r, colours[(r + 1) % 4]);
        g->setCells(3, r, QStringLiteral("Abc"));
        g->SetCellColor(3, r, colours[r - 1]);
        g->SetCellFontColor(3, r, colours[(r + 1) % 4]);
        g->SetCellAlignment(3, r, taCenter);
    }
    // Must follow the loop, which would otherwise put "Colour 4" back over the text set here.
    TSCGCellParam *p = g->GetCellParam(0, 4, true);
    p->Caption = QStringLiteral("Two");
    p->CaptionType = ctTop;
    g->setCells(0, 4, QStringLiteral("lines"));
}

} // namespace

ControlsGallery::ControlsGallery(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ControlsGallery"));
    setWindowTitle(QStringLiteral("Controls"));
    auto *root = new QVBoxLayout(this);

    Split = new TCuteSplitter(Qt::Horizontal);
    Split->setObjectName(QStringLiteral("Split"));
    Split->setBandType(cbtNetscape);
    Split->setMinSize(1);

    // Left: the editing grid and the per-cell grid.
    auto *left = new QWidget;
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    DataGrid = new TStringGridEx;
    DataGrid->setObjectName(QStringLiteral("DataGrid"));
    fillDataGrid(DataGrid);
    // With the 2 given to the grid below, spare height is shared 3 to 2.
    leftLayout->addWidget(box(QStringLiteral("Editing grid (sorted by Name)"), DataGrid), 3);
    ColorGrid = new TStrColGrid;
    ColorGrid->setObjectName(QStringLiteral("DataGrid2"));
    fillColorGrid(ColorGrid);
    leftLayout->addWidget(box(QStringLiteral("Per-cell parameter grid"), ColorGrid), 2);

    // Right: edits, combo box, link label and a print preview.
    auto *right = new QWidget;
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    auto *form = new QWidget;
    auto *fl = new QFormLayout(form);
    PriceEdt = new TVornNumericEdit;
    PriceEdt->setObjectName(QStringLiteral("PriceEdt"));
    PriceEdt->setMaxValue(79999.999);
    PriceEdt->setValue(1234.5);
    fl->addRow(QStringLiteral("Price"), PriceEdt);
    auto *qty = new TVornNumericEdit;
    qty->setDecimals(0);
    // The range is set before the value, so -12 already lies within it.
    qty->setMinValue(-99);
    qty->setMaxValue(99);
    qty->setValue(-12);
    fl->addRow(QStringLiteral("Quantity"), qty);
    PluNameCb = new TMultiColComboBox;
    PluNameCb->setObjectName(QStringLiteral("PluNameCb"));
    PluNameCb->setCanEdit(false);
    PluNameCb->setTargetColumn(1);
    PluNameCb->Columns()[0]->setWidth(110);
    PluNameCb->Columns()[0]->setAlignment(taRightJustify);
    PluNameCb->Columns().Add()->setWidth(186);
    // Each item holds one comma-separated field per column, with quotes around a name that
    // contains a blank.
    PluNameCb->Items().Add(QStringLiteral("000101,\"Hot coffee\""));
    PluNameCb->Items().Add(QStringLiteral("000102,\"Iced tea\""));
    PluNameCb->Items().Add(QStringLiteral("000103,Croissant"));
    PluNameCb->setItemIndex(0);
    fl->addRow(QStringLiteral("PLU"), PluNameCb);
    URL = new TURLLabel;
    URL->setObjectName(QStringLiteral("URL"));
    URL->setCaption(QStringLiteral("http://www.example.invalid/"));
    URL->setAlignment(Qt::AlignRight);
    fl->addRow(QStringLiteral("Link"), URL);
    rightLayout->addWidget(box(QStringLiteral("Numeric edit, multi-column combo box, link label"), form));

    // The combo box's list as it opens, drawn by the box's own delegate.
    auto *list = new QListView;
    // The list shows the combo box's own model and delegate and takes ownership of neither, so
    // both must live as long as the list does.
    list->setModel(PluNameCb->model());
    list->setItemDelegate(PluNameCb->view()->itemDelegate());
    // Comes to 57 pixels; the factor 3 matches the three items added above.
    list->setFixedHeight(3 * 17 + 6);
    rightLayout->addWidget(box(QStringLiteral("Combo box list"), list));

    auto *preview = new QLabel;
    preview->setObjectName(QStringLiteral("Preview"));
    // Parented to the gallery, which deletes it; no layout does so for an object used only to
    // render.
    auto *printer = new TBrelSGridPrinter(this);
    printer->TargetGrid = DataGrid;
    printer->ScreenRatioX = printer->ScreenRatioY = 400;
    printer->setNormalGridWidth(0);
    printer->setFixedGridWidth(0);
    // Has to be assigned before the preview is rendered. The page number is a literal 1 because
    // only the first page is drawn.
    printer->OnBeginPage = [](TBrelSGridPrinter *p) {
        p->Canvas()->drawText(p->MmToPixelX(10), p->MmToPixelY(10), QStringLiteral("Price list  1 / %1").arg(p->PageCount()));
    };
    QImage page;
    printer->PreviewFirstPage(&page);
    // The pixmap holds its own copy of the picture, so the local image may go out of scope.
    preview->setPixmap(QPixmap::fromImage(page));
    preview->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    rightLayout->addWidget(box(QStringLiteral("Grid printer preview"), preview), 1);

    Split->addWidget(left);
    Split->addWidget(right);
    // Sizes are matched to panes by position, so both panes are added first.
    Split->setSizes({430, 420});
    root->addWidget(Split, 1);

    auto *status = new QStatusBar;
    status->setObjectName(QStringLiteral("Status"));
    status->setSizeGripEnabled(false);
    status->setFixedHeight(22);
    root->addWidget(status);
    StatusProgressBar1 = new TStatusProgressBar(this);
    StatusProgressBar1->setObjectName(QStringLiteral("StatusProgressBar1"));
    // The panel widths come before the index that picks one of them, and the maximum before the
    // position, here 40 of 100.
    StatusProgressBar1->setStatusBar(status, {250, 152, 50});
    StatusProgressBar1->setPanelIndex(1);
    StatusProgressBar1->setMax(100);
    StatusProgressBar1->setPosition(40);
    status->showMessage(QStringLiteral("Ready"));
    resize(900, 640);
}
