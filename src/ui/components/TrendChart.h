#pragma once

#include "domain/Instant.h"
#include "domain/UsagePoint.h"

#include <QString>
#include <QWidget>

#include <vector>

class QChartView;
class QLabel;

namespace tallyvane {

// A usage history as a filled curve with points, a value axis on the left and a date mark every second day.
class TrendChart : public QWidget {
    Q_OBJECT

public:
    static constexpr int kHeight = 150;
    static constexpr int kEmptyMinHeight = 120;
    static constexpr int kMarkStrideDays = 2;

    struct Input {
        std::vector<UsagePoint> points;
    };

    struct DateMark {
        Instant at = 0;
        QString label;
    };

    explicit TrendChart(const Input &input, QWidget *parent = nullptr);
    ~TrendChart() override;

    void setInput(const Input &input);
    const Input &input() const { return m_input; }

    QChartView *chartView() const { return m_chartView; }
    QLabel *emptyLabel() const { return m_empty; }

    static QString emptyText();
    // The points that can be drawn, in the given order: a value or date that is not a finite number is left out.
    static std::vector<UsagePoint> plottable(const std::vector<UsagePoint> &points);
    // Calendar days two apart from the start of the earliest point's day until the latest point is covered; the
    // first and last marks bound the axis.
    static std::vector<DateMark> dateMarks(const std::vector<UsagePoint> &points);
    // Where the date axis ends: at the latest point, or at the second mark when the points span less than that.
    static Instant dateAxisEnd(const std::vector<UsagePoint> &points);
    // Decimals the value labels need to tell ticks this far apart: none for whole steps, one for 0.5, two for 0.25.
    static int valueLabelDecimals(double step);

private:
    void rebuildChart(const std::vector<UsagePoint> &points);

    Input m_input;
    QChartView *m_chartView;
    QLabel *m_empty;
};

} // namespace tallyvane
