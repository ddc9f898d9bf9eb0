// TComSend: writes one command text to a modem and shows its answer.
#pragma once

#include "comm/link/comdiag.h"

class QWidget;

namespace varrow::link {

class LinkWindow;

class TComSend : public TComDiag {
    Q_OBJECT
public:
    TComSend(const QString &statusCaption, const QByteArray &commandText, const QString &settingsFile,
             QObject *parent = nullptr);

    QByteArray CommandText;
    QString StatusCaption;

    // The work done when the window becomes visible: shows StatusCaption, writes
    // CommandText, waits 8 x 100 ms and shows the answer (bytes below 32 as blanks)
    // for 1200 ms when at least 2 bytes came.
    void Run();
    // Readies a link window for the send: buttons disabled, trees hidden, Run() as
    // its job (the window closes itself when Run() returns).
    void Prepare(LinkWindow &window);
    // Shows the link window modally (parent: the caller's window), runs Run() once
    // it is visible and closes it; the caller opens and closes the port around it.
    int Exec(QWidget *parent);
};

} // namespace varrow::link
