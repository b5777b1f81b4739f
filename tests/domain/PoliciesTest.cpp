/*
 * Tests two small policies: when a change of connection mode must delete the stored credential,
 * and which sign-in page and security note each provider gets. The credential table is extended by
 * loops over allCases, so modes added later are covered for every non-key previous mode and for
 * provider changes. The page test checks each address as whole text and its https scheme.
 */
#include <gtest/gtest.h>

#include "domain/CredentialLifecycle.h"
#include "domain/ProviderAuthentication.h"

using namespace tallyvane;

TEST(CredentialLifecycle, ShouldDeleteCredential)
{
    struct Case {
        bool providerChanged;
        ConnectionMode previous;
        ConnectionMode next;
        bool expected;
    };
    using M = ConnectionMode;
    // With the provider unchanged, only leaving apiKey for another mode deletes; staying on apiKey
    // keeps the key.
    std::vector<Case> cases = {
        { false, M::apiKey, M::apiKey, false },
        { false, M::apiKey, M::mock, true },
        { false, M::apiKey, M::manual, true },
        { false, M::apiKey, M::browser, true },
    };
    // A move that starts from any mode other than apiKey keeps the credential, the same mode
    // included.
    for (const M previous : { M::mock, M::manual, M::browser }) {
        for (const M next : allCases<ConnectionMode>())
            cases.push_back({ false, previous, next, false });
    }
    // A changed provider deletes whatever the modes are, API key to API key included.
    for (const M previous : allCases<ConnectionMode>()) {
        for (const M next : allCases<ConnectionMode>())
            cases.push_back({ true, previous, next, true });
    }
    for (const Case &c : cases) {
        EXPECT_EQ(CredentialLifecycle::shouldDeleteCredential(c.previous, c.next, c.providerChanged), c.expected)
            << c.providerChanged << " " << rawValue(c.previous).toStdString() << " -> "
            << rawValue(c.next).toStdString();
    }
}

TEST(ProviderAuthentication, BrowserURLIsOneSecurePagePerProvider)
{
    // Each address is compared as whole text, so toString must return it unchanged, with no
    // trailing slash on the root pages.
    const std::pair<AIProvider, const char *> cases[] = {
        { AIProvider::openAI, "https://platform.openai.com/settings/organization/api-keys" },
        { AIProvider::anthropic, "https://claude.ai" },
        { AIProvider::xAI, "https://grok.com" },
        { AIProvider::gemini, "https://gemini.google.com" },
    };
    for (const auto &[provider, address] : cases) {
        const std::optional<QUrl> url = ProviderAuthentication::browserURL(provider);
        ASSERT_TRUE(url.has_value()) << address;
        EXPECT_EQ(url->toString(), QString::fromLatin1(address));
        EXPECT_EQ(url->scheme(), QStringLiteral("https"));
        // Only the OpenAI page has a path; the others are web apps' root pages.
        EXPECT_EQ(url->path().isEmpty(), provider != AIProvider::openAI) << address;
    }
}

TEST(ProviderAuthentication, SecurityNote)
{
    // The note is compared word for word, so any rewording must be made here too.
    EXPECT_EQ(ProviderAuthentication::securityNote(),
        QStringLiteral("For security, the app never reads browser cookies, copies hidden tokens, or treats a "
                       "provider website visit as a live connection. This build has a supported live connector "
                       "only for OpenAI Platform API keys; other providers use manual tracking until a "
                       "vendor-approved integration is available."));
}
