/*
 * Checks the pinned defaults, en_US locale and New York time zone, that other tests rely on.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>

#include <unicode/locid.h>

TEST(TestEnvironment, PinsLocaleAndTimeZone)
{
    EXPECT_STREQ(icu::Locale::getDefault().getName(), "en_US");
    EXPECT_EQ(QTimeZone::systemTimeZoneId(), QByteArray("America/New_York"));
}
