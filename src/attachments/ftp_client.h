#pragma once
// The process's FTP client for attachments kept on a server (network build).

#include <QString>

class FtpClient
{
public:
    FtpClient();
    ~FtpClient();

    QString host;
    int port = 21;
    QString userName;
    QString password;
    int readTimeoutMs = 10000;
    bool passive = true;

    // Logs in to check that the server answers; remembers the outcome.
    bool connectToServer();
    void disconnectFromServer() { m_connected = false; }
    bool isConnected() const { return m_connected; }
    QString lastError() const { return m_lastError; }
    // "ftp://host:port" + path
    QString urlFor(const QString &path) const;

private:
    bool m_connected = false;
    QString m_lastError;
};
