#include "providers/NetworkPool.h"

#include <QCoreApplication>
#include <QEvent>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <algorithm>

namespace tallyvane {

namespace {

QList<QPointer<QNetworkAccessManager>> &pool()
{
    static QList<QPointer<QNetworkAccessManager>> managers;
    managers.removeAll(nullptr);
    return managers;
}

bool shuttingDown = false;

QList<QNetworkReply *> repliesOf(const QNetworkAccessManager &manager)
{
    return manager.findChildren<QNetworkReply *>(QString(), Qt::FindDirectChildrenOnly);
}

qsizetype inFlight(const QNetworkAccessManager &manager)
{
    const QList<QNetworkReply *> replies = repliesOf(manager);
    return std::count_if(
        replies.cbegin(), replies.cend(), [](const QNetworkReply *reply) { return !reply->isFinished(); });
}

} // namespace

QNetworkAccessManager &NetworkPool::manager()
{
    auto &managers = pool();
    QNetworkAccessManager *leastBusy = nullptr;
    qsizetype leastLoad = 0;
    for (QNetworkAccessManager *manager : std::as_const(managers)) {
        const qsizetype load = inFlight(*manager);
        if (load < kRequestsPerManager)
            return *manager;
        if (!leastBusy || load < leastLoad) {
            leastBusy = manager;
            leastLoad = load;
        }
    }
    if (leastBusy && managers.size() >= kMaxManagers)
        return *leastBusy;
    // Parented to the application so that, should shutDown() never run, it still goes before Qt's network internals.
    auto *manager = new QNetworkAccessManager(QCoreApplication::instance());
    managers.append(manager);
    return *manager;
}

bool NetworkPool::isShuttingDown()
{
    return shuttingDown;
}

void NetworkPool::shutDown()
{
    if (shuttingDown)
        return;
    shuttingDown = true;
    // Guarded copies: an aborted reply resumes its task at once, and the task may let go of other replies.
    QList<QPointer<QNetworkReply>> replies;
    for (QNetworkAccessManager *manager : std::as_const(pool())) {
        for (QNetworkReply *reply : repliesOf(*manager))
            replies.append(reply);
    }
    for (const QPointer<QNetworkReply> &reply : std::as_const(replies)) {
        if (reply && !reply->isFinished())
            reply->abort();
    }
    const QList<QPointer<QNetworkAccessManager>> managers = std::exchange(pool(), {});
    for (const QPointer<QNetworkAccessManager> &manager : managers)
        delete manager.data();
    // Replies the tasks handed to deleteLater() go now, not from the application's destructor.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    shuttingDown = false;
}

QList<QNetworkAccessManager *> NetworkPool::managers()
{
    QList<QNetworkAccessManager *> alive;
    for (QNetworkAccessManager *manager : std::as_const(pool()))
        alive.append(manager);
    return alive;
}

} // namespace tallyvane
