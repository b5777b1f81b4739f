/*
 * Tests ManualAllowanceRule. Its windows() turns the manual fields of an EditorForm into either
 * one refusal sentence (a QString) or a list of UsageWindow. Its apply() writes such a list into a
 * ProviderAccount's snapshot, sync status, message and history. Typed holds the four typed texts
 * and the two optional reset times, and formWith turns them into a manual-mode form. The
 * parameterised cases pin down which sentence wins when several fields fail; the plain tests check
 * the window contents, the unit titles and what apply leaves on the account.
 */
#include "workspace/editor/ManualAllowanceRule.h"

#include "domain/ManualAllowance.h"
#include "store/ProviderAccount.h"
#include "workspace/editor/EditorForm.h"

#include <gtest/gtest.h>

namespace tallyvane {
namespace {

// A fixed instant, so a reset time can sit exactly at, just before or just after "now".
constexpr Instant kNow = 731764800.0;

// Each constructor argument has a default, so a brace list can give only the leading fields. For
// example, { u"10"_qs, u"1"_qs } sets just the short pair.
struct Typed {
    Typed(QString shortLimitText = {}, QString shortUsedText = {}, QString weeklyLimitText = {},
        QString weeklyUsedText = {}, std::optional<Instant> shortResetAt = {},
        std::optional<Instant> weeklyResetAt = {})
        : shortLimit(std::move(shortLimitText))
        , shortUsed(std::move(shortUsedText))
        , weeklyLimit(std::move(weeklyLimitText))
        , weeklyUsed(std::move(weeklyUsedText))
        , shortReset(shortResetAt)
        , weeklyReset(weeklyResetAt)
    {
    }

    QString shortLimit;
    QString shortUsed;
    QString weeklyLimit;
    QString weeklyUsed;
    std::optional<Instant> shortReset;
    std::optional<Instant> weeklyReset;
};

EditorForm formWith(const Typed &typed, UsageUnit unit = UsageUnit::requests)
{
    EditorForm form;
    form.connectionMode = ConnectionMode::manual;
    form.manualUnit = unit;
    form.manualShortLimit = typed.shortLimit;
    form.manualShortUsed = typed.shortUsed;
    form.manualWeeklyLimit = typed.weeklyLimit;
    form.manualWeeklyUsed = typed.weeklyUsed;
    // Without a reset, the flag is false but the date is still set to kNow - 100, a past time. The
    // "future resets" and "weekly only" cases pass, so an unset flag must make the rule ignore
    // that past date.
    form.manualShortHasReset = typed.shortReset.has_value();
    form.manualShortReset = typed.shortReset.value_or(kNow - 100.0);
    form.manualWeeklyHasReset = typed.weeklyReset.has_value();
    form.manualWeeklyReset = typed.weeklyReset.value_or(kNow - 100.0);
    return form;
}

// A case expects either `message` or the window ids, never both. An empty id list with no message
// means nothing was typed and no window is made.
struct RuleCase {
    const char *name;
    Typed typed;
    // A sentence, or the ids of the windows made.
    std::optional<QString> message;
    std::vector<QString> windowIDs;
};

class ManualAllowanceChecks : public ::testing::TestWithParam<RuleCase> { };

TEST_P(ManualAllowanceChecks, GiveTheFirstFailingSentenceOrTheWindows)
{
    const RuleCase &c = GetParam();
    // Every case runs with the default unit, requests, and the same kNow.
    const auto result = ManualAllowanceRule::windows(formWith(c.typed), kNow);
    if (c.message) {
        ASSERT_TRUE(std::holds_alternative<QString>(result)) << c.name;
        EXPECT_EQ(std::get<QString>(result), *c.message) << c.name;
        return;
    }
    // If windows were expected but a sentence came back, the sentence is printed to show which
    // rule refused.
    ASSERT_TRUE(std::holds_alternative<std::vector<UsageWindow>>(result))
        << c.name << ": " << std::get<QString>(result).toStdString();
    std::vector<QString> ids;
    for (const UsageWindow &window : std::get<std::vector<UsageWindow>>(result))
        ids.push_back(window.id);
    EXPECT_EQ(ids, c.windowIDs) << c.name;
}

// References to the rule's own constants, so a change of wording there does not break these cases.
const QString &kShort = ManualAllowanceRule::kShortNumbers;
const QString &kWeekly = ManualAllowanceRule::kWeeklyNumbers;
// The sentences when a text is no number at all, in the pinned US English. Made when the cases are (the constants
// they extend live in another file).
QString typed(const QString &sentence)
{
    // The hint is always the US English one, because these rule checks run with numbers read the
    // US way.
    return sentence + QStringLiteral(" Write numbers with a period as the decimal mark, as in \"2.5\".");
}
const QString &kShortReset = ManualAllowanceRule::kShortResetPassed;
const QString &kWeeklyReset = ManualAllowanceRule::kWeeklyResetPassed;
// The ids the rule gives its short-term and weekly windows. The order in each case is the order of
// the returned list.
const QString kS = QStringLiteral("manual-short");
const QString kW = QStringLiteral("manual-weekly");

INSTANTIATE_TEST_SUITE_P(Fields, ManualAllowanceChecks,
    ::testing::Values(RuleCase { "nothing typed", {}, std::nullopt, {} },
        RuleCase { "blank counts as nothing", { u"  "_qs, u"\n"_qs }, std::nullopt, {} },
        RuleCase { "both pairs", { u"60"_qs, u"42.5"_qs, u"100"_qs, u"0"_qs }, std::nullopt, { kS, kW } },
        RuleCase { "weekly only", { {}, {}, u"100"_qs, u"10"_qs }, std::nullopt, { kW } },
        RuleCase { "used above limit", { u"10"_qs, u"25"_qs }, std::nullopt, { kS } },
        RuleCase { "smallest limit", { u"0.000001"_qs, u"0"_qs }, std::nullopt, { kS } },
        RuleCase { "exponent form", { u"1e3"_qs, u"1E2"_qs }, std::nullopt, { kS } },
        RuleCase { "limit zero", { u"0"_qs, u"0"_qs }, kShort, {} },
        RuleCase { "limit too small", { u"0.0000001"_qs, u"0"_qs }, kShort, {} },
        RuleCase { "used negative", { u"10"_qs, u"-1"_qs }, kShort, {} },
        RuleCase { "limit only", { u"10"_qs, {} }, kShort, {} },
        RuleCase { "space before", { u" 10"_qs, u"1"_qs }, typed(kShort), {} },
        RuleCase { "space after", { u"10"_qs, u"1 "_qs }, typed(kShort), {} },
        RuleCase { "decimal comma", { u"1,5"_qs, u"1"_qs }, typed(kShort), {} },
        RuleCase { "infinite", { u"inf"_qs, u"1"_qs }, typed(kShort), {} },
        RuleCase { "infinity sign", { u"\u221E"_qs, u"1"_qs }, kShort, {} },
        RuleCase { "not a number", { u"10"_qs, u"nan"_qs }, kShort, {} },
        RuleCase { "overflow", { u"1e400"_qs, u"1"_qs }, kShort, {} },
        RuleCase { "weekly invalid", { u"10"_qs, u"1"_qs, u"x"_qs, u"1"_qs }, typed(kWeekly), {} },
        RuleCase { "short before weekly", { u"x"_qs, u"1"_qs, u"x"_qs, u"1"_qs }, typed(kShort), {} },
        RuleCase { "past short reset with nothing typed", { {}, {}, {}, {}, kNow - 1.0 }, kShortReset, {} },
        RuleCase { "reset equal to now", { u"10"_qs, u"1"_qs, {}, {}, kNow }, kShortReset, {} },
        RuleCase { "past weekly reset", { u"10"_qs, u"1"_qs, {}, {}, std::nullopt, kNow }, kWeeklyReset, {} },
        RuleCase { "resets before numbers", { {}, {}, u"x"_qs, {}, kNow - 5.0 }, kShortReset, {} },
        RuleCase { "weekly reset before numbers", { u"x"_qs, {}, {}, {}, std::nullopt, kNow - 5.0 }, kWeeklyReset, {} },
        RuleCase { "future resets", { u"10"_qs, u"1"_qs, u"20"_qs, u"2"_qs, kNow + 1.0, kNow + 2.0 }, std::nullopt,
            { kS, kW } }),
    [](const auto &info) { return std::to_string(info.index); });

TEST(ManualAllowanceRule, BuildsTheWindowsFromTheTypedValues)
{
    // Short 42.5 of 60 with a reset 60 seconds ahead, and weekly 7 of 100 with no reset, all in
    // dollars.
    const auto result = ManualAllowanceRule::windows(
        formWith({ u"60"_qs, u"42.5"_qs, u"100"_qs, u"7"_qs, kNow + 60.0 }, UsageUnit::dollars), kNow);
    const auto &windows = std::get<std::vector<UsageWindow>>(result);
    ASSERT_EQ(windows.size(), 2u);
    UsageWindow shortTerm;
    shortTerm.id = u"manual-short"_qs;
    // The title joins the unit title and the horizon. Dollars become "Usd", so the short window
    // reads "Usd / short term".
    shortTerm.title = u"Usd / short term"_qs;
    shortTerm.unit = UsageUnit::dollars;
    shortTerm.horizon = UsageHorizon::shortTerm;
    shortTerm.used = 42.5;
    shortTerm.limit = 60.0;
    shortTerm.resetAt = kNow + 60.0;
    shortTerm.note = u"Manual value"_qs;
    EXPECT_EQ(windows[0], shortTerm);
    UsageWindow weekly;
    weekly.id = u"manual-weekly"_qs;
    weekly.title = u"Usd / weekly"_qs;
    weekly.unit = UsageUnit::dollars;
    weekly.horizon = UsageHorizon::weekly;
    weekly.used = 7.0;
    weekly.limit = 100.0;
    // With no weekly reset, resetAt stays empty and the note gains " · reset not provided".
    weekly.note = u"Manual value \u00B7 reset not provided"_qs;
    EXPECT_EQ(windows[1], weekly);
}

TEST(ManualAllowanceRule, TitlesUnitsWithOneCapital)
{
    // unitTitle capitalises only the first letter of the unit's name, which is why dollars give
    // "Usd" rather than "USD".
    const std::pair<UsageUnit, const char *> cases[]
        = { { UsageUnit::messages, "Messages" }, { UsageUnit::requests, "Requests" }, { UsageUnit::tokens, "Tokens" },
              { UsageUnit::credits, "Credits" }, { UsageUnit::dollars, "Usd" }, { UsageUnit::items, "Items" } };
    for (const auto &[unit, expected] : cases)
        EXPECT_EQ(ManualAllowance::unitTitle(unit).toStdString(), expected);
}

class ManualAllowanceApply : public ::testing::Test {
protected:
    // A manual account whose lastRefreshAt is 500 seconds before kNow, so apply setting it to kNow
    // can be seen.
    std::shared_ptr<ProviderAccount> m_account = [] {
        ProviderAccount::Parameters parameters;
        parameters.label = u"Work"_qs;
        parameters.connectionMode = ConnectionMode::manual;
        parameters.lastRefreshAt = kNow - 500.0;
        return ProviderAccount::create(parameters);
    }();

    std::vector<UsageWindow> windowsOf(const Typed &typed)
    {
        // std::get throws if the rule returns a sentence, so these tests only use typed values the
        // rule accepts.
        return std::get<std::vector<UsageWindow>>(ManualAllowanceRule::windows(formWith(typed), kNow));
    }
};

TEST_F(ManualAllowanceApply, OneWindowIsPartial)
{
    // Only the weekly pair is typed, so exactly one window is made.
    const auto windows = windowsOf({ {}, {}, u"100"_qs, u"10"_qs });
    ManualAllowanceRule::apply(*m_account, windows, kNow);
    const auto snapshot = m_account->snapshot();
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->source, UsageSource::manual);
    // The snapshot is dated at the `now` passed to apply.
    EXPECT_EQ(snapshot->capturedAt, kNow);
    EXPECT_EQ(snapshot->warnings, std::vector<QString> { u"Only one manual horizon is configured."_qs });
    ASSERT_EQ(snapshot->history.size(), 1u);
    // The one history point is the weekly used value, 10, in the form's default unit.
    EXPECT_EQ(snapshot->history[0].value, 10.0);
    EXPECT_EQ(snapshot->history[0].unit, UsageUnit::requests);
    EXPECT_EQ(m_account->syncStatus(), SyncStatus::partial);
    EXPECT_EQ(m_account->syncMessage(), u"Manual short-term or weekly allowance updated"_qs);
    EXPECT_EQ(m_account->lastRefreshAt(), kNow);
    EXPECT_EQ(m_account->snapshotHistory().size(), 1u);
}

TEST_F(ManualAllowanceApply, TwoWindowsAreCurrentAndEverySaveAddsToTheHistory)
{
    const auto windows = windowsOf({ u"60"_qs, u"42.5"_qs, u"100"_qs, u"10"_qs });
    ManualAllowanceRule::apply(*m_account, windows, kNow);
    // The same windows are applied twice. Each call adds a snapshot history entry, which gives a
    // count of 2.
    ManualAllowanceRule::apply(*m_account, windows, kNow);
    const auto snapshot = m_account->snapshot();
    ASSERT_TRUE(snapshot);
    EXPECT_TRUE(snapshot->warnings.empty());
    // With both windows present, the snapshot's first history point is the short window's used
    // value, 42.5.
    EXPECT_EQ(snapshot->history.at(0).value, 42.5);
    EXPECT_EQ(m_account->syncStatus(), SyncStatus::current);
    EXPECT_EQ(m_account->syncMessage(), u"Manual allowances updated"_qs);
    EXPECT_EQ(m_account->snapshotHistory().size(), 2u);
}

TEST_F(ManualAllowanceApply, NoWindowClearsTheUsageAndAsksForAnAllowance)
{
    ManualAllowanceRule::apply(*m_account, windowsOf({ u"60"_qs, u"1"_qs }), kNow);
    // An empty list after a real save removes the snapshot, its history data and the refresh time,
    // rather than keeping the last values.
    ManualAllowanceRule::apply(*m_account, {}, kNow);
    EXPECT_EQ(m_account->snapshot(), std::nullopt);
    EXPECT_EQ(m_account->snapshotHistoryData(), std::nullopt);
    EXPECT_EQ(m_account->lastRefreshAt(), std::nullopt);
    EXPECT_EQ(m_account->syncStatus(), SyncStatus::needsAttention);
    EXPECT_EQ(m_account->syncMessage(), u"Add at least one manual short-term or weekly allowance"_qs);
}

} // namespace
} // namespace tallyvane
