#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QTcpServer>
#include <QUrl>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <vector>

class QTcpSocket;

namespace tallyvane::test {

// A loopback HTTP/1.1 server for tests of code that talks to a web API.
//
//   HttpTestServer server;                                  // listens on 127.0.0.1, port chosen by the system
//   server.on("/v1/things", HttpTestServer::Reply::json(200, R"({"data":[]})", {{"x-limit", "5"}}));
//   client.setBaseUrl(server.baseUrl());                    // http://127.0.0.1:<port>
//   ... run the client (its event loop must turn: QCoro::waitFor, QSignalSpy::wait) ...
//   server.requests()                                       // every request, in arrival order
//
// Replies are chosen by the request's path exactly as sent (still percent-encoded, query left out); a handler set
// with setHandler() decides instead when it answers. A request nothing matches gets 404 with a JSON error body.
// Each connection carries one exchange and is closed after the reply ("Connection: close").
// Runs on the thread that made it; everything happens in that thread's event loop.
class HttpTestServer : public QObject {
    Q_OBJECT

public:
    // One request as it arrived.
    struct Request {
        QByteArray method;
        QByteArray path; // as sent, still percent-encoded
        QByteArray rawQuery; // as sent, without the "?"; empty when there was none
        QList<QPair<QByteArray, QByteArray>> headers; // in arrival order, names as sent

        // First header of that name, compared without regard to case.
        std::optional<QByteArray> header(const QByteArray &name) const;
        // The query split at "&" and "=" and percent-decoded; "+" stays "+" (it is not read as a blank).
        QList<QPair<QString, QString>> queryItems() const;
    };

    // What the server does with a request.
    struct Reply {
        enum class Behaviour {
            respond, // status line, headers and body
            stall, // keep the connection open and never answer
            drop, // close the connection without a byte
            rawBytes // write `body` as it is (no status line) and close: an answer that is not HTTP
        };

        Behaviour behaviour = Behaviour::respond;
        int status = 200;
        QList<QPair<QByteArray, QByteArray>> headers; // Content-Length and Connection are added
        QByteArray body;
        std::chrono::milliseconds delay { 0 }; // wait this long before acting

        // A response with "Content-Type: application/json" and the given extra headers.
        static Reply json(int status, const QByteArray &body, const QList<QPair<QByteArray, QByteArray>> &headers = {});
        static Reply stalled();
        static Reply dropped();
        static Reply raw(const QByteArray &bytes);
        Reply after(std::chrono::milliseconds wait) const;
    };

    using Handler = std::function<std::optional<Reply>(const Request &)>;

    explicit HttpTestServer(QObject *parent = nullptr);
    ~HttpTestServer() override;

    bool isListening() const;
    QUrl baseUrl() const;

    // Every request whose path is exactly `path` gets `reply` (replacing an earlier one for that path).
    void on(const QByteArray &path, const Reply &reply);
    // Consulted first for every request; answering nothing falls back to the paths given to on().
    void setHandler(Handler handler);

    const std::vector<Request> &requests() const;
    // The recorded requests whose path is `path`.
    std::vector<Request> requestsTo(const QByteArray &path) const;
    void clearRequests();

private:
    static constexpr int kListenBacklog = 1024;

    void acceptConnections();
    void readFrom(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const Reply &reply);
    Reply replyFor(const Request &request) const;

    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    std::map<QByteArray, Reply> m_replies;
    Handler m_handler;
    std::vector<Request> m_requests;
};

} // namespace tallyvane::test
