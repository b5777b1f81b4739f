/*
 * Checks that each test starts with the en_US locale and the America/New_York zone, and that a
 * ScopedEnvironment switches both only inside its scope and then restores the zone.
 */
#include <gtest/gtest.h>

#include <QTimeZone>

#include <unicode/locid.h>

#include "support/TestEnvironment.h"

TEST(TestEnvironment, PinsLocaleAndTimeZone)
{
    EXPECT_STREQ(icu::Locale::getDefault().getName(), "en_US");
    EXPECT_EQ(QTimeZone::systemTimeZoneId(), QByteArray("America/New_York"));
    {
        tallyvane::test::ScopedEnvironment env("Europe/Berlin", "de_DE");
        EXPECT_STREQ(icu::Locale::getDefault().getName(), "de_DE");
        EXPECT_EQ(QTimeZone::systemTimeZoneId(), QByteArray("Europe/Berlin"));
    }
    EXPECT_EQ(QTimeZone::systemTimeZoneId(), QByteArray("America/New_York"));
}
