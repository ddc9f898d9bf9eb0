/*
 * Lets the user tick record categories for one EDF and hands back their codes. The constructor
 * goes from the EDF to its model number, from there to the parameter file the caller names, and
 * from that file's record codes to the list rows. Each row carries its own code, which OkBtnClick
 * gathers into chosen_; after Cancel chosen_ is empty. The window size is kept in the job's ini
 * file, written by done and read back by the constructor.
 */
#include "app/dialogs/sendedfcustomizeform.h"

#include "app/core/corefiles.h"
#include "app/core/edffile.h"
#include "app/core/jobstate.h"
#include "app/core/paratable.h"
#include "app/formtext.h"
#include "app/helpsystem.h"
#include "app/mainform.h"
#include "common/codepage.h"
#include "common/inifile.h"

#include <QFile>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace orvik {

namespace {

constexpr int kHelpContext = 91;

// The fallback is used when the lookup gives an empty text, so that no caption stays blank.
QString text(int section, int form, int item, const char *fallback)
{
    const QString t = FormText(section, form, item);
    return t.isEmpty() ? QString::fromLatin1(fallback) : t;
}

} // namespace

// paraFileName is called during construction only and is not kept.
TSendEdfCustomizeForm::TSendEdfCustomizeForm(const QString &edfFile, const std::function<QString(int)> &paraFileName,
                                             QWidget *parent)
    : QDialog(parent), edfFile_(edfFile)
{
    setObjectName(QStringLiteral("SendEdfCustomizeForm"));
    if (TMainForm *main = MainForm())
        setFont(main->font());
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("CheckListBox1"));
    // Rows are ordered by caption as they are added, so a row number in the list is no index into
    // items_.
    list_->setSortingEnabled(true);
    // Mouse presses arrive at the viewport and not at the list itself, so the filter has to sit
    // there.
    list_->viewport()->installEventFilter(this);
    auto button = [this](const char *name) {
        auto *b = new QPushButton(this);
        b->setObjectName(QLatin1String(name));
        // Leaves OK as the one button that Enter presses by default.
        b->setAutoDefault(false);
        return b;
    };
    okBtn_ = button("OkBtn");
    okBtn_->setDefault(true);
    canBtn_ = button("CanBtn");
    hlpBtn_ = button("HlpBtn");
    button1_ = button("Button1");
    button2_ = button("Button2");
    connect(okBtn_, &QPushButton::clicked, this, &TSendEdfCustomizeForm::OkBtnClick);
    connect(canBtn_, &QPushButton::clicked, this, &QDialog::reject);
    connect(hlpBtn_, &QPushButton::clicked, this, [] { ShowHelpContext(kHelpContext); });
    connect(button1_, &QPushButton::clicked, this, &TSendEdfCustomizeForm::Button1Click);
    connect(button2_, &QPushButton::clicked, this, &TSendEdfCustomizeForm::Button2Click);
    auto *side = new QVBoxLayout;
    for (QPushButton *b : {okBtn_, canBtn_, hlpBtn_})
        side->addWidget(b);
    side->addStretch();
    side->addWidget(button1_);
    side->addWidget(button2_);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(list_, 1);
    layout->addLayout(side);
    resize(360, 380);
    SetHelpContext(this, kHelpContext);
    SetCaption();

    // The categories of the record codes the model's parameter file has.
    int model = 0;
    ReadEDFStatus(model, QFile::encodeName(edfFile).toStdString());
    std::vector<std::string> codes;
    // Without a positive model number, a callback or a file name, codes stays empty and the list
    // is built from no record codes.
    const QString para = model > 0 && paraFileName ? paraFileName(model) : QString();
    if (!para.isEmpty())
        LoadParaNumbers(QFile::encodeName(para).toStdString(), codes);
    items_ = SendEdfCustomItems(codes, SendEdfCategories());
    for (size_t i = 0; i < items_.size(); ++i) {
        auto *item = new QListWidgetItem(common::DecodeText(items_[i].caption));
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        // An item shows a check box only once it has a check state, so this is needed even for an
        // unticked row.
        item->setCheckState(Qt::Unchecked);
        // The code travels with the row, so sorting cannot part them.
        item->setData(Qt::UserRole, items_[i].code);
        list_->addItem(item);
    }

    const QString ini = placementIni();
    const int w = common::IniReadInt("TSendEdfCustomizeForm", "Width", 0, ini);
    const int h = common::IniReadInt("TSendEdfCustomizeForm", "Height", 0, ini);
    // Both values must pass or neither is used: a missing entry reads as 0, and 400 x 90 is
    // ignored too, which keeps the 360 x 380 set above.
    if (!ini.isEmpty() && w > 100 && h > 100)
        resize(w, h);
}

void TSendEdfCustomizeForm::SetCaption()
{
    setWindowTitle(text(10, 12, 1, "Select Send ECR Preset Data"));
    okBtn_->setText(text(0, 1, 1, "&OK"));
    canBtn_->setText(text(0, 1, 2, "&Cancel"));
    hlpBtn_->setText(text(0, 1, 4, "&Help"));
    button1_->setText(text(0, 1, 5, "Select &All"));
    button2_->setText(text(0, 1, 6, "All C&lear"));
}

// Empty when the job has no ini path; the stored size is then neither applied nor written.
QString TSendEdfCustomizeForm::placementIni() const
{
    const std::string &ini = jobState().EdfIniPath;
    return ini.empty() ? QString() : corefiles::qpath(ini);
}

void TSendEdfCustomizeForm::Button1Click()
{
    for (int i = 0; i < list_->count(); ++i)
        list_->item(i)->setCheckState(Qt::Checked);
}

void TSendEdfCustomizeForm::Button2Click()
{
    for (int i = 0; i < list_->count(); ++i)
        list_->item(i)->setCheckState(Qt::Unchecked);
}

void TSendEdfCustomizeForm::OkBtnClick()
{
    // Starts afresh, then fills in the order of the list, which is by caption and not by code.
    chosen_.clear();
    for (int i = 0; i < list_->count(); ++i)
        if (list_->item(i)->checkState() == Qt::Checked)
            chosen_.push_back(list_->item(i)->data(Qt::UserRole).toInt());
    accept();
}

bool TSendEdfCustomizeForm::eventFilter(QObject *watched, QEvent *event)
{
    // A click on an item right of its check box toggles it as well.
    if (watched == list_->viewport() && event->type() == QEvent::MouseButtonPress) {
        const QPoint pos = static_cast<QMouseEvent *>(event)->position().toPoint();
        if (QListWidgetItem *item = list_->itemAt(pos)) {
            // Presses up to this distance are left to the list, which toggles the box itself;
            // toggling here as well would undo that. With an indicator 16 wide the limit is 24: a
            // press at 20 is the list's, one at 60 is toggled here.
            const int box = list_->style()->pixelMetric(QStyle::PM_IndicatorWidth) + 8;
            if (pos.x() - list_->visualItemRect(item).left() > box)
                item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Both accept and reject end here, so the size is saved after Cancel as well. It is saved before
// QDialog::done, which hides the window and would make the isVisible test fail.
void TSendEdfCustomizeForm::done(int result)
{
    const QString ini = placementIni();
    // A job open read-only gets nothing written beside it.
    if (!ini.isEmpty() && isVisible() && !jobState().ReadOnly) {
        common::IniDocument doc;
        // Loaded first so that the other entries of the ini file are still there when it is saved.
        doc.load(ini);
        doc.setValue("TSendEdfCustomizeForm", "Width", std::to_string(width()));
        doc.setValue("TSendEdfCustomizeForm", "Height", std::to_string(height()));
        doc.save(ini);
    }
    QDialog::done(result);
}

} // namespace orvik
