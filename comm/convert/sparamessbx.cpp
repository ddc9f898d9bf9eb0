/*
 * Shows a small window while one conversion runs on the window's own thread. Showing the dialog
 * queues StJob, which calls the converter; the converter reports back through the ProgressSink
 * methods, and these update the label and gauge. Since the job holds the thread, repaintNow has to
 * paint and let Qt handle its events in between. When the job has ended the dialog accepts itself,
 * except after a successful JobFlashPrb, which waits for the user.
 */
#include "comm/convert/sparamessbx.h"

#include "comm/convert/convutil.h"
#include "comm/services.h"

#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace varrow::convert {

namespace {

constexpr int kRepaintMs = 50;

} // namespace

TSParaMessBx* SParaMessBx = nullptr;

TSParaMessBx::TSParaMessBx(const QString& settingsPath, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      converter_(settingsPath.toLocal8Bit().toStdString())
{
    setObjectName(QStringLiteral("SParaMessBx"));
    SParaMessBx = this;
    setFixedSize(288, 102);
    // The converter is a member and keeps a plain pointer back to its dialog, so the two end
    // together.
    converter_.progress = this;

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    Panel2 = new QFrame(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setAutoFillBackground(true);
    QPalette navy = Panel2->palette();
    navy.setColor(QPalette::Window, QColor(0, 0, 128));
    Panel2->setPalette(navy);
    auto* panel2Layout = new QVBoxLayout(Panel2);
    LbSts1 = new QLabel(QStringLiteral("Please Wait"), Panel2);
    LbSts1->setObjectName(QStringLiteral("LbSts1"));
    LbSts1->setAlignment(Qt::AlignCenter);
    panel2Layout->addWidget(LbSts1);
    layout->addWidget(Panel2);

    Panel3 = new QFrame(this);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    Panel3->setFrameShape(QFrame::Panel);
    Panel3->setFrameShadow(QFrame::Sunken);
    auto* panel3Layout = new QVBoxLayout(Panel3);
    panel3Layout->setContentsMargins(1, 1, 1, 1);
    Gauge1 = new QProgressBar(Panel3);
    Gauge1->setObjectName(QStringLiteral("Gauge1"));
    Gauge1->setAccessibleName(QStringLiteral("Progress"));
    Gauge1->setRange(0, 100);
    Gauge1->setValue(0);
    Gauge1->setAlignment(Qt::AlignCenter);
    panel3Layout->addWidget(Gauge1);
    layout->addWidget(Panel3);

    LbSts2 = new QLabel(this);
    LbSts2->setObjectName(QStringLiteral("LbSts2"));
    LbSts2->setAlignment(Qt::AlignCenter);
    LbSts2->setWordWrap(true);
    layout->addWidget(LbSts2);

    CloseBtn = new QPushButton(formText(0, 1, 14), this);
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
    CloseBtn->hide();
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(CloseBtn, 0, Qt::AlignCenter);

    FormCreate(settingsPath);
}

TSParaMessBx::~TSParaMessBx()
{
    // An older dialog destroyed after a newer one was made must leave the newer one's pointer
    // alone.
    if (SParaMessBx == this)
        SParaMessBx = nullptr;
}

void TSParaMessBx::FormCreate(const QString& settingsPath)
{
    const std::string settings = settingsPath.toLocal8Bit().toStdString();
    QFont font(QString::fromLocal8Bit(iniReadString(settings, "Font", "Name", "MS Sans Serif", 30).c_str()));
    font.setPointSize(int(toIntDef(iniReadString(settings, "Font", "Size", "8", 4), 8)));
    setFont(font);
    // The heading is four points above the configured size: Size=8 gives 12 points, in bold.
    QFont big = font;
    big.setPointSize(font.pointSize() + 4);
    big.setBold(true);
    LbSts1->setFont(big);
    QPalette yellow = LbSts1->palette();
    yellow.setColor(QPalette::WindowText, QColor(255, 255, 0));
    LbSts1->setPalette(yellow);
    QFont gaugeFont = font;
    gaugeFont.setBold(true);
    Gauge1->setFont(gaugeFont);
}

void TSParaMessBx::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Qt sends a show event each time the window is shown again; the flag keeps a second one from
    // queuing the job twice.
    if (started_)
        return;
    started_ = true;
    // The job starts once the dialog is on screen, never inside show().
    QMetaObject::invokeMethod(this, &TSParaMessBx::StJob, Qt::QueuedConnection);
}

QString passedOverText(int64_t lines)
{
    return QStringLiteral("%1 data line(s) of the register matched no record of the model and were passed over").arg(lines);
}

void TSParaMessBx::StJob()
{
    if (converter_.running)
        return;
    // The window is painted once before the converter takes over the thread.
    repaintNow();
    converter_.stJob();
    // From here on reject() lets the user close the window, which the JobFlashPrb case below
    // depends on.
    finished_ = true;
    // setPosition drops updates that come too close together, so the gauge may stand short of its
    // end until it is set here.
    Gauge1->setValue(Gauge1->maximum());
    if (converter_.passedOver > 0)
        LbSts2->setText(passedOverText(converter_.passedOver));
    const int job = converter_.jobType;
    // The checksum replaces any text about passed-over lines. It is shown as at least four
    // upper-case hex digits: 0x1a2 becomes "01A2".
    if (job == JobFlashPrb || job == JobFlashPrbQuiet)
        LbSts2->setText(formText(1, 5, 19) + QStringLiteral("%1").arg(converter_.flashChecksum, 4, 16, QLatin1Char('0')).toUpper());
    if (job == JobFlashPrb && converter_.resultCode == ResultOk) {
        // The checksum stays until the user closes the window.
        setFixedSize(288, 140);
        CloseBtn->show();
        CloseBtn->setDefault(true);
        CloseBtn->setFocus();
        return;
    }
    // Queued, so the dialog closes after StJob has returned to the event loop.
    QMetaObject::invokeMethod(this, &QDialog::accept, Qt::QueuedConnection);
}

// Qt hides a visible window when its flags change, so this belongs before the dialog is shown.
void TSParaMessBx::setCloseBox(bool on)
{
    setWindowFlag(Qt::WindowCloseButtonHint, on);
    setWindowFlag(Qt::WindowSystemMenuHint, on);
}

// Both the Escape key and the title bar's close box lead here, and ignoring the call leaves the
// window open.
void TSParaMessBx::reject()
{
    // No cancel: the dialog closes itself when the job ends.
    if (finished_)
        QDialog::reject();
}

void TSParaMessBx::setStep(int textItem)
{
    LbSts2->setText(formText(1, 4, textItem));
    repaintNow();
}

void TSParaMessBx::setRange(int64_t max)
{
    // A negative maximum counts as 0, for which setPosition keeps the gauge at 0. The gauge itself
    // counts in thousandths, because QProgressBar takes int while the job's range has 64 bits.
    max_ = max > 0 ? max : 0;
    Gauge1->setRange(0, 1000);
    Gauge1->setValue(0);
    repaintNow();
}

void TSParaMessBx::setPosition(int64_t pos)
{
    if (lastPaint_.isValid() && lastPaint_.elapsed() < kRepaintMs)
        return;
    // Position 250 of 2000 gives 125 thousandths; a position beyond the maximum is held at 1000.
    int value = max_ > 0 ? int(std::min<int64_t>(pos, max_) * 1000 / max_) : 0;
    Gauge1->setValue(value);
    repaintNow();
}

// The timer restarts on every repaint, also those from setStep and setRange, so the next
// setPosition waits its 50 ms from there. processEvents delivers user input too, so slots of this
// dialog can run in the middle of a job.
void TSParaMessBx::repaintNow()
{
    lastPaint_.start();
    if (isVisible())
        repaint();
    QCoreApplication::processEvents();
}

} // namespace varrow::convert
