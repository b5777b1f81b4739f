/*
 * Turns an account's three free-text scope fields into OpenAI query items. of() copies the texts
 * once, projectID() and selectedModels() parse them on each call, and appendFilters() writes the
 * project, model and agent items, in that fixed order, into a list the caller owns.
 */
#include "providers/OpenAIAccountScope.h"

#include "store/ProviderAccount.h"

namespace tallyvane {

OpenAIAccountScope OpenAIAccountScope::of(const ProviderAccount &account)
{
    return { account.identityText(), account.modelScopeText(), account.agentScopeText() };
}

QString OpenAIAccountScope::projectID() const
{
    return identityText.trimmed();
}

std::vector<QString> OpenAIAccountScope::selectedModels() const
{
    std::vector<QString> models;
    // SkipEmptyParts only drops the gap in "a,,b". A piece like " " still arrives and is dropped
    // by the isEmpty test after trimming, so "gpt-4o, ,gpt-4o" gives two "gpt-4o" entries.
    for (const QString &piece : modelScopeText.split(u',', Qt::SkipEmptyParts)) {
        const QString model = piece.trimmed();
        if (!model.isEmpty())
            models.push_back(model);
    }
    return models;
}

void OpenAIAccountScope::appendAgentFilters(OpenAIQueryItems &items) const
{
    static const QString keyPrefix = QStringLiteral("key:");
    static const QString userPrefix = QStringLiteral("user:");
    // Empty parts are kept here, but an empty or unprefixed entry matches neither prefix and adds
    // nothing.
    for (const QString &piece : agentScopeText.split(u',')) {
        const QString entry = piece.trimmed();
        // Lower-cased rather than case-folded: folding would also read "ſ" as "s".
        const QString lowered = entry.toLower();
        // The prefix is matched on the lowered text and the value is cut from the entry as typed,
        // so "KEY:Abc" yields "Abc".
        if (lowered.startsWith(keyPrefix))
            items.emplace_back(QStringLiteral("api_key_ids[]"), entry.mid(keyPrefix.size()));
        else if (lowered.startsWith(userPrefix))
            items.emplace_back(QStringLiteral("user_ids[]"), entry.mid(userPrefix.size()));
    }
}

void OpenAIAccountScope::appendFilters(OpenAIQueryItems &items) const
{
    const QString project = projectID();
    if (!project.isEmpty())
        items.emplace_back(QStringLiteral("project_ids[]"), project);
    for (const QString &model : selectedModels())
        items.emplace_back(QStringLiteral("models[]"), model);
    appendAgentFilters(items);
}

} // namespace tallyvane
