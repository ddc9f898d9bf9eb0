/*
 * Shows a small modeless window with an abort button while print data is being made, and passes
 * the user's abort to the owner. One dialog at a time is tracked: showing a new one releases the
 * previous. Aborting does not close the window; it stays until it is released or destroyed.
 */
#include "keyprintabort.h"

#include "app/core/jobstate.h"
#include "app/formtext.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace keyboard {

namespace {

// QPointer turns null when the dialog is destroyed, for instance with its parent, so no dangling
// pointer is returned.
QPointer<TEditKeyPrintAbort> &current()
{
    static QPointer<TEditKeyPrintAbort> dialog;
    return dialog;
}

QString textOr(int section, int form, int item, const char *fallback)
{
    const QString t = orvik::FormText(section, form, item);
    return t.isEmpty() ? QString::fromLatin1(fallback) : t;
}

} // namespace

TEditKeyPrintAbort::TEditKeyPrintAbort(PrintAbortClient &owner, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint), owner_(owner)
{
    setObjectName(QStringLiteral("TEditKeyPrintAbort"));
    setModal(false);
    setWindowModality(Qt::NonModal);
    auto *layout = new QVBoxLayout(this);
    panel_ = new QLabel(textOr(10, 102, 61, "Now Print Data Making..."), this);
    panel_->setObjectName(QStringLiteral("Panel1"));
    panel_->setAlignment(Qt::AlignCenter);
    abortBtn_ = new QPushButton(textOr(0, 1, 3, "&Abort"), this);
    abortBtn_->setObjectName(QStringLiteral("AbortBtn"));
    layout->addWidget(panel_);
    layout->addWidget(abortBtn_, 0, Qt::AlignHCenter);
    connect(abortBtn_, &QPushButton::clicked, this, &TEditKeyPrintAbort::abortClicked);
    setFixedSize(273, 80);
    setFont(orvik::toQFont(orvik::jobState().Font));
}

TEditKeyPrintAbort *TEditKeyPrintAbort::Show(PrintAbortClient &owner, QWidget *parent, const QString &caption)
{
    Release();
    auto *dialog = new TEditKeyPrintAbort(owner, parent);
    dialog->setWindowTitle(caption);
    current() = dialog;
    dialog->show();
    if (parent) {
        const QRect area = parent->window()->geometry();
        // Centres on the parent's top-level window: for an 800 by 600 window at 0, 0 the 273 by 80
        // dialog moves to 263, 260.
        dialog->move(area.center() - dialog->rect().center());
    }
    return dialog;
}

TEditKeyPrintAbort *TEditKeyPrintAbort::Current() { return current().data(); }

void TEditKeyPrintAbort::Release()
{
    if (TEditKeyPrintAbort *d = current().data()) {
        current() = nullptr;
        d->hide();
        // Deferred, so a release during the button's own click does not destroy the sender while
        // its signal is running.
        d->deleteLater();
    }
}

// Escape and closing the window arrive here; the base reject is not called, so they count as an
// abort and leave the dialog open.
void TEditKeyPrintAbort::reject() { abortClicked(); }

void TEditKeyPrintAbort::abortClicked() { owner_.AbortPrint(); }

} // namespace keyboard
