/*
 * Serves canned HTTP answers from a local socket server so tests can see what a client requests
 * and how it handles slow, stalled or endless replies. Each connection's readyRead runs serve,
 * which waits for the whole request head, logs its path and arrival time, then answers from the
 * route table. Endless routes refill their socket on bytesWritten through sendEndless, and drip
 * routes write from a timer in startDrip; both count body bytes per path in m_sent, which
 * bytesSent reports.
 */
#include "HttpTestServer.h"

#include <QTcpSocket>
#include <QTimer>

namespace {

// An endless body stops being written here, so a client that never stops reading cannot take
// the test machine's memory: the body then stalls without its last chunk.
constexpr qint64 kEndlessSafetyBytes = 64LL * 1024 * 1024;
constexpr qint64 kChunkBytes = 64 * 1024;

} // namespace

HttpTestServer::HttpTestServer()
{
    m_clock.start();
    // Port 0 lets the system choose a free port, which url reads back through serverPort.
    listen(QHostAddress::LocalHost, 0);
    connect(this, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

std::string HttpTestServer::url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(serverPort()) + path;
}

int HttpTestServer::requestCount(const std::string& path) const
{
    int n = 0;
    for (const Request& r : m_requests)
        n += r.path == path ? 1 : 0;
    return n;
}

void HttpTestServer::serve(QTcpSocket* socket)
{
    // Bytes from earlier reads wait in the socket's "buffer" property, since a request head may
    // arrive in pieces; nothing is answered before its blank line.
    const QByteArray request = socket->property("buffer").toByteArray() + socket->readAll();
    socket->setProperty("buffer", request);
    if (!request.contains("\r\n\r\n"))
        return;
    const QList<QByteArray> firstLine = request.left(request.indexOf("\r\n")).split(' ');
    // The path is the first line's second word: "GET /a HTTP/1.1" gives "/a", and a line without
    // one gives "/".
    const std::string path = firstLine.size() > 1 ? firstLine[1].toStdString() : "/";
    m_requests.push_back({path, m_clock.elapsed()});
    auto it = m_routes.find(path);
    Route r = it != m_routes.end() ? it->second : Route{404, "text/html", "<p>nicht gefunden</p>", {}, false};
    // A silent route is still logged but gets no reply, so the connection stays open.
    if (r.silent)
        return;
    if (r.endless) {
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nTransfer-Encoding: chunked\r\n\r\n");
        connect(socket, &QTcpSocket::bytesWritten, socket, [this, socket, path] { sendEndless(socket, path); });
        sendEndless(socket, path);
        return;
    }
    if (r.dripMs > 0) {
        startDrip(socket, path, r);
        return;
    }
    std::string head = "HTTP/1.1 " + std::to_string(r.status) + (r.status < 400 ? " OK" : " Error") + "\r\n";
    if (!r.location.empty())
        head += "Location: " + r.location + "\r\n";
    head += "Content-Type: " + r.contentType + "\r\nContent-Length: " + std::to_string(r.body.size())
        + "\r\nConnection: close\r\n\r\n";
    socket->write(QByteArray::fromStdString(head + r.body));
    socket->disconnectFromHost();
}

qint64 HttpTestServer::bytesSent(const std::string& path) const
{
    auto it = m_sent.find(path);
    return it == m_sent.end() ? 0 : it->second;
}

void HttpTestServer::sendEndless(QTcpSocket* socket, const std::string& path)
{
    static const QByteArray chunk = QByteArray::number(kChunkBytes, 16) + "\r\n" + QByteArray(kChunkBytes, 'a') + "\r\n";
    // Each chunk is its size in hex, then 64 KiB of 'a'; writing pauses while 256 KiB still wait
    // to go out, and stops for good once the path has had 1,024 chunks (64 MiB).
    while (socket->bytesToWrite() < 4 * kChunkBytes && m_sent[path] < kEndlessSafetyBytes) {
        socket->write(chunk);
        m_sent[path] += kChunkBytes;
    }
}

void HttpTestServer::startDrip(QTcpSocket* socket, const std::string& path, const Route& r)
{
    socket->write(QByteArray::fromStdString("HTTP/1.1 200 OK\r\nContent-Type: " + r.contentType + "\r\nContent-Length: "
                                            + std::to_string(r.body.size()) + "\r\nConnection: close\r\n\r\n"));
    // Parented to the socket, the timer is deleted with it.
    auto* timer = new QTimer(socket);
    connect(timer, &QTimer::timeout, socket, [this, socket, path, body = r.body] {
        qint64& sent = m_sent[path];
        if (sent < qint64(body.size())) {
            socket->write(body.data() + sent, 1);
            ++sent;
        }
        // With an empty body the connection ends on the first tick.
        if (sent == qint64(body.size()))
            socket->disconnectFromHost();
    });
    timer->start(r.dripMs);
}
