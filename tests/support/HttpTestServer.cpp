/*
 * Serves HTTP on loopback for tests. acceptConnections() gives each new socket an empty buffer,
 * and readFrom() gathers bytes until the blank line that ends the head, then parses and records
 * the request. replyFor() picks the reply: the handler first, then the exact-path table, else a
 * 404. answer() then writes a status line, headers and body, or it stalls, aborts or writes raw
 * bytes, and closes the connection. The buffer map also marks which exchanges are still open,
 * since a socket leaves it once its head is parsed.
 */
#include "support/HttpTestServer.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>

namespace tallyvane::test {

namespace {

// Maps the statuses the tests use to their standard phrases; any other code gets the word
// "Status", e.g. 418 yields "HTTP/1.1 418 Status".
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 204:
        return "No Content";
    case 302:
        return "Found";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

// Shaped like the API's own error body, so a client that reads it sees something realistic.
HttpTestServer::Reply notFound()
{
    return HttpTestServer::Reply::json(
        404, R"({"error":{"message":"Not found","type":"invalid_request_error","param":null,"code":null}})");
}

} // namespace

std::optional<QByteArray> HttpTestServer::Request::header(const QByteArray &name) const
{
    // Linear scan in arrival order, so with a repeated header the first one wins; a name matching
    // none yields nullopt.
    for (const auto &[fieldName, value] : headers) {
        if (fieldName.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return std::nullopt;
}

QList<QPair<QString, QString>> HttpTestServer::Request::queryItems() const
{
    QList<QPair<QString, QString>> items;
    // An empty query gives an empty list rather than one item with an empty name and value.
    if (rawQuery.isEmpty())
        return items;
    for (const QByteArray &item : rawQuery.split('&')) {
        // Only the first "=" splits: "a=b=c" gives name "a" and value "b=c"; an item without "="
        // gets an empty value, so "flag&x=1" gives ("flag","") and ("x","1").
        const qsizetype equals = item.indexOf('=');
        const QByteArray name = equals < 0 ? item : item.left(equals);
        const QByteArray value = equals < 0 ? QByteArray() : item.mid(equals + 1);
        items.append({ QString::fromUtf8(QByteArray::fromPercentEncoding(name)),
            QString::fromUtf8(QByteArray::fromPercentEncoding(value)) });
    }
    return items;
}

HttpTestServer::Reply HttpTestServer::Reply::json(
    int status, const QByteArray &body, const QList<QPair<QByteArray, QByteArray>> &headers)
{
    Reply reply;
    reply.status = status;
    reply.body = body;
    // Content-Type goes first, so the caller's extra headers follow it in the written response; a
    // caller passing its own Content-Type adds a second line rather than replacing this one.
    reply.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
    reply.headers.append(headers);
    return reply;
}

HttpTestServer::Reply HttpTestServer::Reply::stalled()
{
    Reply reply;
    reply.behaviour = Behaviour::stall;
    return reply;
}

HttpTestServer::Reply HttpTestServer::Reply::dropped()
{
    Reply reply;
    reply.behaviour = Behaviour::drop;
    return reply;
}

HttpTestServer::Reply HttpTestServer::Reply::raw(const QByteArray &bytes)
{
    Reply reply;
    reply.behaviour = Behaviour::rawBytes;
    // The bytes travel in body; answer() writes them untouched, with no status line and no
    // Content-Length.
    reply.body = bytes;
    return reply;
}

HttpTestServer::Reply HttpTestServer::Reply::after(std::chrono::milliseconds wait) const
{
    // Works on a copy, so the original reply stays undelayed and can be reused with other waits.
    Reply delayed = *this;
    delayed.delay = wait;
    return delayed;
}

HttpTestServer::HttpTestServer(QObject *parent)
    : QObject(parent)
{
    // One signal may stand for several queued sockets, which acceptConnections() drains together.
    QObject::connect(&m_server, &QTcpServer::newConnection, this, &HttpTestServer::acceptConnections);
    // Qt's defaults (50 connections waiting in the kernel, 30 in QTcpServer) are far below a real server's: a burst
    // of connections beyond them has its handshakes dropped and retried a second later, which no client under test
    // is to blame for.
    m_server.setListenBacklogSize(kListenBacklog);
    m_server.setMaxPendingConnections(kListenBacklog);
    // Port 0 lets the system pick a free port, which baseUrl() reads back; a failed listen shows
    // only through isListening().
    m_server.listen(QHostAddress::LocalHost, 0);
}

HttpTestServer::~HttpTestServer()
{
    // Sockets are children of m_server, which outlives the other members: keep their signals from reaching them.
    for (QTcpSocket *socket : m_server.findChildren<QTcpSocket *>())
        socket->disconnect(this);
}

bool HttpTestServer::isListening() const
{
    return m_server.isListening();
}

QUrl HttpTestServer::baseUrl() const
{
    // Names the IPv4 loopback address the server listens on, with the port chosen at listen time.
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()));
}

void HttpTestServer::on(const QByteArray &path, const Reply &reply)
{
    // Keyed by the raw path in a std::map, so "/a" and "/a/" are separate entries.
    m_replies[path] = reply;
}

void HttpTestServer::setHandler(Handler handler)
{
    m_handler = std::move(handler);
}

const std::vector<HttpTestServer::Request> &HttpTestServer::requests() const
{
    return m_requests;
}

// Returns copies in arrival order; the path is compared exactly, with the query not part of it.
std::vector<HttpTestServer::Request> HttpTestServer::requestsTo(const QByteArray &path) const
{
    std::vector<Request> matching;
    for (const Request &request : m_requests) {
        if (request.path == path)
            matching.push_back(request);
    }
    return matching;
}

void HttpTestServer::clearRequests()
{
    // Only the log is cleared; the registered replies and the handler stay.
    m_requests.clear();
}

void HttpTestServer::acceptConnections()
{
    // nextPendingConnection() returns null once the queue is empty, which ends the loop.
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        // The empty buffer marks the socket as awaiting its request; readFrom() removes the entry
        // once a head is parsed.
        m_buffers.insert(socket, QByteArray());
        QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
        // On disconnect the buffer goes and the socket is deleted through the event loop, since it
        // may still be inside its own signal.
        QObject::connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_buffers.remove(socket);
            socket->deleteLater();
        });
    }
}

void HttpTestServer::readFrom(QTcpSocket *socket)
{
    const auto buffer = m_buffers.find(socket);
    if (buffer == m_buffers.end()) {
        // One exchange per connection: anything after the first request is ignored.
        socket->readAll();
        return;
    }
    // Bytes can arrive in several chunks; they pile up until "\r\n\r\n" ends the head, and no body
    // is read.
    buffer->append(socket->readAll());
    const qsizetype headEnd = buffer->indexOf("\r\n\r\n");
    if (headEnd < 0)
        return;

    // Lines are split at "\n" only; the trimming below strips the "\r" each one keeps.
    const QList<QByteArray> lines = buffer->left(headEnd).split('\n');
    // Erasing here ends the exchange: later readyRead signals find no entry and discard what
    // arrives, a request body included.
    m_buffers.erase(buffer);

    Request request;
    // E.g. "GET /v1/things?limit=5 HTTP/1.1" gives method GET, path /v1/things and rawQuery
    // limit=5; missing parts become empty.
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.method = requestLine.value(0);
    const QByteArray target = requestLine.value(1);
    const qsizetype question = target.indexOf('?');
    request.path = question < 0 ? target : target.left(question);
    request.rawQuery = question < 0 ? QByteArray() : target.mid(question + 1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const qsizetype colon = line.indexOf(':');
        // colon > 0 skips lines with no colon and lines with an empty name.
        if (colon > 0)
            request.headers.append({ line.left(colon).trimmed(), line.mid(colon + 1).trimmed() });
    }
    // Recorded before the reply is chosen, so stalled and dropped requests appear in requests()
    // too.
    m_requests.push_back(request);

    const Reply reply = replyFor(request);
    // The timer uses the socket as its context, so the call is skipped if the socket is deleted
    // after a disconnect; the reply is captured by value.
    if (reply.delay.count() > 0)
        QTimer::singleShot(reply.delay, socket, [this, socket, reply] { answer(socket, reply); });
    else
        answer(socket, reply);
}

HttpTestServer::Reply HttpTestServer::replyFor(const Request &request) const
{
    // A handler returning nullopt declines, and the path table is tried next.
    if (m_handler) {
        if (std::optional<Reply> reply = m_handler(request))
            return *reply;
    }
    const auto found = m_replies.find(request.path);
    return found == m_replies.end() ? notFound() : found->second;
}

void HttpTestServer::answer(QTcpSocket *socket, const Reply &reply)
{
    switch (reply.behaviour) {
    // Nothing is written and the socket stays open until the client gives up or the server is
    // destroyed.
    case Reply::Behaviour::stall:
        return;
    case Reply::Behaviour::drop:
        // abort() closes at once, discarding anything unwritten.
        socket->abort();
        return;
    case Reply::Behaviour::rawBytes:
        socket->write(reply.body);
        socket->disconnectFromHost();
        return;
    case Reply::Behaviour::respond:
        break;
    }

    // E.g. json(200, "{}") yields "HTTP/1.1 200 OK", "Content-Type: application/json",
    // "Content-Length: 2", "Connection: close", a blank line, then "{}".
    QByteArray response = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
    for (const auto &[name, value] : reply.headers)
        response += name + ": " + value + "\r\n";
    // Content-Length is the body's byte count, added after the caller's headers.
    response += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    response += "Connection: close\r\n\r\n";
    response += reply.body;
    socket->write(response);
    // disconnectFromHost() closes only after the written bytes are flushed; the disconnected
    // signal then triggers the cleanup.
    socket->disconnectFromHost();
}

} // namespace tallyvane::test
