// The serial port as a byte transport (QSerialPort on the UI thread).
#pragma once

#include "comm/link/bytetransport.h"

#include <QMap>
#include <QSerialPort>

namespace varrow::link {

// Device path of port "Com"N: the environment variable VARROW_SERIAL_DEVICES
// ("Com1=/dev/pts/7;Com2=...") first, then section "SerialDevices" of the
// user's own orvik.ini where the program folder is not the user's (see
// common::ProgramSettingsFile), then of orvik.ini
// in programFolder, else /dev/ttyS<N-1>.
QString SerialDevicePath(int portNo, const QString &programFolder);
// The device VARROW_SERIAL_DEVICES maps port "Com"N to; empty when it names none.
QString SerialDeviceFromEnvironment(int portNo);
// The folder of the library (or of the program that holds this code).
QString LinkProgramFolder();

class SerialTransport : public ByteTransport {
    Q_OBJECT
public:
    explicit SerialTransport(QObject *parent = nullptr);
    ~SerialTransport() override;

    bool open(const PortSettings &settings, QString *error) override;
    void close() override;
    bool isOpen() const override;
    bool write(const QByteArray &bytes) override;
    qint64 bytesAvailable() const override;
    QByteArray read(qint64 maxBytes) override;
    void purge() override;
    // Clear-to-send; on when the device cannot report it (pseudo-terminals).
    bool clearToSend() override;
    QString faultText() const override { return fault_; }

    QSerialPort &port() { return port_; }

private:
    void onError(QSerialPort::SerialPortError error);
    // The fault line of the port's device (text-table item 1/900/item).
    QString faultLine(int item, const QString &reason = QString()) const;

    QSerialPort port_;
    bool linesUnsupported_ = false;
    int portNo_ = 0;
    QString device_;
    QString fault_;
};

} // namespace varrow::link
