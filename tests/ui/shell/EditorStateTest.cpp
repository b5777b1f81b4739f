/*
 * Checks EditorState's identity and its account lookup. A new-account editor's id is the text
 * "new", and an account editor's id is the account id in upper case without braces. Two states are
 * expected to be equal only when they edit the same id. Looking up the edited account in a list
 * should return the first account with that id, or null when no account matches or the editor is
 * for a new account.
 */
#include "ui/shell/EditorState.h"

#include "store/ProviderAccount.h"

#include <gtest/gtest.h>

namespace tallyvane {
namespace {

// Sets only the id, so the lookup test can make two distinct accounts that share one id.
std::shared_ptr<ProviderAccount> account(const QUuid &id)
{
    ProviderAccount::Parameters parameters;
    parameters.id = id;
    return ProviderAccount::create(parameters);
}

TEST(EditorStateTest, IdentityIsNewOrTheCanonicalUpperCaseId)
{
    // The input has braces and is in lower case, while the expected id has no braces and is in
    // upper case: "{6f1c…}" becomes "6F1C…".
    const QUuid id(QStringLiteral("{6f1c2a3b-4d5e-4f60-8a7b-9c0d1e2f3a4b}"));
    struct IdCase {
        const char *name;
        EditorState state;
        QString id;
    };
    const std::vector<IdCase> cases {
        { "New", EditorState::forNewAccount(), QStringLiteral("new") },
        { "Edit", EditorState::forAccount(id), QStringLiteral("6F1C2A3B-4D5E-4F60-8A7B-9C0D1E2F3A4B") },
    };
    for (const IdCase &idCase : cases)
        EXPECT_EQ(idCase.state.id(), idCase.id) << idCase.name;

    // Another id is another editor; the same id is the same one.
    EXPECT_EQ(EditorState::forAccount(id), EditorState::forAccount(id));
    EXPECT_NE(EditorState::forAccount(id), EditorState::forNewAccount());
    EXPECT_NE(EditorState::forAccount(id), EditorState::forAccount(QUuid::createUuid()));
}

TEST(EditorStateTest, AccountIsTheFirstWithTheEditedId)
{
    const QUuid shared = QUuid::createUuid();
    const auto first = account(shared);
    const auto second = account(shared);
    const auto other = account(QUuid::createUuid());
    // The other account comes first, so a match is never simply index zero. The first account
    // comes before the second, so the "first with the id" rule is checked by pointer identity.
    const std::vector<std::shared_ptr<ProviderAccount>> accounts { other, first, second };

    struct LookupCase {
        const char *name;
        EditorState state;
        std::shared_ptr<ProviderAccount> expected;
    };
    const std::vector<LookupCase> cases {
        { "FirstOfTwoWithTheId", EditorState::forAccount(shared), first },
        { "OnlyOne", EditorState::forAccount(other->id()), other },
        { "NoAccountHasTheId", EditorState::forAccount(QUuid::createUuid()), nullptr },
        { "NewAccount", EditorState::forNewAccount(), nullptr },
    };
    for (const LookupCase &lookup : cases)
        EXPECT_EQ(lookup.state.account(accounts), lookup.expected) << lookup.name;
    // An empty list gives null even when the id is known.
    EXPECT_EQ(EditorState::forAccount(shared).account({}), nullptr);
}

} // namespace
} // namespace tallyvane
