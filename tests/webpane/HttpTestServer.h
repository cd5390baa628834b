#pragma once
// A small HTTP server on 127.0.0.1 with a free port for the browser tests. Each route answers
// with a status, a content type and a body; a route may redirect or never answer, send an
// endless chunked body or trickle its body out one byte at a time. Every request is logged
// with its path and the time it arrived.

#include <QElapsedTimer>
#include <QTcpServer>

#include <map>
#include <string>
#include <utility>
#include <vector>

class HttpTestServer : public QTcpServer {
public:
    struct Route {
        // {status, type, body} and the like: the fields left out keep their defaults.
        Route(int status = 200, std::string contentType = "text/html", std::string body = {},
              std::string location = {}, bool silent = false)
            : status(status), contentType(std::move(contentType)), body(std::move(body)),
              location(std::move(location)), silent(silent)
        {
        }
        int status;
        std::string contentType;
        std::string body;
        std::string location; // a redirect target
        bool silent;          // never answers
        bool endless = false; // a chunked body that never ends
        int dripMs = 0;       // one byte of the body every dripMs
    };
    struct Request {
        std::string path;
        qint64 atMs; // since the server started
    };

    HttpTestServer();

    void route(const std::string& path, Route r) { m_routes[path] = std::move(r); }
    std::string url(const std::string& path) const;
    const std::vector<Request>& requests() const { return m_requests; }
    int requestCount(const std::string& path) const;
    qint64 nowMs() const { return m_clock.elapsed(); }
    // Body bytes written for the path so far.
    qint64 bytesSent(const std::string& path) const;

private:
    void serve(QTcpSocket* socket);
    void sendEndless(QTcpSocket* socket, const std::string& path);
    void startDrip(QTcpSocket* socket, const std::string& path, const Route& r);

    std::map<std::string, Route> m_routes;
    std::vector<Request> m_requests;
    std::map<std::string, qint64> m_sent;
    QElapsedTimer m_clock;
};
