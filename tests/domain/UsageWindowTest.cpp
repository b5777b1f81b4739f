/*
 * Tests per-window numbers and health, and the two types built from windows: model summaries and
 * agent budgets. A window's health grades used against limit: 90% or more is urgent, 70% up to
 * that is watch, below is healthy, and a missing number or a limit of 0 or less is unavailable.
 * Remaining and progress come from the same numbers, with a reported remaining taking precedence
 * only for remaining. Summaries and budgets combine their short-term and weekly health, the worst
 * one winning.
 */
#include <gtest/gtest.h>

#include "domain/AgentBudget.h"
#include "domain/QuotaMath.h"
#include "domain/UsageModelSummary.h"
#include "domain/UsageWindow.h"

#include "UsageTestData.h"

#include <QRegularExpression>

#include <optional>

using namespace tallyvane;
using tallyvane::test::quotaWindow;

namespace {

// Short name for an absent optional, so the table rows stay aligned.
constexpr std::nullopt_t kAbsent = std::nullopt;

} // namespace

TEST(UsageWindow, HealthRemainingProgressAndOverLimit)
{
    struct Case {
        std::optional<double> used;
        std::optional<double> limit;
        UsageHealth health;
        std::optional<double> remaining;
        std::optional<double> progress;
        bool overLimit;
    };
    // Progress is used over limit kept within 0 to 1, so 91 of 90 reads 1 and -5 of 10 reads 0;
    // remaining is limit minus used and goes negative when over. Over limit means strictly above,
    // so 90 of 90 is not, and 5 against a limit of 0 or -10 is over while its progress and health
    // are unavailable.
    const Case cases[] = {
        { 81, 90, UsageHealth::urgent, 9, 0.9, false },
        { 63, 90, UsageHealth::watch, 27, 0.7, false },
        { 62.9, 90, UsageHealth::healthy, 90 - 62.9, 62.9 / 90, false },
        { 91, 90, UsageHealth::urgent, -1, 1, true },
        { 90, 90, UsageHealth::urgent, 0, 1, false },
        { 5, 0, UsageHealth::unavailable, -5, kAbsent, true },
        { 5, -10, UsageHealth::unavailable, -15, kAbsent, true },
        { kAbsent, 100, UsageHealth::unavailable, kAbsent, kAbsent, false },
        { 50, kAbsent, UsageHealth::unavailable, kAbsent, kAbsent, false },
        { -5, 10, UsageHealth::healthy, 15, 0, false },
        { 0, 10, UsageHealth::healthy, 10, 0, false },
    };
    for (const Case &testCase : cases) {
        // value_or(-999) only labels an absent number in the failure trace.
        SCOPED_TRACE(testing::Message() << "used " << testCase.used.value_or(-999) << " limit "
                                        << testCase.limit.value_or(-999));
        const UsageWindow window = quotaWindow("w", UsageHorizon::shortTerm, testCase.used, testCase.limit);
        EXPECT_EQ(window.health(), testCase.health);
        EXPECT_EQ(window.remaining(), testCase.remaining);
        EXPECT_EQ(window.progress(), testCase.progress);
        EXPECT_EQ(QuotaMath::isOverLimit(window.used, window.limit), testCase.overLimit);
    }
}

TEST(UsageWindow, ReportedRemainingWinsButPlaysNoPartInHealth)
{
    UsageWindow window = quotaWindow("w", UsageHorizon::weekly, 95, 100);
    // The reported 10 replaces limit minus used, 5, in remaining, while health and progress still
    // use 95 of 100.
    window.reportedRemaining = 10;
    EXPECT_EQ(window.remaining(), 10);
    EXPECT_EQ(window.health(), UsageHealth::urgent);
    EXPECT_EQ(window.progress(), 0.95);

    // A negative reported amount is passed through unchanged.
    EXPECT_EQ(QuotaMath::remaining(1, 100, -3), -3);
    // Reported remaining without a used amount: remaining known, health not.
    const UsageWindow reportedOnly = [] {
        // Without a used amount the reported value still gives remaining, but there is nothing to
        // grade health from.
        UsageWindow only = quotaWindow("w", UsageHorizon::shortTerm, std::nullopt, 100);
        only.reportedRemaining = 40;
        return only;
    }();
    EXPECT_EQ(reportedOnly.remaining(), 40);
    EXPECT_EQ(reportedOnly.health(), UsageHealth::unavailable);
}

TEST(UsageWindow, PassedResetKeepsTheHealthOfItsNumbers)
{
    // A reset long past does not clear the numbers: 75 of 100 is still watch.
    const UsageWindow window = quotaWindow("w", UsageHorizon::shortTerm, 75, 100, -1.0e6);
    EXPECT_EQ(window.health(), UsageHealth::watch);
}

TEST(UsageWindow, EqualityCoversEveryField)
{
    // Setting note to an empty string differs from the note quotaWindow leaves at its default, and
    // clearing used differs too.
    const UsageWindow base = quotaWindow("w", UsageHorizon::shortTerm, 1, 2, 3);
    UsageWindow other = base;
    EXPECT_EQ(base, other);
    other.note = QString();
    EXPECT_NE(base, other);
    other = base;
    other.used = std::nullopt;
    EXPECT_NE(base, other);
}

TEST(UsageModelSummary, HorizonSubsetsAndHealth)
{
    UsageModelSummary summary;
    summary.modelName = QStringLiteral("gpt");
    summary.windows = {
        quotaWindow("a", UsageHorizon::historical, 99, 100),
        quotaWindow("b", UsageHorizon::shortTerm, 10, 100),
        quotaWindow("c", UsageHorizon::billing, 99, 100),
        quotaWindow("d", UsageHorizon::weekly, 75, 100),
        quotaWindow("e", UsageHorizon::shortTerm, 1, 100),
    };
    // Subsets keep stored order, b before e.
    ASSERT_EQ(summary.shortTermWindows().size(), 2u);
    EXPECT_EQ(summary.shortTermWindows()[0].id, QStringLiteral("b"));
    EXPECT_EQ(summary.shortTermWindows()[1].id, QStringLiteral("e"));
    ASSERT_EQ(summary.weeklyWindows().size(), 1u);
    ASSERT_EQ(summary.historicalWindows().size(), 1u);
    // A summary's id is its model name.
    EXPECT_EQ(summary.id(), QStringLiteral("gpt"));
    // Billing and historical windows are not judged, however full.
    EXPECT_EQ(summary.health(), UsageHealth::watch);
}

TEST(UsageModelSummary, WithoutQuotaWindowsIsUnavailable)
{
    UsageModelSummary empty;
    EXPECT_EQ(empty.health(), UsageHealth::unavailable);
    UsageModelSummary billingOnly;
    // With only billing and historical windows nothing is left to judge.
    billingOnly.windows
        = { quotaWindow("a", UsageHorizon::billing, 99, 100), quotaWindow("b", UsageHorizon::historical, 99, 100) };
    EXPECT_EQ(billingOnly.health(), UsageHealth::unavailable);
}

TEST(UsageModelSummary, AgentLabelsAreDistinctInCodePointOrder)
{
    UsageModelSummary summary;
    // Labels are made distinct, a missing label is dropped while an empty one is kept, and the
    // result is sorted by code point rather than by UTF-16 unit, so capitals come before lower
    // case.
    for (const std::optional<QString> &label :
        { std::optional<QString>(QStringLiteral("beta")), std::optional<QString>(QStringLiteral("Zed")),
            std::optional<QString>(), std::optional<QString>(QStringLiteral("alpha")),
            std::optional<QString>(QStringLiteral("beta")), std::optional<QString>(QString()),
            std::optional<QString>(QString::fromUtf8("\xF0\x9F\x98\x80")), // U+1F600, after U+FF21 by code point
            std::optional<QString>(QString::fromUtf8("\xEF\xBC\xA1")) }) {
        UsageWindow window = quotaWindow("w", UsageHorizon::shortTerm, 1, 2);
        window.agentLabel = label;
        summary.windows.push_back(window);
    }
    const std::vector<QString> expected = { QString(), QStringLiteral("Zed"), QStringLiteral("alpha"),
        QStringLiteral("beta"), QString::fromUtf8("\xEF\xBC\xA1"), QString::fromUtf8("\xF0\x9F\x98\x80") };
    EXPECT_EQ(summary.agentLabels(), expected);
}

TEST(AgentBudget, HealthCombinesBothHorizons)
{
    struct Case {
        std::optional<double> shortUsed, shortLimit, weeklyUsed, weeklyLimit;
        UsageHealth expected;
    };
    // The worse horizon wins: 8 of 10 weekly turns a healthy short half into watch, and a half
    // with no used amount or a zero limit is unavailable, which the other half overrides.
    const Case cases[] = {
        { 9, 10, kAbsent, kAbsent, UsageHealth::urgent },
        { 1, 10, 8, 10, UsageHealth::watch },
        { 5, 0, kAbsent, kAbsent, UsageHealth::unavailable },
        { kAbsent, kAbsent, kAbsent, kAbsent, UsageHealth::unavailable },
        { 1, 10, 1, 10, UsageHealth::healthy },
        { kAbsent, 10, 95, 100, UsageHealth::urgent },
        { 12, 10, 1, 100, UsageHealth::urgent },
    };
    for (const Case &testCase : cases) {
        AgentBudget budget;
        budget.name = QStringLiteral("Codex");
        budget.unit = UsageUnit::messages;
        budget.shortUsed = testCase.shortUsed;
        budget.shortLimit = testCase.shortLimit;
        budget.weeklyUsed = testCase.weeklyUsed;
        budget.weeklyLimit = testCase.weeklyLimit;
        EXPECT_EQ(budget.health(), testCase.expected);
    }
}

TEST(AgentBudget, EveryNewBudgetGetsItsOwnUuidText)
{
    // Each default-constructed budget gets its own id, and the pattern requires upper-case
    // hexadecimal UUID text without braces.
    AgentBudget first;
    first.name = QStringLiteral("Codex");
    AgentBudget second;
    second.name = QStringLiteral("Codex");
    EXPECT_NE(first.id, second.id);
    const QRegularExpression uuidText(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));
    EXPECT_TRUE(uuidText.match(first.id).hasMatch()) << first.id.toStdString();
    // Copies keep the id.
    const AgentBudget copy = first;
    EXPECT_EQ(copy, first);
}
