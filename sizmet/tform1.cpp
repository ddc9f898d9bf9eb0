/*
 * Builds a fixed-size window whose controls are a view of one Planner object. A control's signal
 * goes through forward(), which runs a single planner call and then mirror(), which copies the
 * planner's whole visible state back into the controls. Both share mirroring_: while mirror()
 * writes, the signals its writes cause are dropped, so a refresh is not taken for user input. The
 * constructor depends on its order: the controls exist before the handlers are bound, and the
 * planner's callbacks are set before FormCreate() runs.
 */
#include "sizmet/tform1.h"

#include "common/codepage.h"
#include "common/ui/dialogservice.h"
#include "common/version.h"
#include "sizmet/spinedit.h"

#include <QComboBox>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QStringList>

namespace sizmet {

namespace {

constexpr int kClientWidth = 746;
constexpr int kClientHeight = 519;
constexpr int kHintMilliseconds = 10000;

// The layout grid of the count panels.
constexpr int kPanelTop = 72;
constexpr int kPanelStep = 38;
constexpr int kPanelHeight = 34;
constexpr int kPanelWidth = 361;
// Each column is kPanelWidth wide: the left one ends at 8 + 361 = 369, 8 pixels before the right
// one, which ends at 738, 8 pixels before the window's edge.
constexpr int kColumnX[2] = {8, 377};

const char* const kCaption = "Sizmet";
const char* const kTcpHint = "Table Plan\nFTP\nUDP\nIRC KP Server and Local Receipt Server\n"
                             "TCP / KP Printer (Pellix / Trobb)";

QString shown(const std::string& text) { return QString::fromStdString(text); }

// Unlike shown(), which reads UTF-8, this passes each entry through common::DecodeText, so the
// model and board names must come this way.
QStringList shownList(const std::vector<std::string>& bytes)
{
    QStringList list;
    for (const std::string& item : bytes)
        list << common::DecodeText(item);
    return list;
}

QLabel* rightLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

// Refills the list when its texts or their order differ; an unchanged list keeps its entries.
void mirrorList(QComboBox* combo, const QStringList& items, int index)
{
    QStringList now;
    for (int i = 0; i < combo->count(); ++i)
        now << combo->itemText(i);
    if (now != items) {
        combo->clear();
        combo->addItems(items);
    }
    // Filling an empty combo box selects its first entry, so the index is set afterwards. An index
    // outside the list, such as 3 with three entries, becomes -1 and shows no choice.
    combo->setCurrentIndex(index >= 0 && index < items.size() ? index : -1);
}

}  // namespace

TForm1::TForm1(const QString& iniPath, QWidget* parent) : QMainWindow(parent), planner_(iniPath)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QString::fromLatin1(kCaption));
    // CustomizeWindowHint switches the default title bar off, so each wanted part is named. The
    // maximize button is left out because the size is fixed.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    QFont font(QStringLiteral("Sans Serif"), 8);
    font.setStyleHint(QFont::SansSerif);
    setFont(font);
    setFixedSize(kClientWidth, kClientHeight);
    buildControls();
    bindHandlers();

    // Set before FormCreate(), so that whatever it reports already has a dialog to go to. A
    // message box opened during a planner call takes the focus, but SpinEdit does not count that
    // as leaving the field, so left() does not start a second call.
    planner_.onNotAccepted = [this] {
        common::ui::DialogService::error(this, QString::fromLatin1(kCaption), QString::fromLatin1(kNotAccepted));
    };
    planner_.onConfigError = [this](const QString& text) {
        common::ui::DialogService::error(this, QString::fromLatin1(kCaption), text);
    };
    planner_.FormCreate();
    mirror();
    centreOnScreen();
}

void TForm1::buildControls()
{
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("ClientArea"));
    setCentralWidget(client);

    auto* modelLabel = rightLabel(QStringLiteral("Model "), client);
    modelLabel->setGeometry(16, 14, 56, 22);
    comboModel_ = new QComboBox(client);
    comboModel_->setObjectName(QStringLiteral("ComboModel"));
    comboModel_->setGeometry(76, 14, 270, 22);
    // The list drops down as a list of at most maxVisibleItems rows, in every style.
    comboModel_->setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
    modelLabel->setBuddy(comboModel_);

    auto* boardLabel = rightLabel(QStringLiteral("Memory Boards"), client);
    boardLabel->setGeometry(377, 14, 100, 22);
    comboBoards_ = new QComboBox(client);
    comboBoards_->setObjectName(QStringLiteral("Combboards"));
    comboBoards_->setGeometry(482, 14, 248, 22);
    QPalette white = comboBoards_->palette();
    white.setColor(QPalette::Base, Qt::white);
    comboBoards_->setPalette(white);
    boardLabel->setBuddy(comboBoards_);

    auto* bevel = new QFrame(client);
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Sunken);
    bevel->setGeometry(8, 44, kClientWidth - 16, 4);

    for (int column = 0; column < 2; ++column) {
        auto* heading = rightLabel(QStringLiteral("Free / Max"), client);
        // The offset 202 and width 155 repeat those of the label in buildCountPanel(), so that
        // heading and figures share their right edge; change them together.
        heading->setGeometry(kColumnX[column] + 202, 52, 155, 16);
    }
    // Even items go left and odd ones right: k = 5 lands in the right column on row 2, at y = 72 +
    // 2 * 38 = 148. Item 12 stands alone in the last row.
    for (int k = 0; k < kItemCount; ++k)
        buildCountPanel(client, k, kColumnX[k % 2], kPanelTop + (k / 2) * kPanelStep);

    // Thirteen items in two columns fill seven rows, so this is 72 + 7 * 38 + 6 = 344. The 7 is
    // written out and must follow kItemCount.
    const int reserveTop = kPanelTop + 7 * kPanelStep + 6;
    volmarButton_ = new QPushButton(QStringLiteral("Volmar Not Used"), client);
    volmarButton_->setObjectName(QStringLiteral("volmarbutton"));
    volmarButton_->setGeometry(16, reserveTop, 170, 26);
    // The number in the caption is plain text, as is the one in the TCP label. They equal
    // kVolmarReserve and kTcpReserve and do not follow a change there.
    volmarLabel_ = new QLabel(QStringLiteral("Keep for Volmar (65536)"), client);
    volmarLabel_->setObjectName(QStringLiteral("lblVolmar"));
    volmarLabel_->setGeometry(194, reserveTop, 175, 26);

    tcpButton_ = new QPushButton(QStringLiteral("TCP Function Not Used"), client);
    tcpButton_->setObjectName(QStringLiteral("TPlanButton"));
    tcpButton_->setGeometry(385, reserveTop, 170, 26);
    tcpButton_->setToolTip(QString::fromLatin1(kTcpHint));
    tcpButton_->setToolTipDuration(kHintMilliseconds);
    tcpLabel_ = new QLabel(QStringLiteral("Keep for TCP Function [262144]"), client);
    tcpLabel_->setObjectName(QStringLiteral("lblTcp"));
    tcpLabel_->setGeometry(563, reserveTop, 175, 26);

    auto* gaugePanel = new QFrame(client);
    gaugePanel->setFrameShape(QFrame::Panel);
    gaugePanel->setFrameShadow(QFrame::Sunken);
    gaugePanel->setGeometry(16, reserveTop + 38, kClientWidth - 32, 30);
    gauge_ = new QProgressBar(gaugePanel);
    gauge_->setObjectName(QStringLiteral("guageAll"));
    gauge_->setAccessibleName(QStringLiteral("Memory used"));
    gauge_->setGeometry(3, 3, kClientWidth - 38, 24);

    totalLabel_ = new QLabel(client);
    totalLabel_->setObjectName(QStringLiteral("lblTotalValue"));
    totalLabel_->setAlignment(Qt::AlignCenter);
    totalLabel_->setGeometry(16, reserveTop + 72, kClientWidth - 32, 18);

    resetButton_ = new QPushButton(QStringLiteral("All Reset"), client);
    resetButton_->setObjectName(QStringLiteral("Resetbutton"));
    resetButton_->setGeometry((kClientWidth - 120) / 2, reserveTop + 96, 120, 27);

    auto* version = new QLabel(QStringLiteral("Version ") + shown(common::OwnVersionString("ProductVersion")));
    version->setObjectName(QStringLiteral("lblVersion"));
    // The label was made without a parent; addWidget() makes the status bar its owner.
    statusBar()->addWidget(version);
    statusBar()->setSizeGripEnabled(false);
}

// Positions inside are relative to the panel. The field and its label are stored under k, the
// index by which bindHandlers() and mirror() reach them, so this must run for each k before either
// does.
void TForm1::buildCountPanel(QWidget* parent, int k, int x, int y)
{
    const ItemInfo& item = kItems[k];
    auto* panel = new QFrame(parent);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Raised);
    panel->setGeometry(x, y, kPanelWidth, kPanelHeight);

    // A label's "&" marks its shortcut: a plain "&" is written twice.
    auto* name = rightLabel(QString::fromLatin1(item.caption).replace(QLatin1Char('&'), QStringLiteral("&&")), panel);
    name->setGeometry(4, 6, 126, 22);
    auto* spin = new SpinEdit(panel);
    spin->setObjectName(QString::fromLatin1(item.control));
    spin->setGeometry(134, 6, 64, 22);
    spin->setMaxLength(item.maxLength);
    name->setBuddy(spin);
    auto* most = rightLabel(QString(), panel);
    // Drops the first four characters of the field's object name and puts lblMax in their place.
    most->setObjectName(QStringLiteral("lblMax") + QString::fromLatin1(item.control).mid(4));
    most->setGeometry(202, 6, 155, 22);
    spins_[k] = spin;
    maxLabels_[k] = most;
}

// The refresh follows even when the planner refused the input, so the controls go back to what it
// holds. A signal raised by mirror() itself returns at once.
template <typename Action>
void TForm1::forward(Action action)
{
    if (mirroring_)
        return;
    action();
    mirror();
}

void TForm1::bindHandlers()
{
    for (int k = 0; k < kItemCount; ++k) {
        SpinEdit* spin = spins_[k];
        // k is captured by value because the connection outlives the loop. The inner lambda may
        // capture by reference, since forward() runs it before returning.
        connect(spin, &SpinEdit::textChanged, this,
                [this, k](const QString& text) { forward([&] { planner_.editText(k, text.toStdString()); }); });
        connect(spin, &SpinEdit::left, this, [this, k] { forward([&] { planner_.spinExit(k); }); });
    }
    // activated is sent for a user's choice and not for setCurrentIndex(), so mirrorList() does
    // not set it off.
    connect(comboModel_, &QComboBox::activated, this,
            [this](int index) { forward([&] { planner_.chooseModel(index); }); });
    connect(comboBoards_, &QComboBox::activated, this,
            [this](int index) { forward([&] { planner_.chooseBoard(index); }); });
    connect(volmarButton_, &QPushButton::clicked, this, [this] { forward([&] { planner_.volmarbuttonClick(); }); });
    connect(tcpButton_, &QPushButton::clicked, this, [this] { forward([&] { planner_.TPlanButtonClick(); }); });
    connect(resetButton_, &QPushButton::clicked, this, [this] { forward([&] { planner_.ResetbuttonClick(); }); });
}

void TForm1::mirror()
{
    mirroring_ = true;
    mirrorList(comboModel_, shownList(planner_.modelList()), planner_.modelIndex());
    // Keeps at least one row visible if the planner's count is zero or negative.
    comboModel_->setMaxVisibleItems(std::max(1, planner_.dropDownCount()));
    mirrorList(comboBoards_, shownList(planner_.boardList()), planner_.boardIndex());
    for (int k = 0; k < kItemCount; ++k) {
        const CountField& field = planner_.field(k);
        // SpinEdit checks digits and length but not the range, so the text may be set before the
        // new range. An equal text is not set again, which leaves the cursor in place while the
        // user types.
        spins_[k]->setText(shown(field.text));
        spins_[k]->setRange(field.minimum, field.maximum);
        maxLabels_[k]->setText(shown(field.label));
    }
    const ReserveButton& volmar = planner_.volmarButton();
    volmarButton_->setText(shown(volmar.caption));
    volmarButton_->setEnabled(volmar.enabled);
    volmarLabel_->setVisible(volmar.labelVisible);
    volmarLabel_->setEnabled(volmar.labelEnabled);
    const ReserveButton& tcp = planner_.tcpButton();
    tcpButton_->setText(shown(tcp.caption));
    tcpLabel_->setVisible(tcp.labelVisible);
    totalLabel_->setText(shown(planner_.totalText()));
    const GaugeValues gauge = planner_.gauge();
    // The range comes first: QProgressBar ignores a value outside its current range.
    gauge_->setRange(0, gauge.maximum);
    gauge_->setValue(gauge.position);
    mirroring_ = false;
}

// Centres within the area left free by panels and task bars. size() leaves out the window frame,
// so the title bar is not counted. Without a primary screen the window stays where it is.
void TForm1::centreOnScreen()
{
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(0, 0), size());
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

}  // namespace sizmet
