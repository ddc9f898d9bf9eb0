// The byte transport under the register link: one small interface per medium.
// The link code never sees QSerialPort; tests put their own transport or line
// state in its place.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

namespace varrow::link {

enum class Parity { None, Odd, Even };

// Line settings of a serial port, as read from the settings file's [Ports] section.
struct PortSettings {
    int portNo = 1;           // 1..8 ("Com1".."Com8")
    int baudRate = 38400;
    int dataBits = 8;         // 7 or 8
    Parity parity = Parity::None;
    int stopBits = 1;         // 1 or 2
    bool useBcc = true;       // [Ports] BCC: "0" clears it
};

// The modem-status line the link polls before it writes a frame.
class LineState {
public:
    virtual ~LineState() = default;
    // True when the line is ready to send; a device that cannot report the line counts as on.
    virtual bool clearToSend() = 0;
};

// A byte stream to the register. Data arrives through dataReady(), which the
// transport emits on the UI thread; line errors through lineError().
class ByteTransport : public QObject, public LineState {
    Q_OBJECT
public:
    using QObject::QObject;
    ~ByteTransport() override = default;

    // Opens the medium; false with a reason in *error when it cannot be opened.
    virtual bool open(const PortSettings &settings, QString *error) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // Writes all bytes (queued); returns false on a write error.
    virtual bool write(const QByteArray &bytes) = 0;
    virtual qint64 bytesAvailable() const = 0;
    virtual QByteArray read(qint64 maxBytes) = 0;
    // Drops unread input.
    virtual void purge() = 0;
    // A line for the user about the last open failure or loss of the device:
    // the port, the device and the system's reason. Empty when there is none.
    virtual QString faultText() const { return QString(); }

signals:
    void dataReady();
    void lineError();
    // The device went away (hung up, unplugged); the transport is closed.
    void lineGone();
};

} // namespace varrow::link
