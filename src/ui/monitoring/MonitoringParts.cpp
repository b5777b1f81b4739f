/*
 * Shared builders for the monitoring views: labels in a text style and colour, a symbol-and-text
 * row, margin-free rows and columns, and the limit bar with its remaining line. Each builder
 * returns a new widget or layout for the caller to place; a layout passed a parent is installed on
 * that widget. addLimitBar uses elided and row, and symbolLabel uses row and either elided or a
 * plain label, so these share one look.
 */
#include "ui/monitoring/MonitoringParts.h"

#include "domain/DisplayFormatters.h"
#include "domain/UsageWindow.h"
#include "ui/theme/ElidedLabel.h"
#include "ui/theme/Labels.h"
#include "ui/theme/LinearBar.h"
#include "ui/theme/SymbolView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

namespace tallyvane::MonitoringParts {

namespace {

constexpr int kSymbolTextSpacing = 4;

} // namespace

ElidedLabel *elided(const QString &text, TextStyle style, const QColor &color, std::optional<QFont::Weight> weight)
{
    auto *label = new ElidedLabel(text);
    Typography::apply(label, style, weight);
    Labels::setColor(label, color);
    return label;
}

QWidget *symbolLabel(const QString &symbol, const QString &text, TextStyle style, const QColor &color,
    std::optional<QFont::Weight> weight, bool elide)
{
    auto *widget = new QWidget;
    auto *layout = row(widget, kSymbolTextSpacing);
    // The symbol is one pixel larger than the text's pixel size.
    auto *icon = new SymbolView(symbol, Typography::pixelSize(style) + 1, color);
    icon->setObjectName(QStringLiteral("symbol"));
    // An empty name keeps the symbol silent for screen readers; the whole row is named after its
    // text instead.
    icon->setAccessibleName(QString());
    layout->addWidget(icon, 0, Qt::AlignVCenter);
    QLabel *label = elide ? elided(text, style, color, weight) : Labels::plain(text, style, color, weight);
    label->setObjectName(QStringLiteral("text"));
    layout->addWidget(label, 1, Qt::AlignVCenter);
    widget->setAccessibleName(text);
    return widget;
}

QBoxLayout *column(QWidget *parent, int spacing)
{
    auto *layout = new QVBoxLayout(parent);
    // Zero margins let the parent's own padding alone decide spacing at the edges.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

QBoxLayout *row(QWidget *parent, int spacing)
{
    auto *layout = new QHBoxLayout(parent);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

void addLimitBar(QBoxLayout *stack, const UsageWindow &window, const QColor &barTint, const QColor &lineColor)
{
    constexpr int kLineSpacing = 4;
    auto *bar = new LinearBar;
    bar->setObjectName(QStringLiteral("bar"));
    // A window whose progress cannot be computed draws an empty bar.
    bar->setValue(window.progress().value_or(0));
    bar->setTint(barTint);
    stack->addWidget(bar);
    auto *line = new QWidget;
    line->setObjectName(QStringLiteral("remainingLine"));
    auto *lineRow = row(line, kLineSpacing);
    auto *remaining = elided(DisplayFormatters::remaining(window), TextStyle::caption2, lineColor);
    remaining->setObjectName(QStringLiteral("remaining"));
    lineRow->addWidget(remaining, 1);
    auto *limit = Labels::plain(
        QObject::tr("of %1").arg(DisplayFormatters::metric(window.limit, window.unit)), TextStyle::caption2, lineColor);
    limit->setObjectName(QStringLiteral("limit"));
    lineRow->addWidget(limit);
    stack->addWidget(line);
}

// Only whitespace starts a new word, so "per-day LIMIT" becomes "Per-day Limit". Case is changed
// one character at a time under the default locale, and spaces are copied unchanged.
QString capitalizedWords(const QString &text)
{
    const QLocale locale;
    QString result;
    bool wordStart = true;
    for (const QChar c : text) {
        if (c.isSpace()) {
            result += c;
            wordStart = true;
            continue;
        }
        result += wordStart ? locale.toUpper(QString(c)) : locale.toLower(QString(c));
        wordStart = false;
    }
    return result;
}

} // namespace tallyvane::MonitoringParts
