#include "workspace/editor/AgentBudgetLines.h"

#include "domain/NumberText.h"

#include <QStringList>

#include <cmath>

namespace tallyvane {

namespace {

constexpr int kFieldCount = 6;

QString amountText(const std::optional<double> &amount)
{
    return amount ? NumberText::formatTyped(*amount) : QString();
}

bool isLineBreak(QChar c)
{
    switch (c.unicode()) {
    case 0x000A:
    case 0x000B:
    case 0x000C:
    case 0x000D:
    case 0x0085:
    case 0x2028:
    case 0x2029:
        return true;
    default:
        return false;
    }
}

// Every line break starts a new piece; empty pieces (a CR LF pair, blank lines) are dropped by the caller.
QStringList splitLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype index = 0; index < text.size(); ++index) {
        if (isLineBreak(text.at(index))) {
            lines.append(text.mid(start, index - start));
            start = index + 1;
        }
    }
    lines.append(text.mid(start));
    return lines;
}

// Absent for an empty field or one that is not a number; an error (nothing at the outer level) for a number the
// budget cannot hold.
std::optional<std::optional<double>> amount(const QString &field)
{
    if (field.isEmpty())
        return std::optional<double> {};
    const std::optional<double> value = NumberText::parseTyped(field);
    if (!value)
        return std::optional<double> {};
    if (!std::isfinite(*value) || *value < 0.0)
        return std::nullopt;
    return value;
}

} // namespace

QString AgentBudgetLines::format(const std::vector<AgentBudget> &budgets)
{
    QStringList lines;
    for (const AgentBudget &budget : budgets) {
        lines.append(QStringList { budget.name, rawValue(budget.unit), amountText(budget.shortUsed),
            amountText(budget.shortLimit), amountText(budget.weeklyUsed), amountText(budget.weeklyLimit) }
                         .join(u'|'));
    }
    return lines.join(u'\n');
}

std::optional<std::vector<AgentBudget>> AgentBudgetLines::parse(const QString &text)
{
    std::vector<AgentBudget> budgets;
    for (const QString &rawLine : splitLines(text)) {
        const QString line = rawLine.trimmed();
        if (line.isEmpty())
            continue;
        QStringList fields = line.split(u'|', Qt::KeepEmptyParts);
        if (fields.size() != kFieldCount)
            return std::nullopt;
        for (QString &field : fields)
            field = field.trimmed();
        if (fields.at(0).isEmpty())
            return std::nullopt;
        const std::optional<UsageUnit> unit = fromRaw<UsageUnit>(fields.at(1));
        if (!unit)
            return std::nullopt;
        std::optional<double> amounts[4];
        for (int index = 0; index < 4; ++index) {
            const auto read = amount(fields.at(index + 2));
            if (!read)
                return std::nullopt;
            // Negative zero counts as zero.
            amounts[index] = *read ? std::optional<double>(**read + 0.0) : std::nullopt;
        }
        AgentBudget budget;
        budget.name = fields.at(0);
        budget.unit = *unit;
        budget.shortUsed = amounts[0];
        budget.shortLimit = amounts[1];
        budget.weeklyUsed = amounts[2];
        budget.weeklyLimit = amounts[3];
        budgets.push_back(budget);
    }
    return budgets;
}

} // namespace tallyvane
