/*
 * Checks that MockDataFactory builds a fixed sample UsageSnapshot from an account id, a provider
 * and an instant, and pins every number it yields. The id's first four hex digits give a small
 * offset. The offset raises each window's used amount and lowers its reported remaining amount by
 * a multiple that depends on the window, while used plus remaining still equals the limit. Each
 * snapshot also holds an eight-point daily history ending at the instant, a billing history for
 * providers with a billing window, and one model summary. The tests check each part against values
 * worked out by hand from the base table.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>
#include <QUuid>

#include "domain/MockDataFactory.h"
#include "support/TestEnvironment.h"

using namespace tallyvane;

namespace {

// In the cases below, the offset is the first four hex digits modulo 12, times 0.1. Here 0x000c is
// 12, which leaves 0, so the offset is 0.0.
const QUuid kBaseId("000c1234-5678-4abc-8def-0123456789ab"); // offset 0.0
// 0x000b is 11, so the offset is 1.1. Upper-case hex reads the same as the lower-case ids used
// elsewhere.
const QUuid kHighId("000B1234-5678-4ABC-8DEF-0123456789AB"); // offset 1.1
// 0xffff is 65535, which leaves 3 modulo 12, so the offset is 0.3.
const QUuid kFfffId("ffffffff-5678-4abc-8def-0123456789ab"); // offset 0.3

// QDateTime built from a date and a time is in local time, so this names a different instant under
// each zone a ScopedEnvironment sets.
Instant localInstant(int year, int month, int day, int hour, int minute)
{
    return instantFromDateTime(QDateTime(QDate(year, month, day), QTime(hour, minute)));
}

// Its fraction must come through unchanged, because capturedAt, reset times and history dates are
// all compared with exact equality.
const Instant kNow = 750000000.5;

// A UsageWindow in table form, with the reset given relative to kNow so that the rows do not
// depend on the instant itself.
struct ExpectedWindow {
    const char *id;
    const char *title;
    UsageUnit unit;
    UsageHorizon horizon;
    std::optional<QString> modelName;
    double used;
    std::optional<double> limit;
    std::optional<double> reportedRemaining;
    std::optional<double> resetAfter;
    const char *note;
};

// Converts a table row into the UsageWindow the factory must return. resetAt stays unset when the
// row has no resetAfter, as in the API spend window.
UsageWindow expected(const ExpectedWindow &e)
{
    UsageWindow window;
    window.id = QString::fromUtf8(e.id);
    window.title = QString::fromUtf8(e.title);
    window.unit = e.unit;
    window.horizon = e.horizon;
    window.modelName = e.modelName;
    window.used = e.used;
    window.limit = e.limit;
    window.reportedRemaining = e.reportedRemaining;
    if (e.resetAfter)
        window.resetAt = kNow + *e.resetAfter;
    window.note = QString::fromUtf8(e.note);
    return window;
}

} // namespace

// Only the first group varies, so only those four digits can change the offset. For example,
// 0x0018 (24) leaves 0 modulo 12, and 0xabcd (43981) leaves 1, giving 0.1.
TEST(MockDataFactory, SampleOffsetComesFromTheFirstFourHexDigits)
{
    const std::pair<const char *, double> cases[] = {
        { "000c0000-0000-4000-8000-000000000000", 0.0 },
        { "000b0000-0000-4000-8000-000000000000", 1.1 },
        { "ffff0000-0000-4000-8000-000000000000", 0.3 },
        { "00010000-0000-4000-8000-000000000000", 0.1 },
        { "00180000-0000-4000-8000-000000000000", 0.0 },
        { "abcd0000-0000-4000-8000-000000000000", 0.1 },
    };
    for (const auto &[id, offset] : cases)
        EXPECT_DOUBLE_EQ(MockDataFactory::sampleOffset(QUuid(id)), offset) << id;
}

// kBaseId's offset is 0.0, so every window must match its row exactly. In each row with a limit,
// used plus remaining equals that limit, e.g. 42 + 18 = 60 and 68240 + 81760 = 150000.
TEST(MockDataFactory, BaseValuesForEveryProvider)
{
    const QString openAIModel = QStringLiteral("OpenAI API");
    const QString claude = QStringLiteral("Claude Sonnet");
    const QString gemini = QStringLiteral("Gemini");
    const char *rateNote = "Rate-limit header when available";
    const char *consumerNote = "Consumer limit; sample only";
    // Windows are listed in the order the snapshot must hold them, because they are compared by
    // index.
    const std::pair<AIProvider, std::vector<ExpectedWindow>> cases[] = {
        { AIProvider::openAI,
            {
                { "requests-minute", "Requests / minute", UsageUnit::requests, UsageHorizon::shortTerm, openAIModel, 42,
                    60, 18, 2520, rateNote },
                { "tokens-minute", "Tokens / minute", UsageUnit::tokens, UsageHorizon::shortTerm, openAIModel, 68240,
                    150000, 81760, 2520, rateNote },
                { "api-spend", "API spend / 30 days", UsageUnit::dollars, UsageHorizon::billing, std::nullopt, 84.32,
                    std::nullopt, std::nullopt, std::nullopt, "No spend ceiling reported" },
            } },
        { AIProvider::anthropic,
            {
                { "messages-five-hours", "Messages / 5 hours", UsageUnit::messages, UsageHorizon::shortTerm, claude, 34,
                    50, 16, 7920, consumerNote },
                { "messages-seven-days", "Messages / 7 days", UsageUnit::messages, UsageHorizon::weekly, claude, 420,
                    500, 80, 345600, consumerNote },
            } },
        { AIProvider::xAI,
            {
                { "credits-period", "Credits / billing period", UsageUnit::credits, UsageHorizon::billing,
                    QStringLiteral("Grok API"), 210, 500, 290, 691200, "Billing units are not tokens" },
            } },
        { AIProvider::gemini,
            {
                { "gemini-messages-five-hours", "Messages / 5 hours", UsageUnit::messages, UsageHorizon::shortTerm,
                    gemini, 18, 50, 32, 10800, consumerNote },
                { "gemini-messages-seven-days", "Messages / 7 days", UsageUnit::messages, UsageHorizon::weekly, gemini,
                    260, 500, 240, 432000, consumerNote },
            } },
    };
    for (const auto &[provider, windows] : cases) {
        SCOPED_TRACE(rawValue(provider).toStdString());
        const UsageSnapshot snapshot = MockDataFactory::snapshot(kBaseId, provider, kNow);
        EXPECT_EQ(snapshot.source, UsageSource::mock);
        EXPECT_EQ(snapshot.capturedAt, kNow);
        EXPECT_TRUE(snapshot.warnings.empty());
        EXPECT_FALSE(snapshot.isPartial());
        // An ASSERT stops the case here, before the loop indexes past a shorter windows vector.
        ASSERT_EQ(snapshot.windows.size(), windows.size());
        for (size_t i = 0; i < windows.size(); ++i)
            EXPECT_EQ(snapshot.windows[i], expected(windows[i])) << windows[i].id;
    }
}

// kHighId's offset of 1.1 is scaled per window: requests move by 1.1 (42 to 43.1), tokens by 110
// (68240 to 68350), seven-day messages by 2.2 (420 to 422.2) and xAI credits by 3.3 (210 to
// 213.3).
TEST(MockDataFactory, OffsetMovesUsedUpAndRemainingDown)
{
    struct Case {
        QUuid id;
        AIProvider provider;
        size_t window;
        double used;
        double remaining;
    };
    const Case cases[] = {
        { kHighId, AIProvider::openAI, 0, 43.1, 16.9 },
        { kHighId, AIProvider::openAI, 1, 68350, 81650 },
        { kHighId, AIProvider::anthropic, 1, 422.2, 77.8 },
        { kHighId, AIProvider::xAI, 0, 213.3, 286.7 },
        { kFfffId, AIProvider::openAI, 0, 42.3, 17.7 },
        { kFfffId, AIProvider::gemini, 1, 260.6, 239.4 },
    };
    for (const Case &c : cases) {
        const UsageWindow window = MockDataFactory::snapshot(c.id, c.provider, kNow).windows.at(c.window);
        EXPECT_NEAR(*window.used, c.used, 1e-9) << window.id.toStdString();
        EXPECT_NEAR(*window.reportedRemaining, c.remaining, 1e-9) << window.id.toStdString();
        // The limit does not move with the offset, so the sum still equals it, e.g. 43.1 + 16.9 =
        // 60.
        EXPECT_NEAR(*window.used + *window.reportedRemaining, *window.limit, 1e-9);
    }
    // The spend window has no limit, so only its used amount moves.
    const UsageWindow spend = MockDataFactory::snapshot(kHighId, AIProvider::openAI, kNow).windows.at(2);
    // The spend moves by the plain offset: 84.32 + 1.1.
    EXPECT_NEAR(*spend.used, 85.42, 1e-9);
    EXPECT_FALSE(spend.reportedRemaining.has_value());
}

// The snapshot depends only on its arguments. kFfffId's offset of 0.3 differs from kBaseId's 0.0,
// so no provider's snapshot may match across the two ids.
TEST(MockDataFactory, SameArgumentsGiveEqualSnapshots)
{
    for (const AIProvider provider : allCases<AIProvider>()) {
        EXPECT_EQ(
            MockDataFactory::snapshot(kFfffId, provider, kNow), MockDataFactory::snapshot(kFfffId, provider, kNow));
        EXPECT_NE(
            MockDataFactory::snapshot(kFfffId, provider, kNow), MockDataFactory::snapshot(kBaseId, provider, kNow));
    }
}

// 0x000f is 15, so both ids give an offset of 0.3; nothing else in the id may change the sample.
TEST(MockDataFactory, IdsWithTheSameOffsetGiveEqualSnapshots)
{
    // 0x000f and 0xffff both leave 3 modulo 12: the offset is the only way two accounts' samples differ.
    const QUuid sameOffsetAsFfff("000f0000-0000-4000-8000-000000000000");
    for (const AIProvider provider : allCases<AIProvider>()) {
        EXPECT_EQ(MockDataFactory::snapshot(sameOffsetAsFfff, provider, kNow),
            MockDataFactory::snapshot(kFfffId, provider, kNow))
            << rawValue(provider).toStdString();
    }
}

// Point i lies i - 7 calendar days from kNow. Its value is the first window's used amount times
// 0.52 + 0.07·i, so for 42 requests the factor runs from 0.52 (21.84) to 1.01 (42.42).
TEST(MockDataFactory, HistoryRisesOverEightDaysEndingNow)
{
    const UsageSnapshot snapshot = MockDataFactory::snapshot(kBaseId, AIProvider::openAI, kNow);
    ASSERT_EQ(snapshot.history.size(), 8u);
    for (size_t i = 0; i < 8; ++i) {
        const UsagePoint &point = snapshot.history[i];
        EXPECT_EQ(point.date, addingCalendarDays(kNow, static_cast<int>(i) - 7));
        EXPECT_NEAR(point.value, 42 * (0.52 + 0.07 * static_cast<double>(i)), 1e-9);
        EXPECT_EQ(point.unit, UsageUnit::requests);
        EXPECT_FALSE(point.modelName.has_value());
        EXPECT_FALSE(point.agentLabel.has_value());
    }
    EXPECT_EQ(snapshot.history.back().date, kNow);
    EXPECT_NEAR(snapshot.history.front().value, 21.84, 1e-9);
    EXPECT_NEAR(snapshot.history.back().value, 42.42, 1e-9);

    // The offset is added to every history value, after the factor.
    const UsageSnapshot high = MockDataFactory::snapshot(kHighId, AIProvider::anthropic, kNow);
    // Anthropic's first window holds 34 messages, raised to 35.1 by the offset. The offset is then
    // added again after the 0.52 factor.
    EXPECT_NEAR(high.history.front().value, 35.1 * 0.52 + 1.1, 1e-9);
    EXPECT_EQ(high.history.front().unit, UsageUnit::messages);
}

// Days are stepped by calendar date in local time, not by fixed spans. Across the spring change in
// Berlin, the first point therefore still falls at 12:00 and keeps its 0.25 fraction.
TEST(MockDataFactory, HistoryDaysKeepTheLocalTimeOfDayAcrossDaylightSaving)
{
    tallyvane::test::ScopedEnvironment env("Europe/Berlin", "de_DE");
    // Summer time begins on 31 March 2024; seven calendar days are then six days and 23 hours.
    const Instant now = localInstant(2024, 4, 2, 12, 0) + 0.25;
    const UsageSnapshot snapshot = MockDataFactory::snapshot(kBaseId, AIProvider::gemini, now);
    ASSERT_EQ(snapshot.history.size(), 8u);
    EXPECT_EQ(snapshot.history.front().date, localInstant(2024, 3, 26, 12, 0) + 0.25);
    EXPECT_EQ(snapshot.history.back().date, now);
}

// Billing points run from 0.48 times the first billing window's shifted used amount at the first
// point to 0.97 at the last, and they share the usage history's dates. Providers without a billing
// window get no billing points.
TEST(MockDataFactory, BillingHistoryFollowsTheFirstBillingWindow)
{
    struct Case {
        AIProvider provider;
        size_t points;
        UsageUnit unit;
        double firstValue;
    };
    const Case cases[] = {
        { AIProvider::openAI, 8, UsageUnit::dollars, (84.32 + 1.1) * 0.48 },
        { AIProvider::xAI, 8, UsageUnit::credits, (210 + 3.3) * 0.48 },
        { AIProvider::anthropic, 0, UsageUnit::messages, 0 },
        { AIProvider::gemini, 0, UsageUnit::messages, 0 },
    };
    for (const Case &c : cases) {
        const UsageSnapshot snapshot = MockDataFactory::snapshot(kHighId, c.provider, kNow);
        ASSERT_EQ(snapshot.billingHistory.size(), c.points) << rawValue(c.provider).toStdString();
        if (c.points == 0)
            continue;
        // No offset is added to spend.
        EXPECT_NEAR(snapshot.billingHistory.front().value, c.firstValue, 1e-9);
        EXPECT_EQ(snapshot.billingHistory.front().unit, c.unit);
        for (size_t i = 0; i < c.points; ++i)
            EXPECT_EQ(snapshot.billingHistory[i].date, snapshot.history[i].date);
    }
    // xAI's only window feeds both histories; the usage one carries the offset.
    const UsageSnapshot xai = MockDataFactory::snapshot(kHighId, AIProvider::xAI, kNow);
    // The last usage point is the shifted 213.3 times 1.01, plus the offset. The billing point is
    // 213.3 times 0.97, with no offset added.
    EXPECT_NEAR(xai.history.back().value, 213.3 * 1.01 + 1.1, 1e-9);
    EXPECT_NEAR(xai.billingHistory.back().value, 213.3 * 0.97, 1e-9);
}

// Each provider yields exactly one summary, holding the windows that carry its model name in
// snapshot order. OpenAI's spend window has no model name, so it is left out.
TEST(MockDataFactory, ModelSummariesGroupTheNamedWindows)
{
    const std::tuple<AIProvider, const char *, std::vector<const char *>> cases[] = {
        { AIProvider::openAI, "OpenAI API", { "requests-minute", "tokens-minute" } },
        { AIProvider::anthropic, "Claude Sonnet", { "messages-five-hours", "messages-seven-days" } },
        { AIProvider::xAI, "Grok API", { "credits-period" } },
        { AIProvider::gemini, "Gemini", { "gemini-messages-five-hours", "gemini-messages-seven-days" } },
    };
    for (const auto &[provider, model, ids] : cases) {
        const UsageSnapshot snapshot = MockDataFactory::snapshot(kBaseId, provider, kNow);
        ASSERT_EQ(snapshot.modelSummaries.size(), 1u);
        const UsageModelSummary &summary = snapshot.modelSummaries.front();
        EXPECT_EQ(summary.modelName, QString::fromUtf8(model));
        ASSERT_EQ(summary.windows.size(), ids.size());
        for (size_t i = 0; i < ids.size(); ++i)
            EXPECT_EQ(summary.windows[i].id, QString::fromUtf8(ids[i]));
    }
}
