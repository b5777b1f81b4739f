#include "workspace/editor/AgentBudgetLines.h"

#include "domain/NumberText.h"

#include <QStringList>

#include <cmath>
#include <utility>
#include <variant>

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

// Absent for an empty field; an error (nothing at the outer level) for text that is not a number or a number the
// budget cannot hold. Dropping unread text as absent would erase what the user typed.
std::optional<std::optional<double>> amount(const QString &field)
{
    if (field.isEmpty())
        return std::optional<double> {};
    const std::optional<double> value = NumberText::parseTyped(field);
    if (!value || !std::isfinite(*value) || *value < 0.0)
        return std::nullopt;
    return value;
}

// Why a line was refused: its number among the lines of the text (from 1, blank lines counted), and the amount
// that did not read as a number, when that was the reason.
struct Refusal {
    int lineNumber = 0;
    QString name;
    std::optional<QString> unreadAmount;
};

std::variant<Refusal, std::vector<AgentBudget>> read(const QString &text)
{
    std::vector<AgentBudget> budgets;
    int lineNumber = 0;
    for (const QString &rawLine : splitLines(text)) {
        ++lineNumber;
        const QString line = rawLine.trimmed();
        if (line.isEmpty())
            continue;
        QStringList fields = line.split(u'|', Qt::KeepEmptyParts);
        if (fields.size() != kFieldCount)
            return Refusal { lineNumber, QString(), std::nullopt };
        for (QString &field : fields)
            field = field.trimmed();
        if (fields.at(0).isEmpty())
            return Refusal { lineNumber, QString(), std::nullopt };
        const std::optional<UsageUnit> unit = fromRaw<UsageUnit>(fields.at(1));
        if (!unit)
            return Refusal { lineNumber, fields.at(0), std::nullopt };
        std::optional<double> amounts[4];
        for (int index = 0; index < 4; ++index) {
            const QString &field = fields.at(index + 2);
            const auto read = amount(field);
            if (!read) {
                const bool unread = !NumberText::parseTyped(field).has_value();
                return Refusal { lineNumber, fields.at(0), unread ? std::optional<QString>(field) : std::nullopt };
            }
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
    auto result = read(text);
    if (std::holds_alternative<Refusal>(result))
        return std::nullopt;
    return std::get<std::vector<AgentBudget>>(std::move(result));
}

std::optional<QString> AgentBudgetLines::unreadAmount(const QString &text)
{
    const auto result = read(text);
    const Refusal *refusal = std::get_if<Refusal>(&result);
    if (!refusal || !refusal->unreadAmount)
        return std::nullopt;
    return QStringLiteral("Agent budget line %1 (%2): \"%3\" is not a number. ")
               .arg(QString::number(refusal->lineNumber), refusal->name, *refusal->unreadAmount)
        + NumberText::expectedForm();
}

} // namespace tallyvane
