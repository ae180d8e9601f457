/*
 * Runs a small web server on the loopback address inside the test process, so that a test can
 * choose the answers a client gets and see what it asked for. For TLS, a certificate is made first
 * and passed to the constructor; pages are then set, listen() is called, and site() gives the
 * address to hand to the client. Each accepted socket goes through serve() to answer(), which
 * gathers bytes until the request headers are complete, logs the request line, sends one page and
 * closes. The work is driven by signals, so the test's thread must run its event loop while a
 * client waits.
 */
#pragma once

#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QStringList>
#include <QTcpServer>
#include <QTemporaryDir>

// A certificate and its key for 127.0.0.1, made by openssl in a folder of their own.
struct LoopbackCertificate {
    // The certificate and key are of use only while error is empty.
    QSslCertificate certificate;
    QSslKey key;
    QString error; // why there is none

    // The SHA-256 of the public key, base64, as the engine names a key it is told to trust.
    [[nodiscard]] QByteArray publicKeyHash() const;

    static LoopbackCertificate make(const QString& folder);
};

// A loopback HTTP server, over TLS unless made plain, that logs its request lines and
// answers each with the page set for its path (without the query), or a tiny page.
class UpdateServer : public QObject {
public:
    // Over TLS with `certificate`; with none, plain HTTP.
    explicit UpdateServer(const LoopbackCertificate* certificate = nullptr);
    ~UpdateServer() override;

    bool listen();
    [[nodiscard]] QString site() const;
    // `headers`: extra header lines, each ending in CRLF.
    void setPage(const QByteArray& path, const QByteArray& body, const QByteArray& headers = {});
    // Answers `path` with 302 Found to `location`.
    void setRedirect(const QByteArray& path, const QString& location);
    // The queries of the requests for /report, in the order they came.
    [[nodiscard]] QStringList reports() const;
    // The requests whose path is `path`.
    [[nodiscard]] int requestsFor(const QByteArray& path) const;

    // Whole request lines, such as "GET /report?a=1 HTTP/1.1", in the order their headers were
    // completed.
    QStringList requests;

private:
    struct Page {
        QByteArray status;
        QByteArray body;
        QByteArray headers;
    };

    void serve(QTcpSocket* socket);
    void answer(QTcpSocket* socket);

    // Fixed at construction, it picks which of the two servers below is connected and listens; the
    // other stays idle.
    const bool m_secure;
    QTcpServer m_plain;
    QSslServer m_tls;
    // Bytes received so far on each open socket; an entry goes when its socket disconnects.
    QHash<QTcpSocket*, QByteArray> m_buffers;
    // Keyed by path without the query; setting a path again replaces its page.
    QHash<QByteArray, Page> m_pages;
};

inline QByteArray LoopbackCertificate::publicKeyHash() const
{
    // Hashes the key rather than the certificate, so a new certificate over the same key would
    // give the same value.
    return QCryptographicHash::hash(certificate.publicKey().toDer(), QCryptographicHash::Sha256)
        .toBase64();
}

inline LoopbackCertificate LoopbackCertificate::make(const QString& folder)
{
    LoopbackCertificate made;
    const QString keyFile = folder + QStringLiteral("/key.pem");
    const QString certificateFile = folder + QStringLiteral("/certificate.pem");
    QProcess openssl;
    // "-nodes" leaves the key unencrypted, so it can be read back without a passphrase. The
    // address is also given as a subjectAltName because clients match an IP address against that
    // entry.
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                   QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                   QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                   QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                   QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                   QStringLiteral("subjectAltName=IP:127.0.0.1"), QStringLiteral("-keyout"),
                   keyFile, QStringLiteral("-out"), certificateFile});
    // waitForFinished also returns false when openssl cannot be started, and errorString() then
    // carries the reason.
    if (!openssl.waitForFinished(30000) || openssl.exitStatus() != QProcess::NormalExit ||
        openssl.exitCode() != 0) {
        made.error = QStringLiteral("openssl could not make a certificate: ") +
                     openssl.errorString() + QLatin1Char(' ') +
                     QString::fromLocal8Bit(openssl.readAllStandardError());
        return made;
    }
    QFile key(keyFile);
    QFile certificate(certificateFile);
    if (!key.open(QIODevice::ReadOnly) || !certificate.open(QIODevice::ReadOnly)) {
        made.error = QStringLiteral("cannot read the certificate openssl made");
        return made;
    }
    made.key = QSslKey(&key, QSsl::Ec);
    made.certificate = QSslCertificate(&certificate);
    if (made.key.isNull() || made.certificate.isNull())
        made.error = QStringLiteral("the certificate openssl made does not read back");
    return made;
}

inline UpdateServer::UpdateServer(const LoopbackCertificate* certificate)
    : m_secure(certificate != nullptr)
{
    if (m_secure) {
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificate(certificate->certificate);
        configuration.setPrivateKey(certificate->key);
        // The server asks its clients for no certificate of their own.
        configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
        m_tls.setSslConfiguration(configuration);
        connect(&m_tls, &QTcpServer::pendingConnectionAvailable, this, [this] {
            // Loops until none is left, as several connections may be waiting by the time the
            // handler runs.
            while (QTcpSocket* socket = m_tls.nextPendingConnection())
                serve(socket);
        });
    } else {
        connect(&m_plain, &QTcpServer::pendingConnectionAvailable, this, [this] {
            while (QTcpSocket* socket = m_plain.nextPendingConnection())
                serve(socket);
        });
    }
}

inline UpdateServer::~UpdateServer()
{
    // The servers own their sockets, and a socket still open says "disconnected" as it goes,
    // into a handler that uses m_buffers: end them while every member still stands.
    qDeleteAll(m_tls.findChildren<QTcpSocket*>(Qt::FindDirectChildrenOnly));
    qDeleteAll(m_plain.findChildren<QTcpSocket*>(Qt::FindDirectChildrenOnly));
}

inline bool UpdateServer::listen()
{
    // Port 0 lets the system pick a free port, so tests can run side by side; site() is meaningful
    // only after this succeeds.
    return m_secure ? m_tls.listen(QHostAddress::LocalHost, 0)
                    : m_plain.listen(QHostAddress::LocalHost, 0);
}

inline QString UpdateServer::site() const
{
    return (m_secure ? QStringLiteral("https://127.0.0.1:%1")
                     : QStringLiteral("http://127.0.0.1:%1"))
        .arg(m_secure ? m_tls.serverPort() : m_plain.serverPort());
}

inline void UpdateServer::setPage(const QByteArray& path, const QByteArray& body,
                                  const QByteArray& headers)
{
    m_pages[path] = {"200 OK", body, headers};
}

inline void UpdateServer::setRedirect(const QByteArray& path, const QString& location)
{
    // The location is written as Latin-1, so other characters must already be percent-encoded. The
    // closing CRLF keeps the header that answer() adds next on its own line.
    m_pages[path] = {"302 Found", {}, "Location: " + location.toLatin1() + "\r\n"};
}

inline QStringList UpdateServer::reports() const
{
    QStringList said;
    // From "GET /report?a=1&b=2 HTTP/1.1" the part after the first '?' is "a=1&b=2 HTTP/1.1", and
    // cutting at the space leaves "a=1&b=2". A request for /report without a query is not listed.
    for (const QString& request : requests)
        if (request.startsWith(QLatin1String("GET /report?")))
            said.append(request.section(QLatin1Char('?'), 1).section(QLatin1Char(' '), 0, 0));
    return said;
}

inline int UpdateServer::requestsFor(const QByteArray& path) const
{
    int count = 0;
    // "GET /report?a=1 HTTP/1.1" gives "/report?a=1" as its second word and "/report" once the
    // query is cut, so requests count whatever their query or method.
    for (const QString& request : requests)
        if (request.section(QLatin1Char(' '), 1, 1).section(QLatin1Char('?'), 0, 0).toLatin1() ==
            path)
            ++count;
    return count;
}

inline void UpdateServer::serve(QTcpSocket* socket)
{
    // The socket is the connection's context object, so the handler goes away with it.
    connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
    connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
        m_buffers.remove(socket);
        socket->deleteLater();
    });
    // Bytes that arrived before readyRead was connected may bring no further signal, so they are
    // handled here.
    if (socket->bytesAvailable() > 0)
        answer(socket);
}

inline void UpdateServer::answer(QTcpSocket* socket)
{
    QByteArray& buffer = m_buffers[socket];
    buffer += socket->readAll();
    // A request may come in pieces: until the blank line that ends the headers is in, the bytes
    // stay in m_buffers for the next readyRead.
    if (!buffer.contains("\r\n\r\n"))
        return;
    const QByteArray requestLine = buffer.left(buffer.indexOf("\r\n"));
    requests.append(QString::fromLatin1(requestLine));
    buffer.clear();
    // value() yields an empty array for a missing part, so a malformed request line gets the
    // default page instead of an out-of-range access.
    const QByteArray path = requestLine.split(' ').value(1).split('?').value(0);
    const Page page = m_pages.value(
        path, {"200 OK", "<html><body>You have the latest version.</body></html>", {}});
    // page.headers is either empty or ends in CRLF, which the "Connection" line after it relies
    // on. The length counts the body's bytes.
    socket->write("HTTP/1.1 " + page.status +
                  "\r\nContent-Type: text/html\r\nCache-Control: no-store\r\n" + page.headers +
                  "Connection: close\r\nContent-Length: " + QByteArray::number(page.body.size()) +
                  "\r\n\r\n" + page.body);
    // Closes only once the written data has been sent; the disconnected handler from serve() then
    // drops the buffer and the socket.
    socket->disconnectFromHost();
}
