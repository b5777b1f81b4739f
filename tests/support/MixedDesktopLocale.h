#pragma once

#include "domain/FormatLocale.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace tallyvane::test {

// What a desktop's "Formats" setting writes: English messages, German numbers and dates, taken up as the program
// takes them at launch.
class MixedDesktopLocale : public ::testing::Test {
protected:
    void SetUp() override { FormatLocale::useEnvironment(); }

    // Put back the pinned locale after the variables are restored.
    ScopedEnvironment m_restore { kDefaultTimeZone, kDefaultLocale };
    ScopedVariable m_all { "LC_ALL", std::nullopt };
    ScopedVariable m_lang { "LANG", QByteArray("en_US.UTF-8") };
    ScopedVariable m_numeric { "LC_NUMERIC", QByteArray("de_DE.UTF-8") };
    ScopedVariable m_time { "LC_TIME", QByteArray("de_DE.UTF-8") };
};

} // namespace tallyvane::test
