#pragma once

#include "ui/theme/RoundedBox.h"

#include <QString>

#include <vector>

class QLabel;
class QVBoxLayout;

namespace tallyvane {

// Says that a snapshot is partial, with the producer's warnings one per line, on an orange callout.
class WarningCallout : public RoundedBox {
    Q_OBJECT

public:
    static constexpr int kPadding = 14;
    static constexpr int kRadius = 12;
    static constexpr qreal kFillOpacity = 0.1;

    struct Input {
        std::vector<QString> warnings;

        bool operator==(const Input &) const = default;
    };

    explicit WarningCallout(const Input &input, QWidget *parent = nullptr);

    void setInput(const Input &input);
    const Input &input() const { return m_input; }

    static QString titleText();

private:
    Input m_input;
    QVBoxLayout *m_lines;
    std::vector<QLabel *> m_lineLabels;
};

} // namespace tallyvane
