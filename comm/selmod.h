// TSelMod: the model selection tree over the model index.
#pragma once

#include "comm/modelindex.h"

#include <QDialog>

#include <vector>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace varrow {

class TSelMod : public QDialog {
    Q_OBJECT
public:
    explicit TSelMod(QWidget *owner = nullptr, const QString &folder = QString());

    QWidget *Panel1 = nullptr;
    QPushButton *OkBtn = nullptr;
    QPushButton *CanBtn = nullptr;
    QPushButton *HlpBtn = nullptr;
    QTreeWidget *TreeView1 = nullptr;

    // The model chosen by OK or a double click (model code 0 when none).
    const ModelRecord &chosen() const { return chosen_; }
    const std::vector<ModelRecord> &records() const { return records_; }

    static constexpr int kHelpContext = 520;

public slots:
    void OkBtnClick();
    void TreeView1DblClick();
    void HlpBtnClick();

private slots:
    void TreeView1Expanding(QTreeWidgetItem *item);
    void TreeView1Collapsing(QTreeWidgetItem *item);

private:
    void FormCreate();
    void MakeModelList(const ModelIndex &index);
    void choose(bool fromOkButton);

    QString folder_;
    std::vector<ModelRecord> records_;
    ModelRecord chosen_;
};

// Shows the model's lookup message (when it has one) under the current owner window.
void showIndexMessage(const IndexLookup &lookup, const QString &caption);

// The lookups of the library's model index, showing their messages.
QByteArray FindParaFile(int modelCode);
QByteArray FindInitDataFile(int modelCode);
QByteArray FindIndexText(int number);

} // namespace varrow
