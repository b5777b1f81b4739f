#pragma once

#include "domain/UsagePoint.h"

#include <QString>
#include <QWidget>

#include <vector>

class QLabel;

namespace tallyvane {

class SectionHeading;
class TrendChart;

// A headed section box with a unit row over a trend chart: the account page's recent usage and its billing trend.
class TrendSection : public QWidget {
    Q_OBJECT

public:
    static constexpr int kBoxRadius = 14;
    static constexpr int kBoxPadding = 16;
    static constexpr int kBoxSpacing = 8;
    static constexpr int kSectionSpacing = 10;

    struct Input {
        QString title;
        QString subtitle;
        // The headline at the left of the box's first row and the caption at its right.
        QString unitLabel;
        QString caption;
        std::vector<UsagePoint> points;

        bool operator==(const Input &) const = default;
    };

    explicit TrendSection(const Input &input, QWidget *parent = nullptr);

    void setInput(const Input &input);
    const Input &input() const { return m_input; }

    TrendChart *chart() const { return m_chart; }

private:
    Input m_input;
    SectionHeading *m_heading;
    QLabel *m_unit;
    QLabel *m_caption;
    TrendChart *m_chart;
};

} // namespace tallyvane
