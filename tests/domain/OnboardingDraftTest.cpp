/*
 * Tests the onboarding draft value type and the reset-mode vocabulary it uses, mostly through case
 * tables. Each test builds a fresh default draft, sets only the fields under test and checks one
 * derived accessor. A blank label falls back to a per-provider default, reset instants count only
 * in the set-time mode, an allowance needs some limit, and equality spans every field including
 * the optional connection metadata.
 */
#include <gtest/gtest.h>

#include "domain/OnboardingDraft.h"

using namespace tallyvane;

TEST(OnboardingResetMode, RawValuesTitlesAndOrder)
{
    using R = OnboardingResetMode;
    // Rows are listed in the order allCases must return, so the indexed loop checks order as well
    // as raw strings and titles.
    const std::tuple<R, const char *, const char *> cases[] = {
        { R::later, "later", "Add later" },
        { R::notProvided, "notProvided", "No reset provided" },
        { R::setTime, "setTime", "I know the reset time" },
    };
    // Sizes are asserted first so the indexed reads below cannot run past the end of allCases.
    ASSERT_EQ(allCases<R>().size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto &[mode, raw, text] = cases[i];
        EXPECT_EQ(allCases<R>()[i], mode);
        EXPECT_EQ(rawValue(mode), QString::fromLatin1(raw));
        EXPECT_EQ(title(mode), QString::fromLatin1(text));
        EXPECT_EQ(fromRaw<R>(QString::fromLatin1(raw)), mode);
    }
    // Raw parsing is exact: a changed case, a leading or trailing space, an empty string or a
    // title all fail to parse.
    for (const char *raw : { "SetTime", "settime", " later", "later ", "", "Add later" })
        EXPECT_FALSE(fromRaw<R>(QString::fromLatin1(raw)).has_value()) << raw;
}

TEST(OnboardingDraft, NormalizedLabel)
{
    // A label that is blank after trimming, whether its whitespace is ASCII or not, becomes the
    // provider's short name plus a fixed suffix; other labels are trimmed only at the ends, so the
    // double space inside stays.
    const std::tuple<AIProvider, const char *, const char *> cases[] = {
        { AIProvider::anthropic, "", "Claude · Personal" },
        { AIProvider::xAI, " \n\t ", "Grok · Personal" },
        { AIProvider::gemini, "\u2003\r\n", "Gemini · Personal" },
        { AIProvider::openAI, "", "OpenAI · Personal" },
        { AIProvider::openAI, "  Work  ", "Work" },
        { AIProvider::openAI, "\nTeam  Alpha\n", "Team  Alpha" },
    };
    for (const auto &[provider, label, expected] : cases) {
        OnboardingDraft draft;
        draft.provider = provider;
        draft.label = QString::fromUtf8(label);
        EXPECT_EQ(draft.normalizedLabel(), QString::fromUtf8(expected)) << label;
        EXPECT_EQ(draft.label, QString::fromUtf8(label)) << "the typed label stays as typed";
    }
}

TEST(OnboardingDraft, ResetTimesCountOnlyWhenSet)
{
    using R = OnboardingResetMode;
    // Every mode is tried with dates present; only setTime lets the stored date through, for both
    // windows alike.
    for (const R mode : allCases<R>()) {
        OnboardingDraft draft;
        draft.manualShortResetMode = mode;
        draft.manualShortReset = 1000.5;
        draft.manualWeeklyResetMode = mode;
        draft.manualWeeklyReset = 2000.25;
        const bool set = mode == R::setTime;
        EXPECT_EQ(draft.shortResetAt(), set ? std::optional<Instant>(1000.5) : std::nullopt)
            << rawValue(mode).toStdString();
        EXPECT_EQ(draft.weeklyResetAt(), set ? std::optional<Instant>(2000.25) : std::nullopt);
    }
    // manualWeeklyReset keeps its default here, so setTime alone yields no instant, while the
    // short window's value 5 is ignored under later.
    OnboardingDraft mixed;
    mixed.manualShortResetMode = R::later;
    mixed.manualShortReset = 5;
    mixed.manualWeeklyResetMode = R::setTime;
    EXPECT_FALSE(mixed.shortResetAt().has_value());
    EXPECT_FALSE(mixed.weeklyResetAt().has_value()) << "no picked date, no reset time";
}

TEST(OnboardingDraft, HasManualAllowanceNeedsALimit)
{
    struct Case {
        std::optional<double> shortUsed, shortLimit, weeklyUsed, weeklyLimit;
        bool expected;
    };
    // Used values alone never count, but any single limit does, even 0 and even with no used value
    // beside it.
    const Case cases[] = {
        { std::nullopt, std::nullopt, std::nullopt, std::nullopt, false },
        { 5, std::nullopt, 7, std::nullopt, false },
        { std::nullopt, 10, std::nullopt, std::nullopt, true },
        { std::nullopt, std::nullopt, std::nullopt, 0, true },
    };
    for (const Case &c : cases) {
        OnboardingDraft draft;
        draft.manualShortUsed = c.shortUsed;
        draft.manualShortLimit = c.shortLimit;
        draft.manualWeeklyUsed = c.weeklyUsed;
        draft.manualWeeklyLimit = c.weeklyLimit;
        EXPECT_EQ(draft.hasManualAllowance(), c.expected);
    }
}

TEST(OnboardingDraft, EqualityCoversEveryFieldIncludingMetadata)
{
    OnboardingDraft draft;
    draft.provider = AIProvider::openAI;
    draft.label = QStringLiteral("Work");
    draft.connectionMode = ConnectionMode::apiKey;
    draft.accountKind = AccountKind::api;
    // With its trailing space this key differs from the trimmed copy made below, and equality
    // compares keys as stored.
    draft.apiKey = QStringLiteral("sk-admin ");
    EXPECT_FALSE(draft.connectionMetadata.has_value());

    OnboardingDraft other = draft;
    EXPECT_EQ(other, draft);
    // An empty metadata value differs from no metadata at all, and a single added note inside it
    // is seen as well.
    other.connectionMetadata = ProviderConnectionMetadata {};
    EXPECT_NE(other, draft);
    draft.connectionMetadata = ProviderConnectionMetadata {};
    EXPECT_EQ(other, draft);
    other.connectionMetadata->notes.push_back(QStringLiteral("note"));
    EXPECT_NE(other, draft);

    OnboardingDraft trimmedKey = draft;
    trimmedKey.apiKey = QStringLiteral("sk-admin");
    EXPECT_NE(trimmedKey, draft);
}
