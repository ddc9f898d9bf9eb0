/*
 * Builds four small dialogs that edit keys of one settings file, whose path is handed to the
 * constructor. Each constructor creates and names its widgets, lays them out and calls FormCreate
 * last, which sets font and title and fills the boxes from the file. On OK the file is loaded into
 * an IniDocument, the dialog's own keys are replaced and the document goes to saveSettingsFile;
 * the dialog closes as accepted only when that succeeds. Two dialogs save inside their override of
 * done and two in their own OK slot, which decides whether addButtons connects OK itself.
 */
#include "comm/settingdialogs.h"

#include "comm/dialogkit.h"
#include "comm/hooks.h"
#include "comm/services.h"
#include "common/filelayer.h"
#include "common/inifile.h"
#include "common/ui/dialogservice.h"
#include "controls/ecrnameedit.h"
#include "controls/numberspinbox.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace varrow {

namespace {

// With connectOk the OK button calls accept, which ends in done(Accepted), where the dialog may
// still refuse to close. Without it the caller must connect OK to a slot that calls accept after
// its save. The button row is appended as the last item of layout, and TOptionValue relies on that
// to add a third button.
DialogButtons addButtons(QDialog *dialog, QBoxLayout *layout, bool connectOk)
{
    DialogButtons b;
    auto *row = new QHBoxLayout;
    b.ok = named(new QPushButton(formText(0, 1, 1), dialog), "OkBtn");
    b.cancel = named(new QPushButton(formText(0, 1, 2), dialog), "CanBtn");
    b.ok->setDefault(true);
    row->addStretch();
    row->addWidget(b.ok);
    row->addWidget(b.cancel);
    layout->addLayout(row);
    if (connectOk)
        QObject::connect(b.ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(b.cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return b;
}

// The sizes passed here are one more than the longest text expected: 2 for the single letter of
// ID1, 9 for the eight characters of ID2, 255 for the 254 of the modem boxes, 4 for "$2C". A
// longer box needs a larger size here as well.
std::string iniRead(const char *section, const char *key, const std::string &def, int size, const QString &file)
{
    std::string value;
    common::IniReadString(section, key, def, size, file, value);
    return value;
}

} // namespace

// ---- Terminal address ------------------------------------------------------

TSetTermAdd::TSetTermAdd(QWidget *owner, const QString &settingsPath) : QDialog(owner), settingsPath_(settingsPath)
{
    setObjectName(QStringLiteral("SetTermAdd"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    LbID1 = named(new QLabel(this), "LbID1");
    LbID2 = named(new QLabel(this), "LbID2");
    EdID1 = named(new controls::TEcrNameEdit(this), "EdID1");
    EdID2 = named(new controls::TEcrNameEdit(this), "EdID2");
    // Capitals (and digits in ID2) typed without the input method; any other
    // text, or a longer one, is refused whole with the word why.
    MakeTerminalIdEdit(EdID1, 1, false);
    MakeTerminalIdEdit(EdID2, 8, true);
    form->addRow(LbID1, EdID1);
    form->addRow(LbID2, EdID2);
    // QFormLayout sets the buddy itself only for a caption it makes from a string. For a ready
    // label it has to be set by hand, or a mnemonic in the caption would not lead to the box.
    LbID1->setBuddy(EdID1);
    LbID2->setBuddy(EdID2);
    layout->addLayout(form);
    const DialogButtons buttons = addButtons(this, layout, true);
    OkBtn = buttons.ok;
    CanBtn = buttons.cancel;
    FormCreate();
}

// Runs at the end of the constructor, since it writes into labels and boxes without testing that
// they exist.
void TSetTermAdd::FormCreate()
{
    applyIniFont(this, settingsPath_, 8);
    helpKeyFor(this);
    setWindowTitle(formText(1, 2, 1));
    LbID1->setText(formText(1, 2, 2));
    LbID2->setText(formText(1, 2, 3));
    // Without a stored address the dialog starts with "A" in the first box and nothing in the
    // second.
    EdID1->setBytes(iniRead("TerminalAddress", "ID1", "A", 2, settingsPath_));
    EdID2->setBytes(iniRead("TerminalAddress", "ID2", "", 9, settingsPath_));
}

// Checks characters and not lengths, which the boxes limit. Empty texts pass because the loops
// then have nothing to refuse: "A" with "12B" is valid, "A" with "12b" is not, and accented or
// full-width letters fail the range test.
bool TSetTermAdd::validAddress(const QString &id1, const QString &id2)
{
    for (const QChar c : id1)
        if (c < QLatin1Char('A') || c > QLatin1Char('Z'))
            return false;
    for (const QChar c : id2)
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))))
            return false;
    return true;
}

// Returns false when the dialog has to stay open. The address is checked before the file is
// touched, so a refused one writes nothing.
bool TSetTermAdd::FormCloseQuery()
{
    if (!validAddress(EdID1->text(), EdID2->text())) {
        common::ui::DialogService::error(this, windowTitle(), formText(1, 900, 1));
        return false;
    }
    // The present file is loaded first and two keys are replaced in it, so that the document saved
    // is not made of those two keys alone.
    common::IniDocument ini;
    ini.load(settingsPath_);
    ini.setValue("TerminalAddress", "ID1", toBytes(EdID1->text()));
    ini.setValue("TerminalAddress", "ID2", toBytes(EdID2->text()));
    return saveSettingsFile(this, ini, settingsPath_);
}

// QDialog's accept and reject both end here. Returning without calling the base keeps the dialog
// open with the typed text in place; a result other than Accepted skips both check and save.
void TSetTermAdd::done(int result)
{
    if (result == QDialog::Accepted && !FormCloseQuery())
        return;
    QDialog::done(result);
}

// ---- Modem -----------------------------------------------------------------

TModemSet::TModemSet(QWidget *owner, const QString &settingsPath) : QDialog(owner), settingsPath_(settingsPath)
{
    setObjectName(QStringLiteral("ModemSet"));
    auto *layout = new QVBoxLayout(this);
    Net_UseModem = named(new QCheckBox(this), "Net_UseModem");
    layout->addWidget(Net_UseModem);
    auto *form = new QFormLayout;
    Net_TelNoLb = named(new QLabel(this), "Net_TelNoLb");
    Net_TelNoEdt = named(new controls::TEcrNameEdit(this), "Net_TelNoEdt");
    Net_ModemInitLb = named(new QLabel(this), "Net_ModemInitLb");
    Net_ModemInitEdt = named(new controls::TEcrNameEdit(this), "Net_ModemInitEdt");
    Net_ModemSetupLb = named(new QLabel(this), "Net_ModemSetupLb");
    Net_ModemSetupEdt = named(new controls::TEcrNameEdit(this), "Net_ModemSetupEdt");
    // What the modem is sent: ASCII (full-width forms read as it), or refused whole.
    for (controls::TEcrNameEdit *edit : {Net_TelNoEdt, Net_ModemInitEdt, Net_ModemSetupEdt})
        MakeAsciiEdit(edit, 254);
    form->addRow(Net_TelNoLb, Net_TelNoEdt);
    form->addRow(Net_ModemInitLb, Net_ModemInitEdt);
    form->addRow(Net_ModemSetupLb, Net_ModemSetupEdt);
    // Each caption names its box, also while the boxes are off with the modem.
    Net_TelNoLb->setBuddy(Net_TelNoEdt);
    Net_ModemInitLb->setBuddy(Net_ModemInitEdt);
    Net_ModemSetupLb->setBuddy(Net_ModemSetupEdt);
    layout->addLayout(form);
    Net_ModemSetBtn = named(new QPushButton(this), "Net_ModemSetBtn");
    layout->addWidget(Net_ModemSetBtn, 0, Qt::AlignRight);
    // OK is not connected to accept here: OkBtnClick calls it after a good save, and a second
    // connection would close the dialog after a failed one too.
    const DialogButtons buttons = addButtons(this, layout, false);
    OkBtn = buttons.ok;
    CanBtn = buttons.cancel;
    connect(OkBtn, &QPushButton::clicked, this, &TModemSet::OkBtnClick);
    // The clicked signal comes from the user and not from setChecked, so FormCreate has to call
    // Net_DispModemItems itself after it has set the box.
    connect(Net_UseModem, &QCheckBox::clicked, this, &TModemSet::Net_UseModemClick);
    connect(Net_ModemSetBtn, &QPushButton::clicked, this, &TModemSet::Net_ModemSetBtnClick);
    FormCreate();
}

void TModemSet::FormCreate()
{
    applyIniFont(this, settingsPath_, 8);
    helpKeyFor(this);
    setWindowTitle(formText(1, 7, 1));
    Net_UseModem->setText(formText(1, 7, 2));
    Net_TelNoLb->setText(formText(1, 7, 3));
    Net_ModemInitLb->setText(formText(1, 7, 4));
    Net_ModemSetupLb->setText(formText(1, 7, 5));
    Net_ModemSetBtn->setText(formText(1, 7, 6));
    // Exactly "1" ticks the box; any other stored value counts as no modem.
    Net_UseModem->setChecked(iniRead("Modem", "UseModem", "0", 2, settingsPath_) == "1");
    Net_DispModemItems();
    Net_TelNoEdt->setBytes(iniRead("Modem", "TelNo", "", 255, settingsPath_));
    // The two command boxes fall back to items 7 and 8 of the form's own texts when the file has
    // no such key.
    Net_ModemInitEdt->setBytes(iniRead("Modem", "InitModem", formTextBytes(1, 7, 7).toStdString(), 255, settingsPath_));
    Net_ModemSetupEdt->setBytes(iniRead("Modem", "SetupModem", formTextBytes(1, 7, 8).toStdString(), 255, settingsPath_));
}

// Disabled boxes keep their text, so turning the modem off and on again loses nothing. The casts
// give the list one element type, without which the loop would not compile.
void TModemSet::Net_DispModemItems()
{
    const bool on = Net_UseModem->isChecked();
    for (QWidget *w : {static_cast<QWidget *>(Net_TelNoLb), static_cast<QWidget *>(Net_TelNoEdt),
                       static_cast<QWidget *>(Net_ModemInitLb), static_cast<QWidget *>(Net_ModemInitEdt),
                       static_cast<QWidget *>(Net_ModemSetupLb), static_cast<QWidget *>(Net_ModemSetupEdt),
                       static_cast<QWidget *>(Net_ModemSetBtn)})
        w->setEnabled(on);
}

void TModemSet::Net_UseModemClick()
{
    // A click that arrives while the widgets are being switched is ignored.
    if (inClick_)
        return;
    inClick_ = true;
    Net_DispModemItems();
    inClick_ = false;
}

// The texts are saved even when the modem is unticked, so they are there again when it is next
// turned on.
void TModemSet::OkBtnClick()
{
    // The four values in one rewrite: a failed one keeps all four as they were.
    common::IniDocument ini;
    ini.load(settingsPath_);
    ini.setValue("Modem", "UseModem", Net_UseModem->isChecked() ? "1" : "0");
    ini.setValue("Modem", "TelNo", Net_TelNoEdt->Bytes());
    ini.setValue("Modem", "InitModem", Net_ModemInitEdt->Bytes());
    ini.setValue("Modem", "SetupModem", Net_ModemSetupEdt->Bytes());
    if (saveSettingsFile(this, ini, settingsPath_))
        accept();
}

// Sends the setup command as it stands in the box, saved or not, closed with CR LF. Status 1
// brings up the error box; other results are passed over without a message.
void TModemSet::Net_ModemSetBtnClick()
{
    const std::string command = Net_ModemSetupEdt->Bytes() + "\r\n";
    const int32_t status = sendModemCommand(QByteArray::fromStdString(command), settingsPath_, formText(1, 3, 35));
    if (status == 1)
        common::ui::DialogService::error(this, windowTitle(), withPortFault(formText(1, 900, 2)));
}

// ---- Network option --------------------------------------------------------

TSetOption::TSetOption(QWidget *owner, const QString &settingsPath) : QDialog(owner), settingsPath_(settingsPath)
{
    setObjectName(QStringLiteral("SetOption"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    LbID1 = named(new QLabel(this), "LbID1");
    EdtSeparator = named(new controls::TNumberSpinBox(this), "EdtSeparator");
    EdtSeparator->setDisplayIntegerBase(16);
    // One byte: the conversion sends the separator as one character (a
    // larger value was saved and read back as another).
    EdtSeparator->setRange(0, 0xFF);
    form->addRow(LbID1, EdtSeparator);
    LbID1->setBuddy(EdtSeparator);
    layout->addLayout(form);
    const DialogButtons buttons = addButtons(this, layout, true);
    OkBtn = buttons.ok;
    CanBtn = buttons.cancel;
    FormCreate();
}

// A leading "$" means hexadecimal, otherwise the text is read as decimal: "$2C" and "44" both give
// 44. An empty text or a lone "$" fails to convert and gives 44 as well. The range is not checked
// here; the spin box bounds the number when it is set.
int TSetOption::parseSeparator(const std::string &value)
{
    const QByteArray text = QByteArray::fromStdString(value).trimmed();
    bool ok = false;
    const int n = text.startsWith('$') ? text.mid(1).toInt(&ok, 16) : text.toInt(&ok, 10);
    return ok ? n : 44;
}

// Pads to two capital hexadecimal digits, so 9 becomes "$09" and 44 becomes "$2C". That form reads
// back through parseSeparator to the same number and fits the size FormCreate reads with.
std::string TSetOption::formatSeparator(int value)
{
    return "$" + QByteArray::number(value, 16).toUpper().rightJustified(2, '0').toStdString();
}

void TSetOption::FormCreate()
{
    applyIniFont(this, settingsPath_, 8);
    helpKeyFor(this);
    setWindowTitle(formText(1, 6, 1));
    LbID1->setText(formText(1, 6, 2));
    EdtSeparator->setValue(parseSeparator(iniRead("Other", "Separator", "$2C", 4, settingsPath_)));
}

void TSetOption::done(int result)
{
    if (result == QDialog::Accepted) {
        common::IniDocument ini;
        ini.load(settingsPath_);
        ini.setValue("Other", "Separator", formatSeparator(EdtSeparator->value()));
        // Leaving before the base call keeps the dialog open after a failed save, with the chosen
        // value still in the box.
        if (!saveSettingsFile(this, ini, settingsPath_))
            return;
    }
    QDialog::done(result);
}

// ---- Report value options --------------------------------------------------

TOptionValue::TOptionValue(QWidget *owner, const QString &settingsPath) : QDialog(owner), settingsPath_(settingsPath)
{
    setObjectName(QStringLiteral("OptionValue"));
    auto *layout = new QVBoxLayout(this);
    // Takes the member pointers by reference because it fills them in; title and label are item
    // numbers among the texts of form 11.
    auto group = [&](QGroupBox *&box, QSpinBox *&edit, const char *boxName, const char *editName, int title, int label) {
        box = named(new QGroupBox(formText(1, 11, title), this), boxName);
        auto *row = new QHBoxLayout(box);
        edit = named(new controls::TNumberSpinBox(box), editName);
        // A stored number outside 0 to 9 is bounded when FormCreate sets it: 12 shows as 9, and OK
        // then saves 9.
        edit->setRange(0, 9);
        auto *caption = new QLabel(formText(1, 11, label), box);
        caption->setBuddy(edit);
        row->addWidget(caption);
        row->addWidget(edit);
        layout->addWidget(box);
    };
    group(ValueGb, ValueEdt, "ValueGb", "ValueEdt", 2, 3);
    group(QtyGb, QtyEdt, "QtyGb", "QtyEdt", 4, 5);
    group(CountGb, CountEdt, "CountGb", "CountEdt", 6, 7);
    group(PersonsGb, PersonsEdt, "PersonsGb", "PersonsEdt", 8, 9);
    ErrMessCkBx = named(new QCheckBox(formText(1, 11, 10), this), "ErrMessCkBx");
    layout->addWidget(ErrMessCkBx);
    const DialogButtons buttons = addButtons(this, layout, false);
    OkBtn = buttons.ok;
    CanBtn = buttons.cancel;
    HlpBtn = named(new QPushButton(formText(0, 1, 4), this), "HlpBtn");
    // The last item of the layout is the row addButtons has just appended. Anything added to the
    // layout between the two calls would make this reach the wrong item, whose layout() may be
    // null.
    layout->itemAt(layout->count() - 1)->layout()->addWidget(HlpBtn);
    connect(OkBtn, &QPushButton::clicked, this, &TOptionValue::OkBtnClick);
    connect(HlpBtn, &QPushButton::clicked, this, &TOptionValue::HlpBtnClick);
    FormCreate();
}

void TOptionValue::FormCreate()
{
    // The Help button is off when there is no page for this dialog to show.
    HlpBtn->setEnabled(helpPageExists(kHelpContext));
    setWindowTitle(formText(1, 11, 1));
    applyIniFont(this, settingsPath_, 9);
    helpKeyFor(this, [] { return kHelpContext; });
    ValueEdt->setValue(common::IniReadInt("Value_Options", "Value_NoOfDecimal", 2, settingsPath_));
    QtyEdt->setValue(common::IniReadInt("Value_Options", "Qty_NoOfDecimal", 3, settingsPath_));
    CountEdt->setValue(common::IniReadInt("Value_Options", "Count_NoOfDecimal", 0, settingsPath_));
    // The persons box is stored under the key "Cover_NoOfDecimal", unlike its widget's name. The
    // read here and the write in OkBtnClick must keep using the same key.
    PersonsEdt->setValue(common::IniReadInt("Value_Options", "Cover_NoOfDecimal", 0, settingsPath_));
    ErrMessCkBx->setChecked(common::IniRead("Value_Options", "NoEdfErr_Display", "0", settingsPath_) == "1");
}

// The five values go out in one save, and the dialog stays open if it fails.
void TOptionValue::OkBtnClick()
{
    common::IniDocument ini;
    ini.load(settingsPath_);
    ini.setValue("Value_Options", "Value_NoOfDecimal", std::to_string(ValueEdt->value()));
    ini.setValue("Value_Options", "Qty_NoOfDecimal", std::to_string(QtyEdt->value()));
    ini.setValue("Value_Options", "Count_NoOfDecimal", std::to_string(CountEdt->value()));
    ini.setValue("Value_Options", "Cover_NoOfDecimal", std::to_string(PersonsEdt->value()));
    ini.setValue("Value_Options", "NoEdfErr_Display", ErrMessCkBx->isChecked() ? "1" : "0");
    if (saveSettingsFile(this, ini, settingsPath_))
        accept();
}

void TOptionValue::HlpBtnClick() { showHelpContext(kHelpContext); }

} // namespace varrow
