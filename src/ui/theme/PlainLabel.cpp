#include "ui/theme/PlainLabel.h"

#include <QFontMetrics>
#include <QHash>
#include <QStyle>

namespace tallyvane {

namespace {

struct MeasureKey {
    QFont font;
    int flags = 0;
    QString text;

    bool operator==(const MeasureKey &) const = default;
};

size_t qHash(const MeasureKey &key, size_t seed = 0)
{
    return qHashMulti(seed, key.font, key.flags, key.text);
}

// Texts differ by account (names, figures), so the kept measures are let go now and then rather than growing with
// everything ever shown.
constexpr qsizetype kKeptMeasures = 4096;

QHash<MeasureKey, QSize> &keptMeasures()
{
    static QHash<MeasureKey, QSize> measures;
    return measures;
}

} // namespace

PlainLabel::PlainLabel(const QString &text, QWidget *parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setText(text);
}

QSize PlainLabel::measuredTextSize() const
{
    // Links only count in rich text, which is measured by QLabel anyway.
    const Qt::TextInteractionFlags selectable
        = Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard | Qt::TextEditable;
    if (textFormat() != Qt::PlainText || wordWrap() || indent() > 0 || margin() != 0 || frameWidth() > 0 || buddy()
        || (textInteractionFlags() & selectable) || !pixmap().isNull() || movie())
        return {};
    const QString shown = text();
    // QLabel sizes an empty label on its own terms.
    if (shown.isEmpty())
        return {};
    for (const QChar c : shown) {
        if (c == QLatin1Char('\n') || c == QLatin1Char('\t') || c == QChar::LineSeparator
            || c == QChar::ParagraphSeparator)
            return {};
    }
    // As QLabel measures: its alignment without the centring (which only moves the text), within a box far wider
    // than any line, so the one line is measured whole.
    const int flags
        = int(QStyle::visualAlignment(shown.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight, alignment()))
        & ~int(Qt::AlignVCenter | Qt::AlignHCenter);
    MeasureKey key { font(), flags, shown };
    QHash<MeasureKey, QSize> &measures = keptMeasures();
    if (const auto kept = measures.constFind(key); kept != measures.cend())
        return *kept;
    const QRect bounds = fontMetrics().boundingRect(0, 0, 2000, 2000, flags, shown);
    if (measures.size() >= kKeptMeasures)
        measures.clear();
    const QSize size = bounds.size();
    measures.insert(std::move(key), size);
    return size;
}

void PlainLabel::forgetMeasures()
{
    keptMeasures().clear();
}

QSize PlainLabel::sizeHint() const
{
    // As QLabel does: a style's polish may still set the font.
    ensurePolished();
    const QSize text = measuredTextSize();
    return text.isValid() ? withMargins(text) : QLabel::sizeHint();
}

QSize PlainLabel::minimumSizeHint() const
{
    // On one line QLabel's smallest size is its usual size.
    ensurePolished();
    const QSize text = measuredTextSize();
    return text.isValid() ? withMargins(text) : QLabel::minimumSizeHint();
}

QSize PlainLabel::withMargins(const QSize &text) const
{
    const QMargins margins = contentsMargins();
    return (text + QSize(margins.left() + margins.right(), margins.top() + margins.bottom())).expandedTo(minimumSize());
}

} // namespace tallyvane
