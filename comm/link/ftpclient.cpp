// FtpClient on libcurl: every blocking call of libcurl runs on a worker thread
// while the calling (UI) thread waits in an event loop.
#include "comm/link/ftpclient.h"

#include "common/wait.h"

#include <QFile>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QUrl>

#include <curl/curl.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <thread>

// Keeps one libcurl easy handle and one multi handle per client. connect() creates both and logs
// in; later requests reuse the connection held by the multi handle until disconnect() or the
// destructor frees it. A request sets its options and goes through perform() on the worker started
// by run(), while the calling thread reports sent bytes from the atomic counter that the progress
// callback fills. cancel() sets a flag which the same callback turns into an abort. Requests share
// the handles and their options, so one has to end before the next starts.
Q_LOGGING_CATEGORY(lcFtp, "varrow.ftp", QtWarningMsg)

namespace varrow::link {

namespace {

// How often the waiting thread looks at the worker and reports the bytes sent.
constexpr unsigned kPollMs = 10;

void globalInit()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The protocol dialogue at debug level; the password of a PASS command is masked.
int debugDump(CURL *, curl_infotype type, char *data, size_t size, void *)
{
    // The remaining types carry file contents or TLS bytes, which stay out of the log.
    if (type != CURLINFO_TEXT && type != CURLINFO_HEADER_IN && type != CURLINFO_HEADER_OUT)
        return 0;
    // libcurl passes the text without a terminating zero, so the length has to be given.
    QByteArray line(data, qsizetype(size));
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    if (type == CURLINFO_HEADER_OUT && line.left(5).toUpper() == "PASS ")
        line = "PASS ****";
    const char *dir = type == CURLINFO_HEADER_OUT ? ">" : type == CURLINFO_HEADER_IN ? "<" : "*";
    qCDebug(lcFtp).noquote() << dir << QString::fromLatin1(line);
    return 0;
}

size_t writeToFile(char *data, size_t size, size_t count, void *file)
{
    // libcurl treats any return other than the offered byte count as a write failure: 4096 bytes
    // offered and 1000 written returns 0 and ends the transfer.
    const qint64 n = qint64(size * count);
    return static_cast<QSaveFile *>(file)->write(data, n) == n ? size_t(n) : 0;
}

class CurlFtpClient final : public FtpClient {
public:
    CurlFtpClient() { globalInit(); }
    ~CurlFtpClient() override { release(); }

    bool connect(const FtpLogin &login, int timeoutMs) override;
    bool disconnect() override;
    bool isConnected() const override { return connected_; }
    bool download(const QString &remoteName, const QString &localFile) override;
    bool upload(const QString &localFile, const QString &remoteName) override;
    bool remove(const QString &remoteName, int timeoutMs) override;
    bool remoteFileMissing() const override { return remoteMissing_; }
    bool timedOut() const override { return timedOut_; }
    void cancel() override
    {
        // The flag is set before the wake-up, so the worker finds it as soon as it leaves its
        // poll. connect, download, upload and remove clear it when they start, so a cancel between
        // operations does not carry over.
        cancelled_ = true;
        std::lock_guard<std::mutex> lock(multiMutex_);
        if (multi_)
            curl_multi_wakeup(multi_);
    }

private:
    static int progress(void *self, curl_off_t, curl_off_t, curl_off_t, curl_off_t ulnow);
    // Runs op on a worker thread; the caller's events keep running meanwhile.
    CURLcode run(const std::function<CURLcode()> &op);
    // One request of handle_ through multi_ (worker thread): a cancel wakes it at
    // once, and the progress callback then ends the request.
    CURLcode perform();
    void release();
    void setCommon(long timeoutMs);
    void setStallLimit();
    QByteArray urlOf(const QString &remoteName) const;

    CURL *handle_ = nullptr;
    CURLM *multi_ = nullptr;   // holds the open connection between requests
    // Keeps cancel() on another thread from waking a multi handle that release() is freeing.
    // perform() needs no lock, as multi_ does not change during a request.
    std::mutex multiMutex_;
    // Set by a successful connect and cleared by disconnect; a failed transfer leaves it set.
    bool connected_ = false;
    QByteArray base_;   // "ftp://host:port/"
    FtpLogin login_;
    std::atomic<bool> cancelled_{false};
    std::atomic<curl_off_t> uploaded_{0};
    bool remoteMissing_ = false;
    bool timedOut_ = false;
};

int CurlFtpClient::progress(void *self, curl_off_t, curl_off_t, curl_off_t, curl_off_t ulnow)
{
    auto *client = static_cast<CurlFtpClient *>(self);
    client->uploaded_ = ulnow;
    // A nonzero return makes libcurl end the request with CURLE_ABORTED_BY_CALLBACK, so a
    // cancelled operation reports failure like any other error.
    return client->cancelled_ ? 1 : 0;
}

CURLcode CurlFtpClient::perform()
{
    if (curl_multi_add_handle(multi_, handle_) != CURLM_OK)
        return CURLE_FAILED_INIT;
    // Stays the result if the loop breaks before libcurl posts a completion message.
    CURLcode result = CURLE_FAILED_INIT;
    int running = 1;
    while (running > 0) {
        if (curl_multi_perform(multi_, &running) != CURLM_OK)
            break;
        // Sleeps until a socket is active, at most 1000 ms; curl_multi_wakeup ends the sleep
        // early. The next curl_multi_perform calls the progress callback, which sees a cancel.
        if (running > 0 && curl_multi_poll(multi_, nullptr, 0, 1000, nullptr) != CURLM_OK)
            break;
    }
    int left = 0;
    // Read before the handle is removed, because removal discards its pending message.
    while (CURLMsg *msg = curl_multi_info_read(multi_, &left))
        if (msg->msg == CURLMSG_DONE && msg->easy_handle == handle_)
            result = msg->data.result;
    curl_multi_remove_handle(multi_, handle_);
    return result;
}

// Closes the connection (saying goodbye to the server) and frees the handles.
void CurlFtpClient::release()
{
    CURLM *multi = nullptr;
    {
        // Only the pointer swap is locked. The clean-up may wait for the server and would
        // otherwise block cancel() for that time. Null pointers make a second release() harmless,
        // as when the destructor follows disconnect().
        std::lock_guard<std::mutex> lock(multiMutex_);
        multi = multi_;
        multi_ = nullptr;
    }
    if (multi)
        curl_multi_cleanup(multi);
    if (handle_)
        curl_easy_cleanup(handle_);
    handle_ = nullptr;
}

CURLcode CurlFtpClient::run(const std::function<CURLcode()> &op)
{
    std::atomic<bool> done{false};
    // Needs no atomic: the worker writes it before it ends, and it is read only after join().
    CURLcode rc = CURLE_OK;
    uploaded_ = 0;
    curl_off_t reported = 0;
    std::thread worker([&] {
        rc = op();
        done = true;
    });
    // Reports differences, not totals: counter values 4096 and then 10000 call onSent with 4096
    // and 5904. A counter that falls back reports nothing.
    auto report = [&] {
        const curl_off_t now = uploaded_;
        if (now > reported && onSent)
            onSent(qint64(now - reported));
        reported = std::max(reported, now);
    };
    while (!done) {
        common::WaitUntil([&] { return done.load(); }, 100, kPollMs);
        report();
    }
    worker.join();
    // Picks up bytes counted between the last report in the loop and the end of the worker.
    report();
    return rc;
}

void CurlFtpClient::setCommon(long timeoutMs)
{
    // Without this libcurl may use signals for timeouts, which does not suit a request on a worker
    // thread.
    curl_easy_setopt(handle_, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle_, CURLOPT_USERNAME, login_.user.constData());
    curl_easy_setopt(handle_, CURLOPT_PASSWORD, login_.password.constData());
    // "-" selects active mode with the machine's default address; null returns to passive mode.
    curl_easy_setopt(handle_, CURLOPT_FTPPORT, login_.passive ? nullptr : "-");
    curl_easy_setopt(handle_, CURLOPT_FTP_USE_EPSV, 0L);
    curl_easy_setopt(handle_, CURLOPT_FTP_USE_EPRT, 0L);
    // Puts the whole path into the file command instead of changing directory first.
    curl_easy_setopt(handle_, CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_NOCWD));
    curl_easy_setopt(handle_, CURLOPT_TRANSFERTEXT, 0L);
    // Transfers pass 0, which means no limit on the total time; if libcurl has to reconnect for
    // one, that still gets 5 seconds.
    curl_easy_setopt(handle_, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs > 0 ? timeoutMs : 5000L);
    curl_easy_setopt(handle_, CURLOPT_TIMEOUT_MS, timeoutMs);
    // libcurl calls the progress callback only with this at 0; without it neither cancel nor the
    // sent count would work.
    curl_easy_setopt(handle_, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle_, CURLOPT_XFERINFOFUNCTION, &CurlFtpClient::progress);
    curl_easy_setopt(handle_, CURLOPT_XFERINFODATA, this);
    if (lcFtp().isDebugEnabled()) {
        curl_easy_setopt(handle_, CURLOPT_DEBUGFUNCTION, &debugDump);
        curl_easy_setopt(handle_, CURLOPT_VERBOSE, 1L);
    }
}

// A transfer ends when less than a byte a second moves for the stall time, and so
// does a wait for an answer of the server; a slow transfer that keeps moving goes on.
void CurlFtpClient::setStallLimit()
{
    // Rounds up to whole seconds, at least one: 60000 ms gives 60, 1500 gives 2 and 0 gives 1.
    const long seconds = std::max(1L, long(stallTimeoutMs + 999) / 1000);
    curl_easy_setopt(handle_, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(handle_, CURLOPT_LOW_SPEED_TIME, seconds);
    curl_easy_setopt(handle_, CURLOPT_SERVER_RESPONSE_TIMEOUT, seconds);
}

QByteArray CurlFtpClient::urlOf(const QString &remoteName) const
{
    // Slashes are encoded too, so the name stays a single URL segment: "/a b" becomes "%2Fa%20b".
    return base_ + QUrl::toPercentEncoding(remoteName);
}

bool CurlFtpClient::connect(const FtpLogin &login, int timeoutMs)
{
    if (handle_)
        disconnect();
    cancelled_ = false;
    login_ = login;
    QString host = login.host.trimmed();
    if (host.contains(QLatin1Char(':')) && !host.startsWith(QLatin1Char('[')))
        host = QLatin1Char('[') + host + QLatin1Char(']');
    base_ = "ftp://" + QUrl::toPercentEncoding(host, "[]:") + ':' + QByteArray::number(login.port) + '/';
    handle_ = curl_easy_init();
    {
        std::lock_guard<std::mutex> lock(multiMutex_);
        multi_ = curl_multi_init();
    }
    if (!handle_ || !multi_) {
        release();
        return false;
    }
    setCommon(timeoutMs);
    curl_easy_setopt(handle_, CURLOPT_URL, base_.constData());
    // Without a body the request only connects and logs in, and fetches no directory listing.
    curl_easy_setopt(handle_, CURLOPT_NOBODY, 1L);
    const CURLcode rc = run([this] { return perform(); });
    if (rc != CURLE_OK) {
        qCDebug(lcFtp) << "connect failed:" << curl_easy_strerror(rc);
        run([this] {
            release();
            return CURLE_OK;
        });
        return false;
    }
    connected_ = true;
    return true;
}

bool CurlFtpClient::disconnect()
{
    connected_ = false;
    if (!handle_)
        return true;
    // The clean-up says goodbye to the server: it may wait for its answer.
    run([this] {
        release();
        return CURLE_OK;
    });
    return true;
}

bool CurlFtpClient::download(const QString &remoteName, const QString &localFile)
{
    remoteMissing_ = false;
    timedOut_ = false;
    if (!handle_ || !connected_)
        return false;
    cancelled_ = false;
    const QByteArray url = urlOf(remoteName);
    bool committed = false;
    const CURLcode rc = run([&] {
        // Writes to a temporary file that replaces localFile only at commit(), so a failed or
        // cancelled download leaves an existing file as it was.
        QSaveFile file(localFile);
        if (!file.open(QIODevice::WriteOnly))
            return CURLE_WRITE_ERROR;
        setCommon(0);
        setStallLimit();
        curl_easy_setopt(handle_, CURLOPT_URL, url.constData());
        curl_easy_setopt(handle_, CURLOPT_NOBODY, 0L);
        curl_easy_setopt(handle_, CURLOPT_UPLOAD, 0L);
        curl_easy_setopt(handle_, CURLOPT_WRITEFUNCTION, &writeToFile);
        curl_easy_setopt(handle_, CURLOPT_WRITEDATA, &file);
        const CURLcode result = perform();
        // The file object ends with this lambda, so the handle must not keep its address.
        curl_easy_setopt(handle_, CURLOPT_WRITEDATA, nullptr);
        if (result == CURLE_OK)
            committed = file.commit();
        else
            file.cancelWriting();
        return result;
    });
    if (rc != CURLE_OK)
        qCDebug(lcFtp) << "download failed:" << curl_easy_strerror(rc);
    remoteMissing_ = rc == CURLE_REMOTE_FILE_NOT_FOUND;
    timedOut_ = rc == CURLE_OPERATION_TIMEDOUT;
    // The transfer can succeed and commit() still fail, so both are required.
    return rc == CURLE_OK && committed;
}

bool CurlFtpClient::upload(const QString &localFile, const QString &remoteName)
{
    timedOut_ = false;
    if (!handle_ || !connected_)
        return false;
    cancelled_ = false;
    FILE *in = std::fopen(QFile::encodeName(localFile).constData(), "rb");
    if (!in)
        return false;
    const qint64 size = QFile(localFile).size();
    const QByteArray url = urlOf(remoteName);
    const CURLcode rc = run([&] {
        setCommon(0);
        setStallLimit();
        curl_easy_setopt(handle_, CURLOPT_URL, url.constData());
        curl_easy_setopt(handle_, CURLOPT_NOBODY, 0L);
        curl_easy_setopt(handle_, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(handle_, CURLOPT_READDATA, in);
        curl_easy_setopt(handle_, CURLOPT_INFILESIZE_LARGE, curl_off_t(size));
        CURLcode result = perform();
        // Options stay on the handle between requests, so upload mode and the file pointer are
        // cleared here.
        curl_easy_setopt(handle_, CURLOPT_UPLOAD, 0L);
        curl_easy_setopt(handle_, CURLOPT_READDATA, nullptr);
        // The file counts as sent only when all of it went out and the server's last
        // word on it is its final positive reply to STOR (226 or 250), nothing earlier.
        long reply = 0;
        // Matches no file size, not even 0 for an empty file, should the query fail.
        curl_off_t sent = -1;
        curl_easy_getinfo(handle_, CURLINFO_RESPONSE_CODE, &reply);
        curl_easy_getinfo(handle_, CURLINFO_SIZE_UPLOAD_T, &sent);
        // For a file of 1000 bytes, reply 226 with 1000 sent passes; reply 150, or only 600 sent,
        // turns success into a failure.
        if (result == CURLE_OK && ((reply != 226 && reply != 250) || sent != curl_off_t(size))) {
            qCWarning(lcFtp) << "upload of" << remoteName << "not confirmed: last reply" << reply << "after" << sent
                             << "of" << size << "bytes";
            result = CURLE_UPLOAD_FAILED;
        }
        return result;
    });
    // Closed only after run() has joined the worker, which reads from it.
    std::fclose(in);
    if (rc != CURLE_OK)
        qCDebug(lcFtp) << "upload failed:" << curl_easy_strerror(rc);
    timedOut_ = rc == CURLE_OPERATION_TIMEDOUT;
    return rc == CURLE_OK;
}

bool CurlFtpClient::remove(const QString &remoteName, int timeoutMs)
{
    if (!handle_ || !connected_)
        return false;
    cancelled_ = false;
    // The name goes into a raw FTP command, so it is not percent-encoded as in a URL.
    const QByteArray command = "DELE " + remoteName.toUtf8();
    const CURLcode rc = run([&] {
        // libcurl does not copy this list, so it is freed only after the request has ended and the
        // option is cleared.
        curl_slist *quote = curl_slist_append(nullptr, command.constData());
        setCommon(timeoutMs);
        curl_easy_setopt(handle_, CURLOPT_URL, base_.constData());
        curl_easy_setopt(handle_, CURLOPT_NOBODY, 1L);
        curl_easy_setopt(handle_, CURLOPT_UPLOAD, 0L);
        curl_easy_setopt(handle_, CURLOPT_QUOTE, quote);
        const CURLcode result = perform();
        curl_easy_setopt(handle_, CURLOPT_QUOTE, nullptr);
        curl_slist_free_all(quote);
        return result;
    });
    if (rc != CURLE_OK)
        qCDebug(lcFtp) << "delete failed:" << curl_easy_strerror(rc);
    return rc == CURLE_OK;
}

} // namespace

std::unique_ptr<FtpClient> MakeFtpClient() { return std::make_unique<CurlFtpClient>(); }

int FtpPortNumber(const QString &text)
{
    // Surrounding spaces are allowed: " 21 " gives 21, while "", "21a", "0" and "70000" give 0.
    bool ok = false;
    const int port = text.trimmed().toInt(&ok, 10);
    return ok && port >= 1 && port <= 65535 ? port : 0;
}

} // namespace varrow::link
