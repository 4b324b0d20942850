#include "attachments/ftp_client.h"

#include <curl/curl.h>

namespace {
size_t discard(char *, size_t size, size_t n, void *) { return size * n; }
}

FtpClient::FtpClient()
{
    curl_global_init(CURL_GLOBAL_DEFAULT);
}

FtpClient::~FtpClient() = default;

QString FtpClient::urlFor(const QString &path) const
{
    return QStringLiteral("ftp://%1:%2%3").arg(host).arg(port).arg(path.startsWith(QLatin1Char('/')) ? path : QLatin1Char('/') + path);
}

bool FtpClient::connectToServer()
{
    m_connected = false;
    CURL *curl = curl_easy_init();
    if (!curl) {
        m_lastError = QStringLiteral("curl");
        return false;
    }
    const QByteArray url = urlFor(QStringLiteral("/")).toUtf8();
    const QByteArray user = userName.toUtf8();
    const QByteArray pass = password.toUtf8();
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, pass.constData());
    curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(readTimeoutMs));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(readTimeoutMs));
    curl_easy_setopt(curl, CURLOPT_FTP_USE_EPSV, passive ? 1L : 0L);
    if (!passive)
        curl_easy_setopt(curl, CURLOPT_FTPPORT, "-");
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discard);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    const CURLcode rc = curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    m_connected = rc == CURLE_OK;
    m_lastError = m_connected ? QString() : QString::fromUtf8(curl_easy_strerror(rc));
    return m_connected;
}
