#pragma once

#include "domain/OnboardingDraft.h"
#include "domain/ProviderConnectionMetadata.h"
#include "workspace/ConnectionTest.h"
#include "workspace/onboarding/OnboardingFields.h"
#include "workspace/onboarding/OnboardingFocusField.h"
#include "workspace/onboarding/OnboardingPage.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace tallyvane {

// The wizard's page rules and texts that depend only on its state: what stops a page, where the focus goes, the
// draft handed to account creation, and the sentence for each connection-check outcome.
class OnboardingPageRules {
public:
    OnboardingPageRules() = delete;

    // Everything a page check reads.
    struct Check {
        OnboardingPage page = OnboardingPage::welcome;
        OnboardingFields fields;
        bool connectionVerified = false;
        bool duplicateName = false;
        Instant now = 0;
    };

    // The first rule of the page that fails, or nothing.
    static std::optional<QString> validationMessage(const Check &check);
    // The field to fix after a failed check; nothing on pages without fields.
    static std::optional<OnboardingFocusField> firstInvalidField(const Check &check);
    // Where the focus goes when a page opens: its first field or choice, never a button of the footer. Nothing on the
    // welcome and ready pages, which start on their main button.
    static std::optional<OnboardingFocusField> currentField(OnboardingPage page, ConnectionMode mode);

    // The trimmed label is not empty and matches an existing name, or the host says it exists.
    static bool isDuplicateName(const QString &label, const QStringList &existingLabels,
        const std::function<bool(const QString &)> &labelExists);

    // The draft for account creation. The key is the trimmed key, the very text the connection check accepted.
    static OnboardingDraft makeDraft(
        const OnboardingFields &fields, const std::optional<ProviderConnectionMetadata> &metadata);

    // The wizard's sentence for the end of a connection check.
    static QString connectionMessage(const ConnectionTest::Outcome &outcome);

    static inline const QString kTestFirst
        = QStringLiteral("Test the connection before continuing, or choose manual setup.");
    static inline const QString kPasteKeyFirst = QStringLiteral("Paste a key first.");
    static inline const QString kChecking = QStringLiteral("Checking the official endpoint\u2026");
    static inline const QString kCancelled
        = QStringLiteral("Connection check cancelled. You can try again or choose manual setup.");
    static inline const QString kUnreachable = ConnectionTest::kTimedOutMessage;
    static inline const QString kSaveFailed
        = QStringLiteral("We couldn\u2019t save this account locally. Your setup is still here; try again.");
    static inline const QString kKeyNotSaved
        = QStringLiteral("The API key could not be saved in the system keychain. Your setup is still here; try again.");
    // kSaveFailed with the store's reason, when it gave one.
    static QString saveFailedMessage(const QString &reason);
};

} // namespace tallyvane
