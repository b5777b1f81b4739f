#pragma once

#include "support/AppFixture.h"
#include "workspace/MainWindowController.h"

#include <memory>

namespace tallyvane::test {

// A main window controller over the app fixture's store, settings, clock, notifier and secrets.
class WorkspaceFixture : public AppFixture {
public:
    void SetUp() override;
    void TearDown() override;

    using AppFixture::addAccount;
    // A plain account of the provider and mode, created at the fixed clock's time.
    std::shared_ptr<ProviderAccount> addAccount(AIProvider provider, ConnectionMode mode, bool sample = false);

    // Turns the event loop until no refresh is in flight; false on timeout.
    bool waitForRefreshes(int timeoutMilliseconds = 10000);

    std::unique_ptr<MainWindowController> m_controller;
};

} // namespace tallyvane::test
