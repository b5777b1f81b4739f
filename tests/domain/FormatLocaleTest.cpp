/*
 * Tests how FormatLocale picks one locale for numbers and one for dates from the POSIX locale
 * variables, and how it turns POSIX names into ICU ids. Under the MixedDesktopLocale fixture it
 * checks that shown numbers, money, dates and typed numbers follow German rules while relative
 * times stay English. The variable lookup is passed in as a callback, so each case reads a map and
 * not the real environment.
 */
#include "domain/FormatLocale.h"

#include "domain/DisplayFormatters.h"
#include "domain/NumberText.h"

#include "support/MixedDesktopLocale.h"

#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace tallyvane {
namespace {

using Variables = std::map<std::string, QByteArray>;

// A name missing from the map answers an empty QByteArray, which the cases treat the same as an
// unset variable.
FormatLocale::Names chosen(const Variables &variables)
{
    return FormatLocale::fromEnvironment([&variables](const char *name) {
        const auto found = variables.find(name);
        return found == variables.end() ? QByteArray() : found->second;
    });
}

TEST(FormatLocale, NumbersAndDatesComeFromTheirOwnCategoryUnlessLcAllOverrides)
{
    // The table shows that LC_ALL beats every category, that LC_NUMERIC and LC_TIME each fall back
    // to LANG, that LC_MESSAGES changes neither, and that no variables, C or POSIX all give en.
    struct Case {
        Variables variables;
        const char *numbers;
        const char *dates;
    };
    const std::vector<Case> cases {
        { { { "LANG", "en_US.UTF-8" }, { "LC_NUMERIC", "de_DE.UTF-8" }, { "LC_TIME", "de_DE.UTF-8" } }, "de_DE",
            "de_DE" },
        { { { "LANG", "en_US.UTF-8" }, { "LC_NUMERIC", "sv_SE.UTF-8" }, { "LC_TIME", "fr_FR.UTF-8" } }, "sv_SE",
            "fr_FR" },
        { { { "LANG", "en_GB.UTF-8" }, { "LC_NUMERIC", "de_DE.UTF-8" } }, "de_DE", "en_GB" },
        { { { "LANG", "en_GB.UTF-8" }, { "LC_TIME", "de_DE.UTF-8" } }, "en_GB", "de_DE" },
        { { { "LC_ALL", "fr_FR.UTF-8" }, { "LANG", "en_US.UTF-8" }, { "LC_NUMERIC", "de_DE.UTF-8" } }, "fr_FR",
            "fr_FR" },
        // An empty variable counts as unset.
        { { { "LC_ALL", "" }, { "LC_NUMERIC", "" }, { "LANG", "nl_NL.UTF-8" } }, "nl_NL", "nl_NL" },
        { { { "LC_MESSAGES", "de_DE.UTF-8" }, { "LANG", "en_US.UTF-8" } }, "en_US", "en_US" },
        { {}, "en", "en" },
        { { { "LANG", "C" } }, "en", "en" },
        { { { "LANG", "C.UTF-8" }, { "LC_NUMERIC", "POSIX" } }, "en", "en" },
    };
    for (const Case &c : cases) {
        const FormatLocale::Names names = chosen(c.variables);
        EXPECT_EQ(names.numbers, c.numbers) << c.numbers << " " << c.dates;
        EXPECT_EQ(names.dates, c.dates) << c.numbers << " " << c.dates;
    }
}

TEST(FormatLocale, PosixNamesBecomeIcuIds)
{
    // The encoding and @euro are dropped, but @latin and @cyrillic become ICU script subtags, so
    // sr_RS@latin gives sr_Latn_RS.
    const std::vector<std::pair<const char *, const char *>> cases {
        { "de_DE.UTF-8", "de_DE" },
        { "de_DE.UTF-8@euro", "de_DE" },
        { "de_DE@euro", "de_DE" },
        { "sr_RS@latin", "sr_Latn_RS" },
        { "sr_RS.UTF-8@latin", "sr_Latn_RS" },
        { "uz_UZ@cyrillic", "uz_Cyrl_UZ" },
        { "ar_EG.UTF-8", "ar_EG" },
        { "fa_IR", "fa_IR" },
        { "C", "en" },
        { "C.UTF-8", "en" },
        { "POSIX", "en" },
        { "", "en" },
    };
    for (const auto &[posix, icu] : cases)
        EXPECT_EQ(FormatLocale::icuName(posix), icu) << posix;
}

using test::MixedDesktopLocale;

TEST_F(MixedDesktopLocale, NumbersMoneyAndDatesReadGerman)
{
    // German group and decimal marks with English unit words: 68240.5 tokens reads 68.240,5, and
    // dollars get two decimals and the USD code.
    EXPECT_EQ(DisplayFormatters::metric(68240.5, UsageUnit::tokens), QStringLiteral("68.240,5 tokens"));
    EXPECT_EQ(DisplayFormatters::metric(1234.5, UsageUnit::dollars), QStringLiteral("1.234,50 USD"));
    EXPECT_EQ(DisplayFormatters::count(12345), QStringLiteral("12.345"));
    const Instant date = instantFromDateTime(QDateTime(QDate(2025, 1, 5), QTime(15, 4), QTimeZone::utc()));
    EXPECT_EQ(DisplayFormatters::dateTime(date, QTimeZone::utc()), QStringLiteral("05.01.2025, 15:04"));
}

TEST_F(MixedDesktopLocale, TypedNumbersReadAndWriteGerman)
{
    // With the comma as the decimal mark, a dot only groups digits, so 1.000 reads as 1000 and 2.5
    // is refused.
    EXPECT_EQ(NumberText::parseTyped(u"1.000"), 1000.0);
    EXPECT_EQ(NumberText::parseTyped(u"2,5"), 2.5);
    EXPECT_EQ(NumberText::parseTyped(u"2.5"), std::nullopt);
    EXPECT_EQ(NumberText::formatTyped(2.5), QStringLiteral("2,5"));
    EXPECT_EQ(
        NumberText::expectedForm(), QStringLiteral("Write numbers with a comma as the decimal mark, as in \"2,5\"."));
}

TEST_F(MixedDesktopLocale, RelativeTimesStayInTheMessagesLanguage)
{
    const Instant now = 800000000;
    // 7200 seconds before now reads in English even though numbers and dates are German.
    EXPECT_EQ(DisplayFormatters::relative(now - 7200, now), QStringLiteral("2 hr. ago"));
}

} // namespace
} // namespace tallyvane
