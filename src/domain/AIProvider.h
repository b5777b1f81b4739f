#pragma once

#include "domain/EnumRaw.h"

#include <QHashFunctions>
#include <QString>

namespace tallyvane {

enum class AIProvider { openAI, anthropic, xAI, gemini };

QString rawValue(AIProvider value);
// Full name for headings and for accounts whose label is blank.
QString displayName(AIProvider value);
// Compact name for tight places and suggested account names ("Claude · Personal").
QString shortName(AIProvider value);
// Symbol name the views draw for the provider (mapped to a glyph by the theme).
QString systemImage(AIProvider value);

template <> std::optional<AIProvider> fromRaw<AIProvider>(const QString &raw);
template <> const std::vector<AIProvider> &allCases<AIProvider>();

inline size_t qHash(AIProvider value, size_t seed = 0) noexcept
{
    return ::qHash(static_cast<int>(value), seed);
}

} // namespace tallyvane
