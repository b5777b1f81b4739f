/*
 * Checks that an EditorState names a new-account editor "new" and an existing account's editor by
 * its upper-case id without braces, and that two states are equal exactly when those identities
 * match.
 */
#include "workspace/EditorState.h"

#include <gtest/gtest.h>

namespace tallyvane {
namespace {

TEST(EditorStateTest, IdentityIsNewOrTheCanonicalUpperCaseId)
{
    // Written in lower case inside braces, so the expectation below shows the braces dropped and
    // the letters raised.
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

} // namespace
} // namespace tallyvane
