/*
 * Checks how provider errors are classified and shown. HTTP statuses map to error kinds. Each kind
 * gives one sentence through both errorDescription and what(). Equality covers kind and text, and
 * each kind maps to the SyncStatus used for an account. ProviderCapabilities is also checked: each
 * flag must change both equality and the hash against the all-false unsupported value.
 */
#include "providers/UsageProviderError.h"

#include "platform/KeychainError.h"
#include "providers/ProviderCapabilities.h"

#include <gtest/gtest.h>

namespace tallyvane {
namespace {

TEST(UsageProviderErrorTest, FromHTTPStatus)
{
    struct Case {
        int status;
        std::optional<UsageProviderError> error;
    };
    // 401 and 403 both mean unauthorized, and 429 means rate limited. Every status from 500
    // through 599 is a server error naming its code. Other statuses, including 400, 404, 499 and
    // 600, yield no error from this mapping.
    const Case cases[] = {
        { 401, UsageProviderError::unauthorized() },
        { 403, UsageProviderError::unauthorized() },
        { 429, UsageProviderError::rateLimited() },
        { 500, UsageProviderError::server(QStringLiteral("Provider server error (500).")) },
        { 599, UsageProviderError::server(QStringLiteral("Provider server error (599).")) },
        { 499, std::nullopt },
        { 600, std::nullopt },
        { 200, std::nullopt },
        { 404, std::nullopt },
        { 400, std::nullopt },
    };
    for (const Case &c : cases)
        EXPECT_EQ(UsageProviderError::fromHTTPStatus(c.status), c.error) << c.status;
}

TEST(UsageProviderErrorTest, EveryCaseHasItsSentence)
{
    struct Case {
        UsageProviderError error;
        UsageProviderError::Kind kind;
        const char *sentence;
    };
    const Case cases[] = {
        { UsageProviderError::unsupported(QStringLiteral("Not here.")), UsageProviderError::Kind::unsupported,
            "Not here." },
        { UsageProviderError::server(QStringLiteral("Down.")), UsageProviderError::Kind::server, "Down." },
        { UsageProviderError::missingCredential(), UsageProviderError::Kind::missingCredential,
            "No credential is stored for this account." },
        { UsageProviderError::unauthorized(), UsageProviderError::Kind::unauthorized,
            "The provider rejected this credential." },
        { UsageProviderError::rateLimited(), UsageProviderError::Kind::rateLimited,
            "The provider asked the app to try again later." },
        { UsageProviderError::malformedResponse(), UsageProviderError::Kind::malformedResponse,
            "The provider returned data the app could not read." },
        { UsageProviderError::unreadableCredential(KeychainError(-1, KeychainError::Cause::noSecretService)),
            UsageProviderError::Kind::unreadableCredential,
            "The API key could not be read: no Secret Service (for example GNOME Keyring) is running on this desktop. "
            "Start one, then refresh again." },
        { UsageProviderError::unreadableCredential(KeychainError(-1, KeychainError::Cause::failed)),
            UsageProviderError::Kind::unreadableCredential,
            "The API key could not be read from the desktop's Secret Service (for example GNOME Keyring); it may be "
            "locked or not answering. Unlock it, then refresh again." },
    };
    // what() must return the same sentence as errorDescription, byte for byte as UTF-8.
    for (const Case &c : cases) {
        EXPECT_EQ(c.error.kind(), c.kind);
        EXPECT_EQ(c.error.errorDescription(), QString::fromUtf8(c.sentence));
        EXPECT_STREQ(c.error.what(), c.sentence);
    }
}

TEST(UsageProviderErrorTest, EqualityComparesCaseAndSentence)
{
    EXPECT_EQ(UsageProviderError::unauthorized(), UsageProviderError::unauthorized());
    EXPECT_EQ(UsageProviderError::server(QStringLiteral("a")), UsageProviderError::server(QStringLiteral("a")));
    EXPECT_NE(UsageProviderError::server(QStringLiteral("a")), UsageProviderError::server(QStringLiteral("b")));
    // The same text under different kinds still differs, so equality is not by sentence alone.
    EXPECT_NE(UsageProviderError::server(QStringLiteral("a")), UsageProviderError::unsupported(QStringLiteral("a")));
    EXPECT_NE(UsageProviderError::unauthorized(), UsageProviderError::rateLimited());
}

TEST(ProviderCapabilitiesTest, UnsupportedHasNoFlagAndEqualityCoversEveryFlag)
{
    // A default-constructed ProviderCapabilities equals unsupported, so every flag defaults to
    // false.
    EXPECT_EQ(ProviderCapabilities::unsupported, ProviderCapabilities {});
    bool ProviderCapabilities::*const flags[] = { &ProviderCapabilities::historicalUsage, &ProviderCapabilities::cost,
        &ProviderCapabilities::shortWindow, &ProviderCapabilities::longWindow, &ProviderCapabilities::remainingRequests,
        &ProviderCapabilities::remainingTokens, &ProviderCapabilities::resetTimestamps };
    // Each pointer-to-member sets exactly one flag on a fresh value. Both operator== and qHash
    // must notice every listed flag.
    for (bool ProviderCapabilities::*flag : flags) {
        ProviderCapabilities one;
        one.*flag = true;
        EXPECT_NE(one, ProviderCapabilities::unsupported);
        EXPECT_NE(qHash(one), qHash(ProviderCapabilities::unsupported));
    }
}

TEST(UsageProviderErrorTest, MapsEveryCaseToASyncStatus)
{
    // Server and malformed-response errors both show as offline, and a missing credential shows as
    // unauthorized. Both keychain causes need attention.
    const std::pair<UsageProviderError, SyncStatus> cases[] = {
        { UsageProviderError::unsupported(QStringLiteral("x")), SyncStatus::unsupported },
        { UsageProviderError::server(QStringLiteral("x")), SyncStatus::offline },
        { UsageProviderError::missingCredential(), SyncStatus::unauthorized },
        { UsageProviderError::unauthorized(), SyncStatus::unauthorized },
        { UsageProviderError::rateLimited(), SyncStatus::rateLimited },
        { UsageProviderError::malformedResponse(), SyncStatus::offline },
        { UsageProviderError::unreadableCredential(KeychainError(-1, KeychainError::Cause::noSecretService)),
            SyncStatus::needsAttention },
        { UsageProviderError::unreadableCredential(KeychainError(-1, KeychainError::Cause::failed)),
            SyncStatus::needsAttention },
    };
    for (const auto &[error, expected] : cases)
        EXPECT_EQ(error.syncStatus(), expected) << error.errorDescription().toStdString();
}

} // namespace
} // namespace tallyvane
