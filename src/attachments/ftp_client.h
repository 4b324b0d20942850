#pragma once
// The process's FTP client for attachments kept on a server (network build).
//
// One control connection is kept open between commands and reused; binary transfers,
// passive mode, and a read time-out after which a silent server counts as lost. With
// useTls the session is explicit FTPS (AUTH TLS, protected data channel), the server's
// certificate checked against the system's authorities or caFile.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <stdexcept>

class QIODevice;

// A failed FTP command. lost: the server did not answer, the connection broke or the
// login was refused, as opposed to a refused command on a live connection.
class FtpError : public std::runtime_error
{
public:
    FtpError(const QString &message, bool lost);
    QString message;
    bool lost;
};

class FtpClient
{
public:
    FtpClient();
    ~FtpClient();
    FtpClient(const FtpClient &) = delete;
    FtpClient &operator=(const FtpClient &) = delete;

    QString host;
    int port = 21;
    QString userName;
    QString password;
    int readTimeoutMs = 10000;
    bool passive = true;
    bool useTls = false;
    QString caFile;       // empty: the system's certificate authorities

    // Called now and then while a command runs (the window repaints from it).
    std::function<void()> whileWaiting;

    // Logs in; remembers the outcome. The password never appears in lastError().
    bool connectToServer();
    // Sends QUIT and closes the connection when one is open.
    void disconnectFromServer();
    bool isConnected() const { return m_connected; }
    QString lastError() const { return m_lastError; }

    // The commands work in the remote folder (an absolute path such as "/V_UPFILE").
    // Each throws FtpError; one that finds the connection lost marks the client
    // disconnected.

    // SIZE of a file; nothing when the server has no such file (or no such folder).
    std::optional<qint64> size(const QString &folder, const QString &name);
    // When the file was last changed (MDTM); nothing when the server cannot tell.
    std::optional<QDateTime> modified(const QString &folder, const QString &name);
    // Downloads into out (written from its current position).
    void download(const QString &folder, const QString &name, QIODevice &out);
    // Uploads in from its current position to its end. append: APPE instead of STOR.
    // The folder is created when it is missing. Commands in before run first, right
    // after the login (so with absolute paths), those in after once the upload is
    // done, in the folder; a leading "*" lets one fail without stopping the upload.
    void upload(const QString &folder, const QString &name, QIODevice &in, bool append,
                const QStringList &before = QStringList(), const QStringList &after = QStringList());
    // Raw commands in the folder, in order ("RNFR a", "RNTO b", "DELE c").
    void commands(const QString &folder, const QStringList &commands);
    void remove(const QString &folder, const QString &name) { commands(folder, {QStringLiteral("DELE ") + name}); }
    void rename(const QString &folder, const QString &from, const QString &to);
    // The names of the files in the folder; empty when the folder is missing.
    QStringList list(const QString &folder);

    // "ftp://host:port" + the path, absolute on the server.
    QString urlFor(const QString &folder, const QString &name = QString()) const;

private:
    struct Call;
    void *handle();
    void fail(int code, const QString &what);
    int m_lastResponse = 0;
    void *m_curl = nullptr;
    bool m_connected = false;
    QString m_lastError;
};
