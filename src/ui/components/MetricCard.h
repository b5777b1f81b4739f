#pragma once

#include "domain/Instant.h"
#include "domain/UsageWindow.h"
#include "ui/theme/RoundedBox.h"

#include <QString>

#include <optional>

class QLabel;

namespace tallyvane {

class ElidedLabel;
class ElidedNote;
class LinearBar;
class SymbolView;

// One usage window as a card: title and unit symbol, the used amount against its limit with a bar, the reset
// countdown and the note. An amount the provider does not report gets its own sentence, never a zero.
class MetricCard : public RoundedBox {
    Q_OBJECT

public:
    struct Input {
        UsageWindow window;
        Instant now = 0; // the countdown is measured from here
    };

    // What the block under the header shows: a sentence for a missing used amount, the amount alone when there is
    // no limit, or the amount with its bar and the limit row.
    enum class ValueBlock { unavailable, valueWithoutLimit, valueWithBar };

    struct Content {
        QString title;
        QString unitSymbol;
        ValueBlock valueBlock = ValueBlock::unavailable;
        QString usedText;
        qreal progress = 0;
        bool overLimit = false;
        QString limitText;
        QString remainingText;
        QString resetText;
        std::optional<QString> resetDateText;
        std::optional<QString> note;
    };

    explicit MetricCard(const Input &input, QWidget *parent = nullptr);

    void setInput(const Input &input);
    const Input &input() const { return m_input; }

    static QString unitIcon(UsageUnit unit);
    static Content content(const UsageWindow &window, Instant now);
    static QString unavailableText();
    static QString limitMissingText();

private:
    Input m_input;
    ElidedLabel *m_title;
    SymbolView *m_unitSymbol;
    QLabel *m_unavailable;
    QLabel *m_used;
    QLabel *m_limitMissing;
    LinearBar *m_bar;
    QWidget *m_limitRow;
    QLabel *m_limit;
    QLabel *m_remaining;
    QLabel *m_reset;
    QLabel *m_resetDate;
    ElidedNote *m_note;
};

} // namespace tallyvane
