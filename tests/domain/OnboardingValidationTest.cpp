/*
 * Tests the onboarding validation rules: duplicate labels, when an API key may be submitted, how
 * typed numbers are read, and which message the manual-tracking form shows. Expected messages are
 * fixed strings declared at the top and compared whole, so any change of wording fails here. Some
 * tests switch locale and time zone with ScopedEnvironment, showing that lower-casing and number
 * reading follow the current locale; the rest run under the pinned US English default.
 * manualMessage is given a fixed now and returns nullopt when the form may go on, otherwise the
 * message of the first rule broken.
 */
#include <gtest/gtest.h>

#include "domain/OnboardingValidation.h"
#include "support/TestEnvironment.h"

using namespace tallyvane;

namespace {

// Each expected message is compared whole against manualMessage's result, so these texts must
// match it character for character.
const QString kAddOne = QStringLiteral("Add at least one limit, or choose the safe sample instead.");
const QString kHalfCurrent = QStringLiteral("Add both Used and Limit for the current window, or leave both blank.");
const QString kHalfWeekly = QStringLiteral("Add both Used and Limit for the weekly window, or leave both blank.");
const QString kNumbers = QStringLiteral("Use numbers of 0 or more, with a limit greater than 0.");
// When a text is no number at all, in the pinned US English.
const QString kNumbersTyped
    = kNumbers + QStringLiteral(" Write numbers with a period as the decimal mark, as in \"2.5\".");
const QString kOverage = QStringLiteral("Used is above the limit. Confirm this is an overage to continue.");
const QString kOverdue
    = QStringLiteral("A reset time has passed. Confirm that this window is already overdue, or choose a future time.");

// Fixed clock passed as manualMessage's last argument, so reset dates are judged against it and
// not the system time.
constexpr Instant kNow = 700000000.0;

} // namespace

TEST(OnboardingValidation, DuplicateLabel)
{
    struct Case {
        const char *label;
        QStringList existing;
        bool expected;
    };
    // Labels match after trimming and lower-casing both sides, and only as whole strings: a prefix
    // like Workshop is no match, blank labels never match, even each other, and lower-casing is
    // per character, so STRASSE does not become Straße while the umlaut pair matches.
    const Case cases[] = {
        { "work\n", { QStringLiteral("Work") }, true },
        { "  PERSONAL ", { QStringLiteral("Team"), QStringLiteral("\tpersonal") }, true },
        { "Work", { QStringLiteral("Workshop") }, false },
        { "Work", {}, false },
        { "", { QString(), QStringLiteral("  ") }, false },
        { "  \n", { QStringLiteral(" ") }, false },
        { "Straße", { QStringLiteral("STRASSE") }, false },
        { "Ärger", { QStringLiteral("ärger") }, true },
    };
    for (const Case &c : cases)
        EXPECT_EQ(OnboardingValidation::duplicateLabel(QString::fromUtf8(c.label), c.existing), c.expected) << c.label;
}

TEST(OnboardingValidation, DuplicateLabelLowerCasesByTheCurrentLocale)
{
    const QString label = QStringLiteral("TITLE");
    const QStringList existing { QStringLiteral("title") };
    // Under the default locale both spellings lower-case alike, which is the baseline for the
    // Turkish check below.
    EXPECT_TRUE(OnboardingValidation::duplicateLabel(label, existing));
    // In Turkish a dotless capital I lower-cases to a dotless ı.
    tallyvane::test::ScopedEnvironment env("Europe/Istanbul", "tr_TR");
    // So the plain spelling no longer matches, while the dotless one does.
    EXPECT_FALSE(OnboardingValidation::duplicateLabel(label, existing));
    EXPECT_TRUE(OnboardingValidation::duplicateLabel(label, { QStringLiteral("tıtle") }));
}

TEST(OnboardingValidation, CanSubmitAPI)
{
    // A key can be submitted only when it is non-blank after trimming and already verified;
    // surrounding spaces do not block it.
    const std::tuple<const char *, bool, bool> cases[] = {
        { "", true, false },
        { "   \n", true, false },
        { "sk-admin", true, true },
        { "sk-admin", false, false },
        { " sk-admin ", true, true },
    };
    for (const auto &[key, verified, expected] : cases)
        EXPECT_EQ(OnboardingValidation::canSubmitAPI(QString::fromUtf8(key), verified), expected) << key;
}

TEST(OnboardingValidation, NumberRule)
{
    // number trims whitespace, then reads the rest in the current locale: a sign, a leading or
    // trailing point, an exponent and the US group separator pass, while a decimal comma, trailing
    // words, inner spaces, infinities, NaN, values too large for a double, letters and digits
    // outside ASCII all give nullopt.
    const std::pair<const char *, std::optional<double>> cases[] = {
        { "", std::nullopt },
        { "   ", std::nullopt },
        { "3", 3.0 },
        { " 3 ", 3.0 },
        { "\t2.5\n", 2.5 },
        { "1e1", 10.0 },
        { "-4", -4.0 },
        { "+7", 7.0 },
        { ".5", 0.5 },
        { "5.", 5.0 },
        { "1,5", std::nullopt },
        { "1,000", 1000.0 },
        { "10 tokens", std::nullopt },
        { "1 2", std::nullopt },
        { "inf", std::nullopt },
        { "-infinity", std::nullopt },
        { "nan", std::nullopt },
        { "1e999", std::nullopt },
        { "abc", std::nullopt },
        { "٣", std::nullopt },
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(OnboardingValidation::number(QString::fromUtf8(text)), expected) << text;
    // An embedded NUL does not cut the text short: the whole string must read as one number.
    EXPECT_FALSE(OnboardingValidation::number(QStringLiteral("1") + QChar(0) + QStringLiteral("2")).has_value());
}

TEST(OnboardingValidation, NumberRuleReadsTheUsersLocale)
{
    // Under de_DE the point is the group separator and the comma the decimal mark, so the same
    // texts read the other way round.
    tallyvane::test::ScopedEnvironment env("Europe/Berlin", "de_DE");
    EXPECT_EQ(OnboardingValidation::number(QStringLiteral(" 1.000 ")), 1000.0);
    EXPECT_EQ(OnboardingValidation::number(QStringLiteral("2,5")), 2.5);
    // Not a German number: refused rather than read as something else.
    EXPECT_FALSE(OnboardingValidation::number(QStringLiteral("2.5")).has_value());
}

TEST(OnboardingValidation, ANumberThatDoesNotReadNamesTheFormInTheUsersLocale)
{
    tallyvane::test::ScopedEnvironment env("Europe/Berlin", "de_DE");
    // A text that is no number adds a hint naming the locale's decimal mark to the plain numbers
    // message; here 2.5 fails in German, and 2,5 below passes with nullopt.
    EXPECT_EQ(OnboardingValidation::manualMessage(QStringLiteral("1"), QStringLiteral("2.5"), QString(), QString(),
                  OnboardingResetMode::later, kNow, OnboardingResetMode::later, kNow, false, false, kNow),
        kNumbers + QStringLiteral(" Write numbers with a comma as the decimal mark, as in \"2,5\"."));
    EXPECT_EQ(OnboardingValidation::manualMessage(QStringLiteral("1"), QStringLiteral("2,5"), QString(), QString(),
                  OnboardingResetMode::later, kNow, OnboardingResetMode::later, kNow, false, false, kNow),
        std::nullopt);
}

TEST(OnboardingValidation, ManualMessage)
{
    using R = OnboardingResetMode;
    // Every row below lists every field, so these member defaults are not used; the dates matter
    // only when their mode is setTime.
    struct Case {
        const char *name;
        const char *shortUsed, *shortLimit, *weeklyUsed, *weeklyLimit;
        R shortMode = R::later;
        Instant shortDate = kNow + 3600;
        R weeklyMode = R::later;
        Instant weeklyDate = kNow + 3600;
        bool overageConfirmed = false;
        bool overdueConfirmed = false;
        std::optional<QString> expected;
    };
    // Rows trace the rule order. An all-empty form asks for one limit first, even with a passed
    // reset. Then the current row is checked in full before the weekly row: both texts or neither,
    // where a space counts as text, then the numbers, used at least 0 and limit above 0. Blank
    // text gives the plain numbers message, unreadable text the one with the decimal-mark hint.
    // Then used above limit in either row needs the overage confirmation.
    const Case cases[] = {
        { "all empty", "", "", "", "", R::later, kNow, R::later, kNow, false, false, kAddOne },
        { "all empty with a passed reset", "", "", "", "", R::setTime, kNow - 1, R::later, kNow, false, false,
            kAddOne },
        { "space counts as text", " ", "", "", "", R::later, kNow, R::later, kNow, false, false, kHalfCurrent },
        { "limit without used", "", "10", "", "", R::later, kNow, R::later, kNow, false, false, kHalfCurrent },
        { "weekly half", "", "", "4", "", R::later, kNow, R::later, kNow, false, false, kHalfWeekly },
        { "spaces only", "  ", " ", "", "", R::later, kNow, R::later, kNow, false, false, kNumbers },
        { "only weekly, valid", "", "", "3", "10", R::later, kNow, R::later, kNow, false, false, std::nullopt },
        { "current row wins", "x", "5", "7", "", R::later, kNow, R::later, kNow, false, false, kNumbersTyped },
        { "half pair first", "1", "", "x", "y", R::later, kNow, R::later, kNow, false, false, kHalfCurrent },
        { "used 0", "0", "5", "", "", R::later, kNow, R::later, kNow, false, false, std::nullopt },
        { "limit 0", "5", "0", "", "", R::later, kNow, R::later, kNow, false, false, kNumbers },
        { "negative used", "-1", "5", "", "", R::later, kNow, R::later, kNow, false, false, kNumbers },
        { "negative limit", "1", "-5", "", "", R::later, kNow, R::later, kNow, false, false, kNumbers },
        { "decimal comma", "1,5", "5", "", "", R::later, kNow, R::later, kNow, false, false, kNumbersTyped },
        { "spaces and exponent", " 3 ", "1e1", "", "", R::later, kNow, R::later, kNow, false, false, std::nullopt },
        { "inf", "inf", "5", "", "", R::later, kNow, R::later, kNow, false, false, kNumbersTyped },
        { "nan limit", "1", "nan", "", "", R::later, kNow, R::later, kNow, false, false, kNumbers },
        { "used equals limit", "5", "5", "", "", R::later, kNow, R::later, kNow, false, false, std::nullopt },
        { "overage", "6", "5", "", "", R::later, kNow, R::later, kNow, false, false, kOverage },
        { "weekly overage", "1", "5", "9", "8", R::later, kNow, R::later, kNow, false, false, kOverage },
        { "overage confirmed", "6", "5", "9", "8", R::later, kNow, R::later, kNow, true, false, std::nullopt },
        { "confirmed overage then reset check", "6", "5", "", "", R::setTime, kNow, R::later, kNow, true, false,
            kOverdue },
        { "reset at now has passed", "1", "5", "", "", R::setTime, kNow, R::later, kNow, false, false, kOverdue },
        { "reset in the past", "1", "5", "", "", R::setTime, kNow - 60, R::later, kNow, false, false, kOverdue },
        { "future reset", "1", "5", "", "", R::setTime, kNow + 0.5, R::setTime, kNow + 60, false, false, std::nullopt },
        { "weekly passed with empty weekly row", "1", "5", "", "", R::later, kNow + 60, R::setTime, kNow - 60, false,
            false, kOverdue },
        { "overdue confirmed", "1", "5", "", "", R::setTime, kNow - 1, R::setTime, kNow - 1, false, true,
            std::nullopt },
        { "later ignores its date", "1", "5", "", "", R::later, kNow - 999, R::notProvided, kNow - 999, false, false,
            std::nullopt },
    };
    // After that, any setTime reset at or before kNow needs the overdue confirmation, even when
    // its own row is empty, and later or notProvided ignore whatever date they hold.
    for (const Case &c : cases) {
        const std::optional<QString> message = OnboardingValidation::manualMessage(QString::fromUtf8(c.shortUsed),
            QString::fromUtf8(c.shortLimit), QString::fromUtf8(c.weeklyUsed), QString::fromUtf8(c.weeklyLimit),
            c.shortMode, c.shortDate, c.weeklyMode, c.weeklyDate, c.overageConfirmed, c.overdueConfirmed, kNow);
        EXPECT_EQ(message, c.expected) << c.name;
    }
}
