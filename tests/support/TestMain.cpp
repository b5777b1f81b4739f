// Entry point of every test executable: pins the locale and time zone so
// formatted texts do not depend on the machine, and runs a QApplication on
// the offscreen platform so widget tests need no display.
#include <QApplication>
#include <QEvent>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>

#include <gtest/gtest.h>

#include <cstdlib>

#include "support/TestEnvironment.h"

int main(int argc, char **argv)
{
    // A test that needs a real display (the desktop's accessibility bridge runs only there) starts this program
    // again on one and names the platform.
    const QByteArray platform = qgetenv("TALLYVANE_TEST_PLATFORM");
    ::setenv("QT_QPA_PLATFORM", platform.isEmpty() ? "offscreen" : platform.constData(), 1);
    ::setenv("LANG", "en_US.UTF-8", 1);
    ::setenv("LC_ALL", "en_US.UTF-8", 1);
    tallyvane::test::setTimeZone(tallyvane::test::kDefaultTimeZone);

    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("TallyvaneTests"));
    QApplication::setApplicationName(QStringLiteral("TallyvaneTests"));
    tallyvane::test::setLocale(tallyvane::test::kDefaultLocale);

    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // Requests still out end as the application's own quit ends them: aborted, so the tasks awaiting them finish
    // instead of staying suspended (and reported as leaks). Then the network managers go while the event dispatcher
    // still runs; torn down later, from the application's destructor, a worker thread can be left behind.
    const QList<QNetworkAccessManager *> managers
        = app.findChildren<QNetworkAccessManager *>(QString(), Qt::FindDirectChildrenOnly);
    QList<QPointer<QNetworkReply>> replies;
    for (const QNetworkAccessManager *manager : managers) {
        for (QNetworkReply *reply : manager->findChildren<QNetworkReply *>())
            replies.append(reply);
    }
    for (const QPointer<QNetworkReply> &reply : std::as_const(replies)) {
        if (reply && !reply->isFinished())
            reply->abort();
    }
    qDeleteAll(app.findChildren<QNetworkAccessManager *>(QString(), Qt::FindDirectChildrenOnly));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return result;
}
