// An in-memory byte transport for the link targets: what the link writes is
// counted, an optional answer is queued at once for every write, and feed()
// hands bytes in as one data event, the way a port delivers a read.
#pragma once

#include "comm/link/bytetransport.h"

#include <functional>

namespace fuzz {

class MemoryTransport : public varrow::link::ByteTransport {
public:
    std::function<QByteArray(const QByteArray &)> answer;
    int writes = 0;
    qint64 written = 0;

    bool open(const varrow::link::PortSettings &, QString *) override { return open_ = true; }
    void close() override { open_ = false; }
    bool isOpen() const override { return open_; }
    bool write(const QByteArray &bytes) override
    {
        ++writes;
        written += bytes.size();
        if (answer)
            feed(answer(bytes));
        return true;
    }
    qint64 bytesAvailable() const override { return in_.size(); }
    QByteArray read(qint64 maxBytes) override
    {
        const QByteArray out = in_.left(maxBytes);
        in_.remove(0, out.size());
        return out;
    }
    void purge() override { in_.clear(); }
    bool clearToSend() override { return true; }

    void feed(const QByteArray &chunk)
    {
        if (chunk.isEmpty())
            return;
        in_ += chunk;
        emit dataReady();
    }

private:
    bool open_ = false;
    QByteArray in_;
};

} // namespace fuzz
