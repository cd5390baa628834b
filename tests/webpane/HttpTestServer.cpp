#include "HttpTestServer.h"

#include <QTcpSocket>

HttpTestServer::HttpTestServer()
{
    m_clock.start();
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
    const QByteArray request = socket->property("buffer").toByteArray() + socket->readAll();
    socket->setProperty("buffer", request);
    if (!request.contains("\r\n\r\n"))
        return;
    const QList<QByteArray> firstLine = request.left(request.indexOf("\r\n")).split(' ');
    const std::string path = firstLine.size() > 1 ? firstLine[1].toStdString() : "/";
    m_requests.push_back({path, m_clock.elapsed()});
    auto it = m_routes.find(path);
    Route r = it != m_routes.end() ? it->second : Route{404, "text/html", "<p>nicht gefunden</p>", {}, false};
    if (r.silent)
        return;
    std::string head = "HTTP/1.1 " + std::to_string(r.status) + (r.status < 400 ? " OK" : " Error") + "\r\n";
    if (!r.location.empty())
        head += "Location: " + r.location + "\r\n";
    head += "Content-Type: " + r.contentType + "\r\nContent-Length: " + std::to_string(r.body.size())
        + "\r\nConnection: close\r\n\r\n";
    socket->write(QByteArray::fromStdString(head + r.body));
    socket->disconnectFromHost();
}
