#include "domain/AgentBudget.h"

#include "domain/UsageWindow.h"
#include "domain/UuidText.h"

namespace tallyvane {

UsageHealth AgentBudget::health() const
{
    // Transient windows so the budget is judged by exactly the window rule; they are never stored or shown.
    const auto transientWindow = [this](const char *idSuffix, const char *title, UsageHorizon horizon,
                                     std::optional<double> used, std::optional<double> limit) {
        UsageWindow window;
        window.id = name + QLatin1String(idSuffix);
        window.title = QString::fromLatin1(title);
        window.unit = unit;
        window.horizon = horizon;
        window.used = used;
        window.limit = limit;
        return window;
    };
    return aggregateWindowHealth(
        { transientWindow("-short", "Short term", UsageHorizon::shortTerm, shortUsed, shortLimit),
            transientWindow("-weekly", "Weekly", UsageHorizon::weekly, weeklyUsed, weeklyLimit) });
}

QString AgentBudget::newId()
{
    return uuidText(QUuid::createUuid());
}

} // namespace tallyvane
