/*
 * Maps each AIProvider case to its stored raw text, full and short names and symbol name through
 * one constant table indexed by the case's integer value; fromRaw and allCases are built on the
 * same table by the shared EnumRaw helpers.
 */
#include "domain/AIProvider.h"

namespace tallyvane {

namespace {

struct Entry {
    AIProvider value;
    const char *raw;
    const char *displayName;
    const char *shortName;
    const char *systemImage;
};

// One row per case, in declaration order, so a case indexes its own row.
constexpr Entry kEntries[] = {
    { AIProvider::openAI, "openai", "OpenAI", "OpenAI", "circle.hexagongrid.fill" },
    { AIProvider::anthropic, "anthropic", "Anthropic / Claude", "Claude", "sparkles" },
    { AIProvider::xAI, "xai", "xAI / Grok", "Grok", "bolt.horizontal.circle.fill" },
    { AIProvider::gemini, "gemini", "Google Gemini", "Gemini", "diamond.fill" },
};

// Relies on the rows staying in declaration order: openAI is 0 and reads the first row, gemini is
// 3 and reads the last.
const Entry &entry(AIProvider value)
{
    return kEntries[static_cast<int>(value)];
}

} // namespace

QString rawValue(AIProvider value)
{
    return QString::fromLatin1(entry(value).raw);
}

QString displayName(AIProvider value)
{
    return QString::fromUtf8(entry(value).displayName);
}

QString shortName(AIProvider value)
{
    return QString::fromUtf8(entry(value).shortName);
}

QString systemImage(AIProvider value)
{
    return QString::fromUtf8(entry(value).systemImage);
}

template <> std::optional<AIProvider> fromRaw<AIProvider>(const QString &raw)
{
    return detail::fromRawByCases<AIProvider>(raw);
}

template <> const std::vector<AIProvider> &allCases<AIProvider>()
{
    // Built on the first call and kept for the program's life; later callers share the same
    // vector.
    static const std::vector<AIProvider> cases = detail::casesOfRows<AIProvider>(kEntries);
    return cases;
}

} // namespace tallyvane
