// Entry point of every test executable: pins the locale and time zone so
// formatted texts do not depend on the machine, and runs a QApplication on
// the offscreen platform so widget tests need no display.
#include <QApplication>
#include <QEvent>
#include <QNetworkAccessManager>

#include <gtest/gtest.h>

#include <cstdlib>

#include "support/TestEnvironment.h"

int main(int argc, char **argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("LANG", "en_US.UTF-8", 1);
    ::setenv("LC_ALL", "en_US.UTF-8", 1);
    tallyvane::test::setTimeZone(tallyvane::test::kDefaultTimeZone);

    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("TallyvaneTests"));
    QApplication::setApplicationName(QStringLiteral("TallyvaneTests"));
    tallyvane::test::setLocale(tallyvane::test::kDefaultLocale);

    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // The shared network manager goes while the event dispatcher still runs; torn down later, from the
    // application's destructor, its worker thread can be left behind and show up as a leak.
    qDeleteAll(app.findChildren<QNetworkAccessManager *>(QString(), Qt::FindDirectChildrenOnly));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return result;
}
