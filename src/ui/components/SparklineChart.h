#pragma once

#include "domain/UsagePoint.h"

#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <vector>

namespace tallyvane {

// A small usage curve without axes, for cards: a filled area under a smooth line.
class SparklineChart : public QWidget {
    Q_OBJECT

public:
    static constexpr int kWidth = 150;
    static constexpr int kHeight = 44;

    struct Input {
        std::vector<UsagePoint> points;
    };

    explicit SparklineChart(const Input &input, QWidget *parent = nullptr);

    void setInput(const Input &input);
    const Input &input() const { return m_input; }

    // Whether there is a curve to draw; without one the widget shows emptyText().
    bool showsChart() const;

    static QString emptyText();
    struct Plot {
        std::vector<QPointF> points;
        qreal baselineY = 0; // where zero lies
    };

    // The points placed in area, in the given order: dates across, values up from zero at the bottom (or from the
    // lowest value when it is below zero). Points with a non-finite date or value are left out.
    static Plot place(const std::vector<UsagePoint> &points, const QRectF &area);
    // A smooth curve through every point, in order, that never goes beyond the two points it joins.
    static QPainterPath smoothLine(const std::vector<QPointF> &points);
    // The area under that same curve, closed down to the baseline.
    static QPainterPath area(const std::vector<QPointF> &points, qreal baselineY);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Input m_input;
};

} // namespace tallyvane
