/*
 * Wraps one libcurl easy handle as an FTP client whose control connection is kept between
 * commands. Every command builds a Call, which resets the handle and sets the shared options
 * (address, login, time-outs, passive or active mode, TLS, progress hook); the command then adds
 * its own options and performs the transfer. Failures go through fail, which turns the curl code
 * into a message and an FtpError and marks the client disconnected when the code means the server
 * is lost. connectToServer must succeed first, because every command checks m_connected and throws
 * without it.
 */
#include "attachments/ftp_client.h"

#include <QElapsedTimer>
#include <QIODevice>
#include <QUrl>

#include <curl/curl.h>

// The message is kept both as the std::exception text and as a QString, so callers can show it
// without converting back.
FtpError::FtpError(const QString &m, bool l)
    : std::runtime_error(m.toStdString())
    , message(m)
    , lost(l)
{
}

namespace {

// The default write callback: received data is reported as consumed and then dropped.
size_t discard(char *, size_t size, size_t n, void *) { return size * n; }

size_t writeTo(char *data, size_t size, size_t n, void *target)
{
    auto *out = static_cast<QIODevice *>(target);
    const qint64 len = qint64(size * n);
    // Returning fewer bytes than were given makes curl abort with a write error, so a device that
    // refuses data stops the download.
    return out->write(data, len) == len ? size_t(len) : 0;
}

size_t appendTo(char *data, size_t size, size_t n, void *target)
{
    static_cast<QByteArray *>(target)->append(data, qsizetype(size * n));
    return size * n;
}

size_t readFrom(char *buffer, size_t size, size_t n, void *source)
{
    const qint64 got = static_cast<QIODevice *>(source)->read(buffer, qint64(size * n));
    // A read error aborts the upload. A return of 0 at the end of the device finishes it normally.
    return got < 0 ? CURL_READFUNC_ABORT : size_t(got);
}

struct Waiting
{
    std::function<void()> *hook;
    QElapsedTimer since;
};

int progress(void *p, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto *w = static_cast<Waiting *>(p);
    // The hook runs at most once every 100 ms, however often curl reports progress. Returning 0
    // never cancels the transfer.
    if (*w->hook && w->since.elapsed() >= 100) {
        (*w->hook)();
        w->since.restart();
    }
    return 0;
}

// Whether a failure means the server is gone (or never let us in).
bool isLost(CURLcode rc)
{
    // Every code not listed here, such as a missing file or a refused command, leaves the client
    // counted as connected.
    switch (rc) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_LOGIN_DENIED:
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_FTP_WEIRD_PASV_REPLY:
    case CURLE_FTP_CANT_GET_HOST:
    case CURLE_FTP_ACCEPT_TIMEOUT:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_USE_SSL_FAILED:
    case CURLE_SSL_CACERT_BADFILE:
        return true;
    default:
        return false;
    }
}

QString describe(CURLcode rc, int seconds)
{
    // seconds is used only in the time-out message. Unlisted codes fall back to curl's own error
    // text.
    switch (rc) {
    case CURLE_OPERATION_TIMEDOUT:
        return QStringLiteral("附件服务器%1秒内没有应答").arg(seconds);
    case CURLE_COULDNT_RESOLVE_HOST:
        return QStringLiteral("找不到附件服务器");
    case CURLE_COULDNT_CONNECT:
        return QStringLiteral("连接不上附件服务器");
    case CURLE_LOGIN_DENIED:
        return QStringLiteral("附件服务器拒绝登录，请检查用户和密码");
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
        return QStringLiteral("附件服务器的证书不可信");
    case CURLE_USE_SSL_FAILED:
    case CURLE_SSL_CONNECT_ERROR:
        return QStringLiteral("与附件服务器建立加密连接失败");
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_GOT_NOTHING:
        return QStringLiteral("与附件服务器的连接已断开");
    default:
        return QStringLiteral("附件服务器操作失败：%1").arg(QString::fromUtf8(curl_easy_strerror(rc)));
    }
}

} // namespace

// The options every command shares, on the kept handle.
struct FtpClient::Call
{
    FtpClient &c;
    CURL *h;
    // These hold the byte strings whose pointers are passed to curl, for the whole life of the
    // Call.
    QByteArray url, user, pass, ca;
    curl_slist *pre = nullptr;
    curl_slist *post = nullptr;
    Waiting waiting;
    // Owns the UTF-8 bytes of the quote commands that the pre and post lists were built from.
    QList<QByteArray> keep;

    Call(FtpClient &client, const QString &target)
        : c(client)
        , h(static_cast<CURL *>(client.handle()))
    {
        // The reset clears every option left by the previous command but keeps the live
        // connection, so the login is reused.
        curl_easy_reset(h);
        url = target.toUtf8();
        user = c.userName.toUtf8();
        pass = c.password.toUtf8();
        // Rounds the millisecond time-out up to whole seconds, with a minimum of 1: 10000 gives
        // 10, 1500 gives 2, and 0 gives 1.
        const long seconds = qMax(1, (c.readTimeoutMs + 999) / 1000);
        curl_easy_setopt(h, CURLOPT_URL, url.constData());
        // Without a user name the server is asked for an anonymous login.
        if (!user.isEmpty()) {
            curl_easy_setopt(h, CURLOPT_USERNAME, user.constData());
            curl_easy_setopt(h, CURLOPT_PASSWORD, pass.constData());
        }
        curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, long(c.readTimeoutMs));
        curl_easy_setopt(h, CURLOPT_SERVER_RESPONSE_TIMEOUT, seconds);
        curl_easy_setopt(h, CURLOPT_ACCEPTTIMEOUT_MS, long(c.readTimeoutMs));
        // A transfer that moves nothing for the time-out counts as a dead server.
        curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
        // With a limit of 1 byte per second over that many seconds, a stalled transfer fails with
        // CURLE_OPERATION_TIMEDOUT, which isLost treats as a lost server.
        curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, seconds);
        curl_easy_setopt(h, CURLOPT_TRANSFERTEXT, 0L);
        if (c.passive) {
            // In passive mode EPSV is tried. In active mode, "-" lets curl choose the local
            // address for PORT.
            curl_easy_setopt(h, CURLOPT_FTP_USE_EPSV, 1L);
        } else {
            curl_easy_setopt(h, CURLOPT_FTPPORT, "-");
        }
        if (c.useTls) {
            // CURLUSESSL_ALL requires TLS on both the control and data connections. If TLS cannot
            // be set up, the call fails instead of falling back to plain FTP.
            curl_easy_setopt(h, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
            curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
            curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
            if (!c.caFile.isEmpty()) {
                ca = c.caFile.toLocal8Bit();
                curl_easy_setopt(h, CURLOPT_CAINFO, ca.constData());
            }
        }
        // Incoming data is dropped unless the command sets its own write callback.
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, discard);
        waiting.hook = &c.whileWaiting;
        waiting.since.start();
        curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, progress);
        curl_easy_setopt(h, CURLOPT_XFERINFODATA, &waiting);
        // Without this, the progress callback, and so whileWaiting, would never be called.
        curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    }

    ~Call()
    {
        curl_slist_free_all(pre);
        curl_slist_free_all(post);
    }

    static curl_slist *list(const QStringList &commands, QList<QByteArray> &keep)
    {
        curl_slist *l = nullptr;
        for (const QString &cmd : commands) {
            keep << cmd.toUtf8();
            l = curl_slist_append(l, keep.last().constData());
        }
        return l;
    }

    // Sent right after the login, before the client changes folder (a data connection
    // opened for a transfer must not wait behind them: TLS servers drop it).
    void before(const QStringList &commands)
    {
        pre = list(commands, keep);
        curl_easy_setopt(h, CURLOPT_QUOTE, pre);
    }

    void after(const QStringList &commands)
    {
        post = list(commands, keep);
        curl_easy_setopt(h, CURLOPT_POSTQUOTE, post);
    }

    CURLcode perform()
    {
        // The server's last reply code is recorded even when the call fails.
        const CURLcode rc = curl_easy_perform(h);
        long response = 0;
        curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &response);
        c.m_lastResponse = int(response);
        return rc;
    }
};

FtpClient::FtpClient()
{
    curl_global_init(CURL_GLOBAL_DEFAULT);
}

FtpClient::~FtpClient()
{
    if (m_curl)
        curl_easy_cleanup(static_cast<CURL *>(m_curl));
}

void *FtpClient::handle()
{
    // The handle is created on first use and then kept, because it holds the open connection
    // between commands.
    if (!m_curl)
        m_curl = curl_easy_init();
    if (!m_curl)
        throw FtpError(QStringLiteral("附件服务器操作失败：无法初始化"), true);
    return m_curl;
}

QString FtpClient::urlFor(const QString &folder, const QString &name) const
{
    // "%2F" keeps the folder absolute: the client changes to "/V_UPFILE", not to a
    // folder below the login folder.
    QString path = folder;
    while (path.startsWith(QLatin1Char('/')))
        path.remove(0, 1);
    QString url = QStringLiteral("ftp://") + host + QLatin1Char(':') + QString::number(port) + QStringLiteral("/%2F")
          + QString::fromLatin1(QUrl::toPercentEncoding(path, "/"));
    if (!path.isEmpty())
        url += QLatin1Char('/');
    return url + QString::fromLatin1(QUrl::toPercentEncoding(name));
}

void FtpClient::fail(int code, const QString &what)
{
    const CURLcode rc = CURLcode(code);
    const bool lost = isLost(rc);
    if (lost)
        m_connected = false;
    m_lastError = describe(rc, qMax(1, readTimeoutMs / 1000));
    // what names the action and file only for a refused command; a lost connection gets the bare
    // message. lastError() returns this same text.
    if (!what.isEmpty() && !lost)
        m_lastError = what + QStringLiteral("：") + m_lastError;
    throw FtpError(m_lastError, lost);
}

bool FtpClient::connectToServer()
{
    // Any old handle is dropped first, so connecting always opens a fresh connection and login.
    if (m_curl) {
        curl_easy_cleanup(static_cast<CURL *>(m_curl));
        m_curl = nullptr;
    }
    m_connected = false;
    try {
        Call call(*this, urlFor(QString()));
        // With NOBODY on the root URL, curl logs in and changes folder without transferring
        // anything.
        curl_easy_setopt(call.h, CURLOPT_NOBODY, 1L);
        const CURLcode rc = call.perform();
        if (rc != CURLE_OK) {
            // Unlike the commands, a failed connect returns false and never throws.
            m_lastError = describe(rc, qMax(1, readTimeoutMs / 1000));
            return false;
        }
    } catch (const FtpError &e) {
        m_lastError = e.message;
        return false;
    }
    m_connected = true;
    m_lastError.clear();
    return true;
}

void FtpClient::disconnectFromServer()
{
    // Cleaning up the handle sends QUIT on the kept connection.
    if (m_curl) {
        curl_easy_cleanup(static_cast<CURL *>(m_curl));
        m_curl = nullptr;
    }
    m_connected = false;
}

static void needConnection(bool connected)
{
    if (!connected)
        throw FtpError(QStringLiteral("没有连接附件服务器"), true);
}

std::optional<qint64> FtpClient::size(const QString &folder, const QString &name)
{
    needConnection(m_connected);
    Call call(*this, urlFor(folder, name));
    curl_easy_setopt(call.h, CURLOPT_NOBODY, 1L);
    const CURLcode rc = call.perform();
    // These three codes mean there is no such file or folder. Any other failure throws.
    if (rc == CURLE_REMOTE_FILE_NOT_FOUND || rc == CURLE_REMOTE_ACCESS_DENIED || rc == CURLE_FTP_COULDNT_RETR_FILE)
        return std::nullopt;
    if (rc != CURLE_OK)
        fail(rc, QStringLiteral("查询") + name);
    curl_off_t len = -1;
    // Stays -1 when the server reported no size.
    curl_easy_getinfo(call.h, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &len);
    return qint64(len);
}

std::optional<QDateTime> FtpClient::modified(const QString &folder, const QString &name)
{
    needConnection(m_connected);
    Call call(*this, urlFor(folder, name));
    curl_easy_setopt(call.h, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(call.h, CURLOPT_FILETIME, 1L);
    const CURLcode rc = call.perform();
    if (rc != CURLE_OK) {
        // A refused MDTM just returns nothing. Only a lost connection throws.
        if (isLost(rc))
            fail(rc, QString());
        return std::nullopt;
    }
    curl_off_t t = -1;
    curl_easy_getinfo(call.h, CURLINFO_FILETIME_T, &t);
    if (t < 0)
        return std::nullopt;
    // The file time is in seconds since the Unix epoch. The QDateTime returned is in local time.
    return QDateTime::fromSecsSinceEpoch(qint64(t));
}

void FtpClient::download(const QString &folder, const QString &name, QIODevice &out)
{
    needConnection(m_connected);
    Call call(*this, urlFor(folder, name));
    curl_easy_setopt(call.h, CURLOPT_WRITEFUNCTION, writeTo);
    curl_easy_setopt(call.h, CURLOPT_WRITEDATA, &out);
    const CURLcode rc = call.perform();
    if (rc != CURLE_OK)
        fail(rc, QStringLiteral("下载") + name);
}

void FtpClient::upload(const QString &folder, const QString &name, QIODevice &in, bool append,
                       const QStringList &before, const QStringList &after)
{
    needConnection(m_connected);
    Call call(*this, urlFor(folder, name));
    curl_easy_setopt(call.h, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(call.h, CURLOPT_APPEND, append ? 1L : 0L);
    // Missing folders along the path are created before the file is stored.
    curl_easy_setopt(call.h, CURLOPT_FTP_CREATE_MISSING_DIRS, long(CURLFTP_CREATE_DIR));
    curl_easy_setopt(call.h, CURLOPT_READFUNCTION, readFrom);
    curl_easy_setopt(call.h, CURLOPT_READDATA, &in);
    if (!in.isSequential())
        curl_easy_setopt(call.h, CURLOPT_INFILESIZE_LARGE, curl_off_t(in.size() - in.pos()));
    if (!before.isEmpty())
        call.before(before);
    if (!after.isEmpty())
        call.after(after);
    const CURLcode rc = call.perform();
    if (rc != CURLE_OK)
        fail(rc, QStringLiteral("上传") + name);
}

void FtpClient::commands(const QString &folder, const QStringList &cmds)
{
    needConnection(m_connected);
    Call call(*this, urlFor(folder));
    // With no body on a folder URL, curl only logs in and changes folder. POSTQUOTE then sends the
    // raw commands there, in order.
    curl_easy_setopt(call.h, CURLOPT_NOBODY, 1L);
    call.after(cmds);
    const CURLcode rc = call.perform();
    if (rc != CURLE_OK)
        fail(rc, cmds.isEmpty() ? QString() : cmds.last());
}

void FtpClient::rename(const QString &folder, const QString &from, const QString &to)
{
    commands(folder, {QStringLiteral("RNFR ") + from, QStringLiteral("RNTO ") + to});
}

QStringList FtpClient::list(const QString &folder)
{
    needConnection(m_connected);
    Call call(*this, urlFor(folder));
    QByteArray text;
    // Asks the server for bare names (NLST) instead of a full listing.
    curl_easy_setopt(call.h, CURLOPT_DIRLISTONLY, 1L);
    curl_easy_setopt(call.h, CURLOPT_WRITEFUNCTION, appendTo);
    curl_easy_setopt(call.h, CURLOPT_WRITEDATA, &text);
    const CURLcode rc = call.perform();
    // A folder that is missing or cannot be read lists as empty.
    if (rc == CURLE_REMOTE_ACCESS_DENIED || rc == CURLE_REMOTE_FILE_NOT_FOUND)
        return {};
    if (rc != CURLE_OK)
        fail(rc, QStringLiteral("列出") + folder);
    QStringList names;
    // Each line is trimmed, which also removes a trailing \r. Names that come back with a path are
    // cut after the last slash, and empty, "." and ".." entries are dropped.
    for (const QByteArray &line : text.split('\n')) {
        QString n = QString::fromUtf8(line.trimmed());
        const int slash = n.lastIndexOf(QLatin1Char('/'));
        if (slash >= 0)
            n = n.mid(slash + 1);
        if (!n.isEmpty() && n != QLatin1String(".") && n != QLatin1String(".."))
            names << n;
    }
    return names;
}
