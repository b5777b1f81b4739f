#pragma once

#include "domain/AIProvider.h"
#include "domain/AccountKind.h"
#include "domain/ConnectionMode.h"
#include "domain/Instant.h"
#include "domain/ProviderConnectionMetadata.h"
#include "domain/UsageUnit.h"

#include <QString>

#include <optional>

namespace tallyvane {

// Everything the account editor holds while it is open, as plain values. Loaded once when the editor opens;
// the account itself changes only through a save or a sign-out.
struct EditorForm {
    AIProvider provider = AIProvider::openAI;
    QString label;
    AccountKind accountKind = AccountKind::consumer;
    QString planName;
    std::optional<ProviderConnectionMetadata> detectedMetadata;
    QString identityDetail;
    QString modelScope;
    QString agentScope;
    QString agentRosterText;
    QString agentBudgetText;
    QString agentCount = QStringLiteral("0");
    Instant renewalDate = 0.0;
    bool hasRenewalDate = false;
    ConnectionMode connectionMode = ConnectionMode::mock;
    bool sampleDataEnabled = true;
    QString secretInput;

    UsageUnit manualUnit = UsageUnit::requests;
    QString manualShortLimit;
    QString manualShortUsed;
    Instant manualShortReset = 0.0;
    bool manualShortHasReset = false;
    QString manualWeeklyLimit;
    QString manualWeeklyUsed;
    Instant manualWeeklyReset = 0.0;
    bool manualWeeklyHasReset = false;

    std::optional<QString> errorMessage;
    std::optional<QString> testMessage;
    // The test message tells of a connection check that failed (shown as an error, not a note).
    bool testFailed = false;
    bool isTestingConnection = false;
    bool browserAuthOpened = false;

    // Shows `message` under the connection test, as a failed check when `failed`.
    void setTestMessage(const QString &message, bool failed = false)
    {
        testMessage = message;
        testFailed = failed;
    }
    void clearTestMessage()
    {
        testMessage.reset();
        testFailed = false;
    }

    bool operator==(const EditorForm &) const = default;
};

} // namespace tallyvane
