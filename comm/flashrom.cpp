/*
 * Offers the registers listed in the model index and accepts a start address only after the range
 * check and a confirmation. The constructor builds the widgets, then FormCreate fills them and has
 * EcrCbChange load the first register's default address and ranges. UpdBtnClick reads the address
 * back from the edit field, so a typed value replaces the default. The combo box and the two
 * string lists share one index and must grow together.
 */
#include "comm/flashrom.h"

#include "comm/dialogkit.h"
#include "comm/hostwindow.h"
#include "comm/modelindex.h"
#include "comm/services.h"
#include "common/ui/dialogservice.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace varrow {

namespace {

constexpr int kClosedHeight = 102;
constexpr int kOpenHeight = 164;
constexpr int kAddressDigits = 6;

QString hex6(uint32_t value) { return QStringLiteral("%1").arg(value, kAddressDigits, 16, QLatin1Char('0')).toUpper(); }

using common::ui::DialogService;

} // namespace

TFlashRom::TFlashRom(int mode, QWidget *parent) : QDialog(parent), Mode(mode)
{
    setObjectName(QStringLiteral("TFlashRom"));
    ModelLb = named(new QLabel(this), "ModelLb");
    EcrCb = named(new QComboBox(this), "EcrCb");
    EcrCb->setMaxVisibleItems(15);
    ModelLb->setBuddy(EcrCb);
    AddressLb = named(new QLabel(this), "AddressLb");
    AdrEdt = named(new QLineEdit(this), "AdrEdt");
    AdrEdt->setMaxLength(kAddressDigits);
    AddressLb->setBuddy(AdrEdt);
    Label1 = named(new QLabel(this), "Label1");
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setWordWrap(true);
    auto *bevel = named(new QFrame(this), "Bevel1");
    bevel->setFrameShape(QFrame::HLine);
    UpdBtn = named(new QPushButton(this), "UpdBtn");
    UpdBtn->setDefault(true);
    CanBtn = named(new QPushButton(this), "CanBtn");
    DtlBtn = named(new QPushButton(this), "DtlBtn");

    auto *layout = new QVBoxLayout(this);
    auto *ecrRow = new QHBoxLayout;
    ecrRow->addWidget(ModelLb);
    ecrRow->addWidget(EcrCb, 1);
    layout->addLayout(ecrRow);
    auto *addressRow = new QHBoxLayout;
    addressRow->addWidget(AddressLb);
    addressRow->addWidget(AdrEdt, 1);
    layout->addLayout(addressRow);
    layout->addWidget(Label1);
    layout->addWidget(bevel);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(UpdBtn);
    buttons->addWidget(CanBtn);
    buttons->addWidget(DtlBtn);
    layout->addLayout(buttons);

    connect(EcrCb, &QComboBox::currentIndexChanged, this, &TFlashRom::EcrCbChange);
    connect(DtlBtn, &QPushButton::clicked, this, &TFlashRom::DtlBtnClick);
    // textEdited reports the user's edits only, so the setText calls in the slots do not come back
    // here.
    connect(AdrEdt, &QLineEdit::textEdited, this, &TFlashRom::AdrEdtChange);
    connect(AdrEdt, &QLineEdit::editingFinished, this, &TFlashRom::AdrEdtExit);
    connect(UpdBtn, &QPushButton::clicked, this, &TFlashRom::UpdBtnClick);
    connect(CanBtn, &QPushButton::clicked, this, &QDialog::reject);
    // Runs last, as it writes into the widgets and measures the finished layout.
    FormCreate();
}

void TFlashRom::FormCreate()
{
    ChosenModel = 0;
    setWindowTitle(formText(1, 5, 1));
    const ModelIndex index(libraryFolder());
    if (!index.exists()) {
        DialogService::message(HostWindowScope::owner(), QMessageBox::Critical, windowTitle(),
                               QStringLiteral("\"%1/para/para.idx\" %2").arg(libraryFolder(), formText(1, 4, 6)));
    } else {
        // Adding the first item already changes the current index, before its parameter file is in
        // the list. The signal is held back, and EcrCbChange is called by hand at the end of
        // FormCreate.
        const QSignalBlocker block(EcrCb);
        MakeModelList();
    }
    ModelLb->setText(formText(1, 5, 2));
    AddressLb->setText(formText(1, 5, 3));
    Label1->setText(formText(1, 5, 4) + QLatin1Char('\n') + formText(1, 5, 5));
    UpdBtn->setText(formText(0, 1, 15));
    CanBtn->setText(formText(0, 1, 2));
    // Texts and font come before DtlBtnClick, whose FitHeight measures them.
    applyIniFont(this, hostProgramIniPath(), 8);
    helpKeyFor(this);
    // DtlBtnClick flips the state, so starting from true makes this call hide the address row.
    DetailShown = true;
    DtlBtnClick();
    DetailShown = false;
    // Nothing to update without a register to offer.
    UpdBtn->setEnabled(EcrCb->count() > 0);
    EcrCbChange();
}

void TFlashRom::MakeModelList()
{
    const ModelIndex index(libraryFolder());
    const QByteArray text = index.findIndexText(Mode == 1 ? 4 : 3).value;
    // Items are "code/name" or just "code". From "12/AB,x,15" come 12 with the label AB and 15
    // labelled with parameter 1000 of its file, if both have parameter files; x is no number and
    // drops out.
    for (const QByteArray &item : text.split(',')) {
        const qsizetype slash = item.indexOf('/');
        const QByteArray code = (slash < 0 ? item : item.left(slash)).trimmed();
        bool ok = false;
        const int model = code.toInt(&ok);
        if (!ok || model <= 0)
            continue;
        const QString paraFile = QString::fromLocal8Bit(index.findParaFile(model).value);
        // The default address and the ranges come from the parameter file, so a register without
        // one is not offered.
        if (paraFile.isEmpty())
            continue;
        const QByteArray line = slash < 0 ? getParaTextFrom(paraFile, 1000) : item.mid(slash + 1);
        EcrCb->addItem(fromBytes(line.toStdString()));
        modelCodes_ << QString::fromLatin1(code);
        paraFiles_ << paraFile;
    }
    if (EcrCb->count() > 0)
        EcrCb->setCurrentIndex(0);
}

void TFlashRom::EcrCbChange()
{
    const int i = EcrCb->currentIndex();
    // Cleared before the early return: with no register selected the ranges stay empty, and
    // CheckFlashAddress then refuses whatever address it gets.
    ranges_.clear();
    if (i < 0 || i >= paraFiles_.size())
        return;
    const FlashArea area = ParseFlashArea(getParaTextFrom(paraFiles_[i], 2100));
    // An unreadable start becomes $FFFFFF, which is odd, so the address check turns it down until
    // the user changes it.
    StartAddress = area.start;
    // Only the register now selected counts: its own ranges, none of an earlier choice.
    ranges_ = area.ranges;
    AdrEdt->setText(hex6(area.start));
}

// The hidden row keeps its text: UpdBtnClick reads the address whether or not the row is shown.
void TFlashRom::DtlBtnClick()
{
    if (DetailShown) {
        DtlBtn->setText(formText(0, 1, 16) + QStringLiteral(" >>"));
        AddressLb->hide();
        AdrEdt->hide();
    } else {
        DtlBtn->setText(QStringLiteral("<< ") + formText(0, 1, 16));
        AddressLb->show();
        AdrEdt->show();
    }
    DetailShown = !DetailShown;
    FitHeight();
}

void TFlashRom::FitHeight()
{
    // Labels and rows just shown or hidden count first.
    layout()->invalidate();
    layout()->activate();
    const int need = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width())
                                                   : layout()->totalMinimumSize().height();
    // Noted before the height is set, so that the resize this causes sees an unchanged width and
    // does not fit again.
    fittedWidth_ = width();
    // isHidden tells the row's own state even before the dialog is on screen, when isVisible would
    // be false either way.
    setFixedHeight(std::max(AddressLb->isHidden() ? kClosedHeight : kOpenHeight, need));
}

void TFlashRom::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FitHeight();
}

void TFlashRom::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // A wider or narrower dialog wraps the warning into other lines.
    if (isVisible() && event->size().width() != fittedWidth_)
        FitHeight();
}

void TFlashRom::AdrEdtChange()
{
    QString text = AdrEdt->text();
    int caret = AdrEdt->cursorPosition();
    const bool clean = filterHexText(text, caret, 2);
    text = text.toUpper();
    if (text != AdrEdt->text()) {
        AdrEdt->setText(text);
        // setText has moved the cursor to the end.
        AdrEdt->setCursorPosition(caret);
    }
    if (!clean)
        common::ui::Beep();
}

void TFlashRom::AdrEdtExit()
{
    const QString text = AdrEdt->text();
    // "1F00" becomes "001F00", and an empty field "000000".
    if (text.size() < kAddressDigits)
        AdrEdt->setText(text.rightJustified(kAddressDigits, QLatin1Char('0')));
}

void TFlashRom::UpdBtnClick()
{
    // Pads first, so an empty field is read as address 0 instead of failing to parse.
    AdrEdtExit();
    bool ok = false;
    const uint32_t address = AdrEdt->text().toUInt(&ok, 16);
    // Text that is no number goes in as 1 and so gets the message for odd addresses. A refused or
    // cancelled check leaves the dialog open and ChosenModel as it was.
    if (!CheckAddress(ok ? address : 1))
        return;
    const int i = EcrCb->currentIndex();
    ChosenModel = i >= 0 && i < modelCodes_.size() ? modelCodes_[i].toInt() : 0;
    StartAddress = address;
    accept();
}

bool TFlashRom::CheckAddress(uint32_t address)
{
    QWidget *owner = this;
    const FlashVerdict verdict = CheckFlashAddress(address, ImageSize, ranges_);
    switch (verdict.check) {
    case FlashCheck::Odd:
        DialogService::message(owner, QMessageBox::Critical, windowTitle(), formText(1, 5, 11));
        return false;
    case FlashCheck::EndOver:
        DialogService::message(owner, QMessageBox::Critical, windowTitle(), formText(1, 5, 12));
        return false;
    case FlashCheck::StartInvalid:
        DialogService::message(owner, QMessageBox::Critical, windowTitle(), formText(1, 5, 10));
        return false;
    case FlashCheck::Inside:
        break;
    }
    // The two addresses shown may belong to different ranges, as the verdict takes them from the
    // image's start and end separately.
    const QString text = formText(1, 5, 13) + hex6(verdict.range.first) + QStringLiteral(" - ") + hex6(verdict.range.last)
                         + formText(1, 5, 14);
    return DialogService::message(owner, QMessageBox::Information, windowTitle(), text,
                                  QMessageBox::Ok | QMessageBox::Cancel)
        == QMessageBox::Ok;
}

} // namespace varrow
