/*
 * Maps each UsageHorizon case to its stored raw text and display title through one constant table
 * indexed by the case. It also answers the ordered list of all cases built from that table.
 * inferHorizon classifies a window with no stored horizon by keyword tests on its id and title,
 * and falls back to unspecified.
 */
#include "domain/UsageHorizon.h"

namespace tallyvane {

namespace {

struct Entry {
    UsageHorizon value;
    const char *raw;
    const char *title;
};

// One row per case, in declaration order, so a case indexes its own row.
constexpr Entry kEntries[] = {
    { UsageHorizon::shortTerm, "shortTerm", "Short term" },
    { UsageHorizon::weekly, "weekly", "Weekly" },
    { UsageHorizon::billing, "billing", "Billing" },
    { UsageHorizon::historical, "historical", "History" },
    { UsageHorizon::unspecified, "unspecified", "Other" },
};

const Entry &entry(UsageHorizon value)
{
    // The table must keep the enum's order, so a new case needs its row at the same position;
    // otherwise later cases read their neighbour's strings.
    return kEntries[static_cast<int>(value)];
}

} // namespace

QString rawValue(UsageHorizon value)
{
    return QString::fromLatin1(entry(value).raw);
}

QString title(UsageHorizon value)
{
    return QString::fromUtf8(entry(value).title);
}

template <> std::optional<UsageHorizon> fromRaw<UsageHorizon>(const QString &raw)
{
    return detail::fromRawByCases<UsageHorizon>(raw);
}

template <> const std::vector<UsageHorizon> &allCases<UsageHorizon>()
{
    // Built once, on the first call, from the table rows, and kept for the program's life, so the
    // returned reference stays valid.
    static const std::vector<UsageHorizon> cases = detail::casesOfRows<UsageHorizon>(kEntries);
    return cases;
}

UsageHorizon inferHorizon(const QString &id, const QString &title)
{
    // Plain substring tests in a fixed order: the first group that matches decides.
    struct Rule {
        UsageHorizon horizon;
        std::vector<const char *> keywords;
    };
    static const std::vector<Rule> kRules = {
        { UsageHorizon::shortTerm, { "minute", "hour", "rate-window" } },
        { UsageHorizon::weekly, { "week", "7-day", "7 days" } },
        { UsageHorizon::billing, { "billing", "spend", "period" } },
        { UsageHorizon::historical, { "selected-range", "history" } },
    };
    // Lower-casing makes the all-lower-case keywords match in any case. For example, "Hourly
    // spend" contains both "hour" and "spend", and gives shortTerm because that group is tested
    // first.
    const QString text = (id + QLatin1Char(' ') + title).toLower();
    for (const Rule &rule : kRules) {
        for (const char *keyword : rule.keywords) {
            if (text.contains(QLatin1String(keyword)))
                return rule.horizon;
        }
    }
    return UsageHorizon::unspecified;
}

} // namespace tallyvane
