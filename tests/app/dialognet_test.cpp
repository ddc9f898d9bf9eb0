// Every dialog and question the editor windows open from their buttons: once
// one closes, however it is closed, the editor that opened it has the
// keyboard again and the next key the user types reaches it.
#include "editorwindows.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QToolButton>
#include <QWindow>

#include <algorithm>
#include <cstdio>

namespace apptest {
namespace {

// How a dialog or question is closed.
enum class Way { Escape, Accept, No };

const char *wayName(Way w) { return w == Way::Escape ? "Escape" : w == Way::Accept ? "OK/Yes" : "No"; }

// A menu that pops up, else the dialog in front: the modal one, else a
// dialog window that shows.
QWidget *inFront()
{
    if (QWidget *popup = QApplication::activePopupWidget())
        return popup;
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<QDialog *>(w) && w->isVisible())
            return w;
    return nullptr;
}

// The button that closes the dialog the way given; null when it has none.
QAbstractButton *closingButton(QWidget *dialog, Way way)
{
    if (auto *box = qobject_cast<QMessageBox *>(dialog)) {
        if (way == Way::No)
            return box->button(QMessageBox::No);
        for (auto b : {QMessageBox::Yes, QMessageBox::Ok, QMessageBox::Save, QMessageBox::Open, QMessageBox::Retry})
            if (QAbstractButton *button = box->button(b))
                return button;
        return nullptr;
    }
    if (way == Way::No)
        return nullptr;
    for (QDialogButtonBox *bar : dialog->findChildren<QDialogButtonBox *>())
        for (QAbstractButton *b : bar->buttons())
            if (bar->buttonRole(b) == QDialogButtonBox::AcceptRole && b->isEnabled() && b->isVisible())
                return b;
    for (QPushButton *b : dialog->findChildren<QPushButton *>()) {
        const QString name = b->objectName().toLower(), text = b->text().remove(QLatin1Char('&')).toLower();
        if ((name == QLatin1String("okbtn") || text == QLatin1String("ok")) && b->isEnabled() && b->isVisible())
            return b;
    }
    return nullptr;
}

// Closes each menu, dialog and question that comes up, the way given: Escape
// typed into it, or its OK / Yes / No clicked (a file dialog gets the file
// given first). One the way leaves open (OK refused, no No button) is closed
// with Escape; one that stays even so, by its window's close (counted).
class DialogCloser {
public:
    DialogCloser(Way way, QString file) : way_(way), file_(std::move(file))
    {
        timer_.setInterval(2);
        QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
        timer_.start();
    }
    QStringList seen;          // the dialogs and questions, by title and kind
    int forced = 0;            // closed by their window's close
    bool offeredNo = false;    // a question with No came

private:
    void tick()
    {
        QWidget *d = inFront();
        if (!d || !d->isVisible())
            return;
        if (qobject_cast<QMenu *>(d)) {
            QTest::keyClick(d, Qt::Key_Escape);
            return;
        }
        if (d != last_) {
            // One met again once its answer was given (a file name that
            // asks again after No) is closed with Escape this time.
            again_ = std::any_of(acted_.begin(), acted_.end(), [d](const QPointer<QWidget> &a) { return a == d; });
            acted_ << QPointer<QWidget>(d);
            last_ = d;
            tries_ = 0;
            seen << d->windowTitle() + QLatin1Char(' ') + QLatin1String(d->metaObject()->className());
            if (auto *box = qobject_cast<QMessageBox *>(d); box && box->button(QMessageBox::No))
                offeredNo = true;
        }
        const int step = tries_++;
        if (step == 2 && way_ != Way::Escape && !again_) {
            if (auto *files = qobject_cast<QFileDialog *>(d)) {
                // The file's name typed, then Enter.
                if (auto *name = files->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))) {
                    QPointer<QLineEdit> edit(name);
                    // An export writes a file of its own, so that the next
                    // import still reads the workbook given.
                    const QString file = files->acceptMode() == QFileDialog::AcceptSave
                                             ? file_ + QStringLiteral(".out.csv") : file_;
                    QTimer::singleShot(0, [edit, file] {
                        if (!edit)
                            return;
                        edit->setFocus();
                        edit->clear();
                        QTest::keyClicks(edit, file);
                        QTest::keyClick(edit, Qt::Key_Return);
                    });
                    return;
                }
            }
            if (QAbstractButton *b = closingButton(d, way_)) {
                QPointer<QAbstractButton> button(b);
                // Clicked once this look is over, so that a dialog the click
                // opens in its turn is met by the next looks.
                QTimer::singleShot(0, [button] {
                    if (button)
                        QTest::mouseClick(button, Qt::LeftButton);
                });
                return;
            }
        }
        if (((way_ == Way::Escape || again_) && step == 2) || step == 60 || step == 120) {
            QWidget *to = QApplication::focusWidget();
            QTest::keyClick(to && to->window() == d ? to : d, Qt::Key_Escape);
        } else if (step == 200) {
            ++forced;
            d->close();
        }
    }
    Way way_;
    QString file_;
    QTimer timer_;
    QPointer<QWidget> last_;
    QList<QPointer<QWidget>> acted_;
    bool again_ = false;
    int tries_ = 0;
};

// Notes the widgets that receive key presses.
class KeyWatch : public QObject {
public:
    KeyWatch() { qApp->installEventFilter(this); }
    ~KeyWatch() override { qApp->removeEventFilter(this); }
    QList<QPointer<QWidget>> receivers;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress && watched->isWidgetType())
            receivers << static_cast<QWidget *>(watched);
        return false;
    }
};

bool waitUntil(const std::function<bool()> &done, int ms = 3000)
{
    for (int i = 0; i < ms / 5 && !done(); ++i)
        QTest::qWait(5);
    return done();
}

class DialogNet : public EditorWindows {
protected:
    // A key typed as a user types it, into the window that has the keyboard:
    // empty when a control of the editor window took it, else the fault.
    static QString keyboardFault(orvik::TMainForm &f, QMdiSubWindow *sub)
    {
        // The keyboard comes back once the closing is through.
        waitUntil([&] { return QGuiApplication::focusWindow() == f.windowHandle(); }, 500);
        QWindow *has = QGuiApplication::focusWindow();
        if (!has)
            return QStringLiteral("no window has the keyboard");
        KeyWatch watch;
        QTest::keyClick(has, Qt::Key_Shift);
        QApplication::processEvents();
        // The editor's own window, or the key sheet window that goes with it.
        auto editorOf = [](QWidget *w) -> job::EditorBase * {
            for (; w; w = w->parentWidget())
                if (auto *s = qobject_cast<QMdiSubWindow *>(w))
                    return qobject_cast<job::EditorBase *>(s->widget());
            return nullptr;
        };
        auto *editor = qobject_cast<job::EditorBase *>(sub->widget());
        for (const QPointer<QWidget> &w : watch.receivers) {
            job::EditorBase *took = w ? editorOf(w) : nullptr;
            if (took && editor && (took == editor || took->ImageOwner() == editor || editor->ImageOwner() == took))
                return {};
        }
        QWidget *active = QApplication::activeWindow();
        QWidget *focus = QApplication::focusWidget();
        return QStringLiteral("the key went to \"%1\" (%2) in the window \"%3\"")
            .arg(focus ? focus->objectName() : QString(), focus ? QLatin1String(focus->metaObject()->className()) : QString(),
                 active ? active->windowTitle() : has->title());
    }

    // Every button of every editor window of the sample that opens a dialog,
    // a question or a menu, each way closed; the faults.
    QStringList walk(const char *sample)
    {
        QStringList faults;
        orvik::TMainForm *f = openSample(sample, QStringLiteral("N") + QLatin1String(sample));
        if (!f)
            return {QStringLiteral("no sample %1").arg(QLatin1String(sample))};
        const bool trace = qEnvironmentVariableIsSet("NET_TRACE");
        for (job::TActionA *e : f->jobs()->Entries()) {
            if (!e->isEnabled())
                continue;
            {
                DialogCloser opening(Way::Escape, file_);
                openEditEntry(*f, e);
                waitUntil([] { return !inFront(); });
            }
            for (QMdiSubWindow *s : f->mdiArea()->subWindowList()) {
                auto *editor = qobject_cast<job::EditorBase *>(s->widget());
                if (!editor)
                    continue;
                const QString window = s->windowTitle();
                const std::vector<QPointer<QAbstractButton>> buttons = editorPushButtons(editor);
                QPointer<QMdiSubWindow> sub(s);
                for (const QPointer<QAbstractButton> &b : buttons) {
                    bool offeredNo = false;
                    for (Way way : {Way::Escape, Way::Accept, Way::No}) {
                        if (!sub || !b || !b->isVisible() || !b->isEnabled() || (way == Way::No && !offeredNo))
                            break;
                        const QString what = QStringLiteral("%1 / %2 / %3 (%4), %5")
                                                 .arg(QLatin1String(sample), window, b->text().remove(QLatin1Char('&')),
                                                      b->objectName(), QLatin1String(wayName(way)));
                        if (trace)
                            std::fprintf(stderr, "%s\n", qPrintable(what));
                        f->mdiArea()->setActiveSubWindow(sub);
                        QStringList seen;
                        {
                            DialogCloser closer(way, file_);
                            QTest::mouseClick(b, Qt::LeftButton);
                            waitUntil([] { return !inFront(); });
                            seen = closer.seen;
                            offeredNo = offeredNo || closer.offeredNo;
                            if (closer.forced)
                                faults << what + QStringLiteral(": a dialog stayed after Escape");
                        }
                        if (trace)
                            std::fprintf(stderr, "    %s\n", qPrintable(seen.join(QStringLiteral(", "))));
                        if (seen.isEmpty())
                            break;   // the button opens nothing
                        ++closed_;
                        if (!sub)
                            break;
                        if (const QString fault = keyboardFault(*f, sub); !fault.isEmpty()) {
                            faults << what + QStringLiteral(" (") + seen.join(QStringLiteral(", ")) +
                                          QStringLiteral("): ") + fault;
                            f->activateWindow();
                            EXPECT_TRUE(QTest::qWaitForWindowActive(f));
                        }
                    }
                }
            }
            // Closed without saving what the answers changed.
            DialogCloser closing(Way::No, file_);
            closeEditorWindows(*f);
        }
        return faults;
    }
    QString file_;
    int closed_ = 0;   // dialogs met and closed
};

// Each button of every editor window of one sample of each family that opens
// a dialog, a question or a menu, the dialog closed with Escape, with OK or
// Yes (a file dialog given a file of the job's folder) and with No where it
// asks: a key typed next reaches the editor window (before, after some of
// them no window had the keyboard).
TEST_F(DialogNet, EveryDialogAnEditorOpensGivesTheKeyboardBack)
{
    writeFile(QStringLiteral("net.csv"), "PLU Code,PLU Name\r\n20,NET 20\r\n");
    file_ = path(QStringLiteral("net.csv"));
    QStringList faults;
    for (const char *sample : {"ORV101.EDF", "ORV150.EDF", "ORVK203.EDF", "ORVK210.EDF", "ORVK220.EDF"}) {
        SCOPED_TRACE(sample);
        faults << walk(sample);
        BoxAnswers no({QMessageBox::No, QMessageBox::No, QMessageBox::No});
        form_->jobs()->AFile_CloseExecute();
    }
    EXPECT_GT(closed_, 50);
    EXPECT_TRUE(faults.isEmpty()) << faults.size() << " faults:\n" << faults.join(QLatin1Char('\n')).toStdString();
}

}  // namespace
}  // namespace apptest
