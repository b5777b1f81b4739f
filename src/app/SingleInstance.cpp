#include "app/SingleInstance.h"

#include "domain/AppIdentity.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tallyvane {

namespace {

const QByteArray kShowRequest = QByteArrayLiteral("show\n");
const QByteArray kShownAnswer = QByteArrayLiteral("shown\n");
constexpr int kRetryMs = 50;
// Beyond this a socket path no longer fits `sockaddr_un`; the bare name then lives in Qt's temporary folder.
constexpr qsizetype kLongestSocketPath = 100;

QString lockPathOf(const QString &canonicalStorePath)
{
    return canonicalStorePath + QStringLiteral(".lock");
}

QString serverNameOf(const QString &canonicalStorePath)
{
    const QByteArray hash
        = QCryptographicHash::hash(canonicalStorePath.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    const QString name = QString::fromLatin1(AppIdentity::kId) + QLatin1Char('-') + QString::fromLatin1(hash);
    // The runtime folder is the user's own, so no other user can take the name first.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QString path = runtime + QLatin1Char('/') + name;
    if (QDir::isAbsolutePath(runtime) && QFileInfo(runtime).isDir()
        && QFile::encodeName(path).size() <= kLongestSocketPath)
        return path;
    return name;
}

} // namespace

SingleInstance::SingleInstance(const QString &storePath, QObject *parent)
    : QObject(parent)
    , m_storePath(storePath)
{
}

SingleInstance::~SingleInstance()
{
    delete m_server;
    if (m_lockFd >= 0) {
        // Removed while still held: a launch that opened the file meanwhile sees it gone once it gets the lock.
        ::unlink(QFile::encodeName(m_lockPath).constData());
        ::close(m_lockFd);
    }
}

QString SingleInstance::canonicalPath(const QString &storePath)
{
    const QFileInfo info(storePath);
    const QString file = info.canonicalFilePath();
    if (!file.isEmpty())
        return file;
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? info.absoluteFilePath() : folder + QLatin1Char('/') + info.fileName();
}

QString SingleInstance::lockPath(const QString &storePath)
{
    return lockPathOf(canonicalPath(storePath));
}

QString SingleInstance::serverName(const QString &storePath)
{
    return serverNameOf(canonicalPath(storePath));
}

SingleInstance::Claim SingleInstance::claim()
{
    // The store's folder is made first (the store would make it next), so the lock can sit beside the store and
    // every launch resolves the same path.
    QDir().mkpath(QFileInfo(m_storePath).absolutePath());
    // Resolved once: the lock and the socket are named from the same path.
    m_canonicalPath = canonicalPath(m_storePath);
    m_lockPath = lockPathOf(m_canonicalPath);
    m_serverName = serverNameOf(m_canonicalPath);
    const QDeadlineTimer socketWait(kConnectWaitMs);
    for (;;) {
        switch (takeLock()) {
        case Lock::taken:
            listen();
            return Claim::held;
        case Lock::unavailable:
            return Claim::held;
        case Lock::busy:
            break;
        }
        if (askToShow())
            return Claim::shown;
        // The holder may be between taking the lock and listening, or about to end.
        if (socketWait.hasExpired())
            return Claim::unreachable;
        QThread::msleep(kRetryMs);
    }
}

void SingleInstance::setShowHandler(std::function<void()> handler)
{
    m_showHandler = std::move(handler);
}

QString SingleInstance::inUseMessage() const
{
    return QStringLiteral("The store %1 is in use by another running %2.")
        .arg(QDir::toNativeSeparators(m_canonicalPath), QString::fromLatin1(AppIdentity::kName));
}

SingleInstance::Lock SingleInstance::takeLock()
{
    const QByteArray path = QFile::encodeName(m_lockPath);
    for (;;) {
        // Close-on-exec, so no program the app starts (a browser for a link) keeps the store held after it ends.
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0)
            return Lock::unavailable;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(fd);
            return error == EWOULDBLOCK ? Lock::busy : Lock::unavailable;
        }
        // A copy that ended meanwhile removes the file it held; a lock on that removed file holds nothing.
        struct stat opened { };
        struct stat named { };
        if (::fstat(fd, &opened) == 0 && ::stat(path.constData(), &named) == 0 && opened.st_dev == named.st_dev
            && opened.st_ino == named.st_ino) {
            m_lockFd = fd;
            return Lock::taken;
        }
        ::close(fd);
    }
}

bool SingleInstance::askToShow() const
{
    QLocalSocket socket;
    socket.connectToServer(m_serverName);
    if (!socket.waitForConnected(kConnectWaitMs))
        return false;
    socket.write(kShowRequest);
    const QDeadlineTimer answerWait(kAnswerWaitMs);
    QByteArray answer;
    while (!answer.contains('\n') && socket.waitForReadyRead(int(answerWait.remainingTime())))
        answer += socket.readAll();
    return answer == kShownAnswer;
}

void SingleInstance::listen()
{
    m_server = new QLocalServer();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // A socket left by a copy that was killed; only the lock's holder may remove it.
    QLocalServer::removeServer(m_serverName);
    // Without the socket this copy still holds the store; a later launch then says it is in use.
    if (!m_server->listen(m_serverName))
        return;
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::serve);
}

void SingleInstance::serve()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (socket->bytesAvailable() < kShowRequest.size())
                return;
            if (socket->read(kShowRequest.size()) == kShowRequest) {
                if (m_showHandler)
                    m_showHandler();
                socket->write(kShownAnswer);
            }
            socket->disconnectFromServer();
        });
    }
}

} // namespace tallyvane
