#include "tableformkit.h"

#include "app/core/corefiles.h"
#include "common/filelayer.h"
#include "common/ui/dialogservice.h"
#include "controls/strcolgrid.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace orvik {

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
    grid->OnKeyPress = [grid](QChar &key) {
        if (key.isPrint() && !grid->EditorMode() && !grid->CellBytes(grid->Col(), grid->Row()).empty())
            key = QChar(0);
    };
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

} // namespace orvik
