#include "app/SingleInstance.h"

#include "app/SocketFolder.h"
#include "app/TerminationSignals.h"
#include "domain/AppIdentity.h"
#include "domain/PrivateFiles.h"
#include "store/StorePath.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

#include <optional>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace tallyvane {

namespace {

const QByteArray kShowRequest = QByteArrayLiteral("show\n");
const QByteArray kShownAnswer = QByteArrayLiteral("shown\n");
constexpr int kRetryMs = 50;
// Beyond this a socket path no longer fits `sockaddr_un`.
constexpr qsizetype kLongestSocketPath = 100;

QString lockPathOf(const QString &canonicalStorePath)
{
    return canonicalStorePath + QStringLiteral(".lock");
}

QString serverNameOf(const QString &canonicalStorePath)
{
    const QString folder = SocketFolder::find();
    if (folder.isEmpty())
        return {};
    const QByteArray hash
        = QCryptographicHash::hash(canonicalStorePath.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    const QString path = folder + QLatin1Char('/') + QString::fromLatin1(AppIdentity::kId) + QLatin1Char('-')
        + QString::fromLatin1(hash);
    if (QFile::encodeName(path).size() <= kLongestSocketPath)
        return path;
    // A runtime folder too deep for a socket path: the per-user one then serves.
    const QString fallback = SocketFolder::ownFallback();
    if (fallback.isEmpty() || fallback == folder)
        return {};
    return fallback + path.mid(folder.size());
}

// Whether a user other than the folder's owner may make files in `folder`; true when that cannot be told.
bool othersMayWrite(const QString &folder)
{
    struct stat info { };
    return ::stat(QFile::encodeName(folder).constData(), &info) != 0 || (info.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Whether the process at the other end of `socket` runs as this user.
bool isOwnUser(const QLocalSocket &socket)
{
    struct ucred peer { };
    socklen_t size = sizeof(peer);
    if (::getsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0)
        return false;
    return peer.uid == ::geteuid();
}

} // namespace

SingleInstance::SingleInstance(StorePath storePath, QObject *parent)
    : QObject(parent)
    , m_storePath(std::move(storePath))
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
    return StorePath::resolve(storePath);
}

QString SingleInstance::lockPath(const QString &storePath)
{
    return lockPathOf(canonicalPath(storePath));
}

QString SingleInstance::serverName(const QString &storePath)
{
    return serverNameOf(canonicalPath(storePath));
}

SingleInstance::Claim SingleInstance::claim(Signals termination)
{
    // Named from the real path the store is then opened by, so both are the same file whatever a link does meanwhile.
    m_lockPath = lockPathOf(m_storePath.real());
    m_serverName = serverNameOf(m_storePath.real());
    // The store's folder is made first (the store would make it next), so the lock can sit beside the store.
    if (!PrivateFiles::makeFolder(m_storePath.folder())) {
        refuseFolder(QStringLiteral("could not be made (%1)").arg(systemReason(errno)));
        return Claim::refused;
    }
    // A folder this copy cannot write holds no lock it could make, nor the store's log: said so, rather than left to
    // the open of the lock file.
    if (const std::optional<QString> reason = PrivateFiles::whyUnwritable(m_storePath.folder())) {
        refuseFolder(QStringLiteral("cannot be written (%1)").arg(*reason));
        return Claim::refused;
    }
    QDeadlineTimer socketWait(kConnectWaitMs);
    const QDeadlineTimer dropWait(kConnectWaitMs + kAnswerWaitMs);
    for (;;) {
        Lock lock = Lock::busy;
        const auto take = [this, &lock] {
            lock = takeLock();
            return lock == Lock::taken;
        };
        if (termination == Signals::caughtOnceHeld)
            TerminationSignals::catchIf(take);
        else
            take();
        switch (lock) {
        case Lock::taken:
            listen();
            return Claim::held;
        case Lock::refused:
            return Claim::refused;
        case Lock::busy:
            break;
        }
        // Without a socket folder of the user's own the holder serves none either.
        if (m_serverName.isEmpty())
            return Claim::unreachable;
        switch (askToShow()) {
        case Answer::shown:
            return Claim::shown;
        case Answer::dropped:
            // The holder ended, or is ending, without answering (a long quit save): the store is about to be free.
            if (!dropWait.hasExpired())
                socketWait = QDeadlineTimer(kConnectWaitMs);
            break;
        case Answer::none:
            break;
        }
        // The holder may be between taking the lock and listening, or about to end.
        if (socketWait.hasExpired())
            return Claim::unreachable;
        QThread::msleep(kRetryMs);
    }
}

void SingleInstance::setShowHandler(std::function<bool()> handler)
{
    m_showHandler = std::move(handler);
}

QString SingleInstance::inUseMessage() const
{
    return QStringLiteral("The store %1 is in use by another running %2.")
        .arg(QDir::toNativeSeparators(m_storePath.real()), QString::fromLatin1(AppIdentity::kName));
}

SingleInstance::Lock SingleInstance::refuse(const QString &reason)
{
    m_refusal = QStringLiteral("The store %1 cannot be opened: its lock file %2 %3, so %4 cannot tell whether "
                               "another copy is using the store.")
                    .arg(QDir::toNativeSeparators(m_storePath.real()), QDir::toNativeSeparators(m_lockPath), reason,
                        QString::fromLatin1(AppIdentity::kName));
    return Lock::refused;
}

SingleInstance::Lock SingleInstance::refuseFolder(const QString &problem)
{
    m_refusal
        = QStringLiteral("The store %1 cannot be opened: its folder %2 %3, so %4 cannot keep its lock file there.")
              .arg(QDir::toNativeSeparators(m_storePath.real()), QDir::toNativeSeparators(m_storePath.folder()),
                  problem, QString::fromLatin1(AppIdentity::kName));
    return Lock::refused;
}

SingleInstance::Lock SingleInstance::takeLock()
{
    const QByteArray path = QFile::encodeName(m_lockPath);
    for (;;) {
        // Close-on-exec, so no program the app starts (a browser for a link) keeps the store held after it ends. A
        // link is not followed: whoever made it would choose the file this copy locks, or makes.
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
        if (fd < 0) {
            const int error = errno;
            // The kernel may refuse another user's link or file in a shared folder before it says what it is.
            struct stat found { };
            const bool exists = ::lstat(path.constData(), &found) == 0;
            if (exists && S_ISLNK(found.st_mode))
                return refuse(QStringLiteral("is a symbolic link"));
            if (exists && found.st_uid != ::geteuid() && othersMayWrite(m_storePath.folder()))
                return refuse(QStringLiteral("belongs to another user"));
            return refuse(QStringLiteral("could not be opened (%1)").arg(systemReason(error)));
        }
        struct stat opened { };
        if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
            ::close(fd);
            return refuse(QStringLiteral("is not a file"));
        }
        // Another user's file may be held by them, or kept from this user, for as long as they like. Only where
        // others may write could another user have put it there: in a folder only its owner may write, a file that
        // shows another owner is the user's own as the file system maps it.
        if (opened.st_uid != ::geteuid() && othersMayWrite(m_storePath.folder())) {
            ::close(fd);
            return refuse(QStringLiteral("belongs to another user"));
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(fd);
            if (error == EWOULDBLOCK)
                return Lock::busy;
            return refuse(QStringLiteral("could not be locked (%1)").arg(systemReason(error)));
        }
        // A copy that ended meanwhile removes the file it held; a lock on that removed file holds nothing.
        struct stat named { };
        if (::lstat(path.constData(), &named) == 0 && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino) {
            m_lockFd = fd;
            return Lock::taken;
        }
        ::close(fd);
    }
}

SingleInstance::Answer SingleInstance::askToShow() const
{
    QLocalSocket socket;
    socket.connectToServer(m_serverName);
    if (!socket.waitForConnected(kConnectWaitMs))
        return Answer::none;
    socket.write(kShowRequest);
    const QDeadlineTimer answerWait(kAnswerWaitMs);
    QByteArray answer;
    while (!answer.contains('\n') && socket.waitForReadyRead(int(answerWait.remainingTime())))
        answer += socket.readAll();
    answer += socket.readAll();
    if (answer == kShownAnswer)
        return Answer::shown;
    return answerWait.hasExpired() ? Answer::none : Answer::dropped;
}

void SingleInstance::listen()
{
    m_server = new QLocalServer();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (m_serverName.isEmpty())
        return;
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
        // Only the user's own launches are answered; another user's is closed unread.
        if (!isOwnUser(*socket)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (socket->bytesAvailable() < kShowRequest.size())
                return;
            // "Shown" only when a window was: a launch told so ends, and the user would be left with nothing.
            if (socket->read(kShowRequest.size()) == kShowRequest && m_showHandler && m_showHandler())
                socket->write(kShownAnswer);
            socket->disconnectFromServer();
        });
    }
}

} // namespace tallyvane
