#pragma once

#include <QString>

#include <utility>
#include <vector>

namespace tallyvane {

class ProviderAccount;

// Query items in the order they are sent, names and values not yet encoded.
using OpenAIQueryItems = std::vector<std::pair<QString, QString>>;

// An account's project, model and agent filters as the OpenAI requests carry them. Taken from the account once,
// before any request, so nothing reads the account while a request is in flight.
struct OpenAIAccountScope {
    QString identityText;
    QString modelScopeText;
    QString agentScopeText;

    static OpenAIAccountScope of(const ProviderAccount &account);

    // The identity trimmed of white space and line breaks; empty means no project.
    QString projectID() const;
    // The non-blank entries of the model scope, trimmed, in typed order, duplicates kept.
    std::vector<QString> selectedModels() const;
    // "key:<id>" becomes an "api_key_ids[]" item and "user:<id>" a "user_ids[]" item (prefix case ignored, the value
    // kept as typed); other entries add nothing.
    void appendAgentFilters(OpenAIQueryItems &items) const;
    // The project item when there is a project, then the model items, then the agent items.
    void appendFilters(OpenAIQueryItems &items) const;
};

} // namespace tallyvane
