/*
 * Checks SidebarSelection equality: two selections are equal only when their kind matches and, for
 * account and provider selections, the value they carry also matches. A default-constructed
 * selection equals the overview.
 */
#include "workspace/SidebarSelection.h"

#include <gtest/gtest.h>

namespace tallyvane::test {
namespace {

TEST(SidebarSelectionTest, ComparesOnlyTheValueOfItsKind)
{
    const QUuid id = QUuid::createUuid();
    EXPECT_EQ(SidebarSelection(), SidebarSelection::overview());
    EXPECT_EQ(SidebarSelection::ofAccount(id), SidebarSelection::ofAccount(id));
    EXPECT_NE(SidebarSelection::ofAccount(id), SidebarSelection::ofAccount(QUuid::createUuid()));
    EXPECT_EQ(SidebarSelection::ofProvider(AIProvider::xAI), SidebarSelection::ofProvider(AIProvider::xAI));
    EXPECT_NE(SidebarSelection::ofProvider(AIProvider::xAI), SidebarSelection::ofProvider(AIProvider::gemini));
    // The default provider value of an overview selection plays no part.
    EXPECT_NE(SidebarSelection::ofProvider(AIProvider::openAI), SidebarSelection::overview());
    // A null account id still differs from the overview, so the kind alone keeps the two apart
    // even when the value is empty.
    EXPECT_NE(SidebarSelection::ofAccount(QUuid()), SidebarSelection::overview());
}

} // namespace
} // namespace tallyvane::test
