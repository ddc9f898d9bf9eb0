// The serial port under the link: QSerialPort on the UI thread, ports "Com1".."Com8"
// mapped to device paths.
#include "comm/link/serialtransport.h"

#include "common/inifile.h"
#include "common/texttable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <cerrno>
#include <dlfcn.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcSerial, "varrow.link.serial", QtWarningMsg)

namespace varrow::link {

namespace {

QSerialPort::Parity toQt(Parity parity)
{
    switch (parity) {
    case Parity::Odd: return QSerialPort::OddParity;
    case Parity::Even: return QSerialPort::EvenParity;
    case Parity::None: break;
    }
    return QSerialPort::NoParity;
}

} // namespace

QString LinkProgramFolder()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void *>(&LinkProgramFolder), &info) && info.dli_fname)
        return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
    return QDir::currentPath();
}

QString SerialDeviceFromEnvironment(int portNo)
{
    const QString key = QStringLiteral("Com%1").arg(portNo);
    const QByteArray env = qgetenv("VARROW_SERIAL_DEVICES");
    for (const QByteArray &item : env.split(';')) {
        const int eq = item.indexOf('=');
        if (eq > 0 && QString::fromLocal8Bit(item.left(eq)).trimmed().compare(key, Qt::CaseInsensitive) == 0)
            return QString::fromLocal8Bit(item.mid(eq + 1)).trimmed();
    }
    return QString();
}

QString SerialDevicePath(int portNo, const QString &programFolder)
{
    const QString key = QStringLiteral("Com%1").arg(portNo);
    const QString fromEnvironment = SerialDeviceFromEnvironment(portNo);
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    const QString fallback = QStringLiteral("/dev/ttyS%1").arg(portNo - 1);
    if (programFolder.isEmpty())
        return fallback;
    // The user's own settings file (where the program folder is not the
    // user's) before the program folder's ini.
    const QString programIni = QDir(programFolder).filePath(QStringLiteral("orvik.ini"));
    const QString settings = common::ProgramSettingsFile(programIni);
    std::string value;
    if (!common::IniReadString("SerialDevices", key.toStdString(), "", 0, settings, value) && settings != programIni)
        common::IniReadString("SerialDevices", key.toStdString(), "", 0, programIni, value);
    return value.empty() ? fallback : QString::fromLocal8Bit(value.c_str());
}

SerialTransport::SerialTransport(QObject *parent) : ByteTransport(parent)
{
    port_.setReadBufferSize(0);
    connect(&port_, &QSerialPort::readyRead, this, &ByteTransport::dataReady);
    connect(&port_, &QSerialPort::errorOccurred, this, &SerialTransport::onError);
}

SerialTransport::~SerialTransport() { close(); }

bool SerialTransport::open(const PortSettings &s, QString *error)
{
    close();
    fault_.clear();
    portNo_ = s.portNo;
    device_ = SerialDevicePath(s.portNo, LinkProgramFolder());
    port_.setPortName(device_);
    port_.setBaudRate(s.baudRate);
    port_.setDataBits(s.dataBits == 7 ? QSerialPort::Data7 : QSerialPort::Data8);
    port_.setParity(toQt(s.parity));
    port_.setStopBits(s.stopBits == 2 ? QSerialPort::TwoStop : QSerialPort::OneStop);
    port_.setFlowControl(QSerialPort::NoFlowControl);
    if (!port_.open(QIODevice::ReadWrite)) {
        // The reason in the user's terms: the device is not there, another program
        // holds it (its lock file or exclusive use), or this user may not open it.
        const QSerialPort::SerialPortError e = port_.error();
        if (e == QSerialPort::DeviceNotFoundError || !QFileInfo::exists(device_)) {
            fault_ = faultLine(3);
        } else if (e == QSerialPort::PermissionError) {
            const QByteArray path = QFile::encodeName(device_);
            const bool denied = ::access(path.constData(), R_OK | W_OK) != 0 && errno == EACCES;
            fault_ = faultLine(denied ? 5 : 4);
        } else {
            fault_ = faultLine(7, port_.errorString());
        }
        if (error)
            *error = fault_;
        qCWarning(lcSerial) << "cannot open" << device_ << port_.errorString();
        return false;
    }
    // A device that cannot report its lines (a pseudo-terminal) keeps DTR and RTS
    // as they are and counts clear-to-send as on; that is no open failure.
    linesUnsupported_ = false;
    port_.pinoutSignals();
    if (port_.error() == QSerialPort::UnsupportedOperationError) {
        linesUnsupported_ = true;
        port_.clearError();
        return true;
    }
    if (!port_.setDataTerminalReady(true) || !port_.setRequestToSend(true))
        port_.clearError();
    return true;
}

void SerialTransport::close()
{
    if (port_.isOpen()) {
        // A frame written just before (the end of a transfer) goes out before
        // the port closes; closing drops what is still queued.
        port_.flush();
        if (port_.bytesToWrite() > 0)
            port_.waitForBytesWritten(500);
        port_.close();
    }
    port_.clearError();
}

bool SerialTransport::isOpen() const { return port_.isOpen(); }

bool SerialTransport::write(const QByteArray &bytes)
{
    return port_.write(bytes) == bytes.size();
}

qint64 SerialTransport::bytesAvailable() const { return port_.bytesAvailable(); }

QByteArray SerialTransport::read(qint64 maxBytes) { return port_.read(maxBytes); }

void SerialTransport::purge()
{
    port_.clear(QSerialPort::Input);
    port_.readAll();
}

bool SerialTransport::clearToSend()
{
    if (linesUnsupported_)
        return true;
    const QSerialPort::PinoutSignals pins = port_.pinoutSignals();
    if (port_.error() == QSerialPort::UnsupportedOperationError) {
        // The device cannot report its lines: clear-to-send counts as on.
        linesUnsupported_ = true;
        port_.clearError();
        return true;
    }
    return pins.testFlag(QSerialPort::ClearToSendSignal);
}

QString SerialTransport::faultLine(int item, const QString &reason) const
{
    const QString port = QStringLiteral("Com%1 (%2)").arg(portNo_).arg(device_);
    QString text = common::FormText(1, 900, item);
    if (text.isEmpty())
        text = QStringLiteral("%1: %2");
    return reason.isEmpty() ? text.arg(port) : text.arg(port, reason);
}

void SerialTransport::onError(QSerialPort::SerialPortError error)
{
    switch (error) {
    case QSerialPort::NoError:
    case QSerialPort::UnsupportedOperationError:
    case QSerialPort::TimeoutError:
        return;
    default:
        qCDebug(lcSerial) << "line error" << error;
        // A device that went away (the line hung up, the adapter unplugged)
        // fails every read and would signal again at once, over and over: it is
        // closed, and the link is told that the line is gone.
        if (error == QSerialPort::ResourceError || error == QSerialPort::ReadError) {
            qCWarning(lcSerial) << "device gone" << device_ << port_.errorString();
            fault_ = faultLine(6);
            port_.close();
            emit lineGone();
            return;
        }
        emit lineError();
        return;
    }
}

} // namespace varrow::link
