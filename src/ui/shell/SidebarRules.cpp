#include "ui/shell/SidebarRules.h"

#include "domain/DisplayFormatters.h"

#include <QLocale>
#include <QObject>
#include <QStringList>

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <vector>

namespace tallyvane {

namespace {

// Case is lowered with the user's locale (a Turkish capital I stays apart from i) and then fully folded, so "ß"
// meets "SS" and a final sigma meets a capital one. Both sides are composed first so an accent typed as a combining
// mark still matches the same accent stored precomposed, while a missing accent never does.
QString comparable(const QString &text)
{
    const QString lowered = QLocale().toLower(text.normalized(QString::NormalizationForm_C));
    // Full folding turns one code unit into at most three.
    std::vector<UChar> folded(static_cast<size_t>(lowered.size()) * 3 + 1);
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = u_strFoldCase(folded.data(), static_cast<int32_t>(folded.size()),
        reinterpret_cast<const UChar *>(lowered.utf16()), static_cast<int32_t>(lowered.size()), U_FOLD_CASE_DEFAULT,
        &status);
    if (U_FAILURE(status))
        return lowered;
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(folded.data()), length)
        .normalized(QString::NormalizationForm_C);
}

} // namespace

QString SidebarRules::searchText(const SidebarEntry &entry)
{
    const QStringList parts {
        entry.displayName,
        displayName(entry.provider),
        entry.effectivePlanName,
        entry.identityText,
        entry.modelScopeText,
        entry.agentScopeText,
        entry.shortIdentifier,
        entry.agentCount ? QString::number(*entry.agentCount) : QString(),
    };
    return parts.join(QLatin1Char(' '));
}

std::vector<SidebarEntry> SidebarRules::filtered(const std::vector<SidebarEntry> &entries, const QString &query)
{
    const QString trimmed = query.trimmed();
    if (trimmed.isEmpty())
        return entries;
    const QString needle = comparable(trimmed);
    std::vector<SidebarEntry> kept;
    std::copy_if(entries.begin(), entries.end(), std::back_inserter(kept),
        [&needle](const SidebarEntry &entry) { return comparable(searchText(entry)).contains(needle); });
    return kept;
}

int SidebarRules::providerCount(const std::vector<SidebarEntry> &entries, AIProvider provider)
{
    return static_cast<int>(std::count_if(
        entries.begin(), entries.end(), [provider](const SidebarEntry &entry) { return entry.provider == provider; }));
}

QString SidebarRules::providerCountText(int count)
{
    return count > 0 ? DisplayFormatters::count(count) : QString();
}

QString SidebarRules::caption(const SidebarEntry &entry)
{
    return shortName(entry.provider) + QStringLiteral(" · #") + entry.shortIdentifier + QStringLiteral(" · ")
        + title(entry.effectiveSyncStatus);
}

QString SidebarRules::providerAccessibleName(AIProvider provider, int count)
{
    if (count <= 0)
        return shortName(provider);
    const QString accounts = count == 1 ? QObject::tr("1 account") : QObject::tr("%1 accounts").arg(count);
    return shortName(provider) + QStringLiteral(", ") + accounts;
}

QString SidebarRules::accountAccessibleName(const SidebarEntry &entry)
{
    return entry.displayName + QStringLiteral(", ") + title(entry.effectiveSyncStatus);
}

} // namespace tallyvane
