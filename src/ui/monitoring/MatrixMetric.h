#pragma once

#include "domain/UsageHealth.h"
#include "domain/UsageWindow.h"

#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

namespace tallyvane {

// One horizon of one account in the subscription matrix: up to three windows as a dot with the used amount over
// the limit, then how many more there are; a dash when there are none.
class MatrixMetric : public QWidget {
    Q_OBJECT

public:
    static constexpr int kShownWindows = 3;

    struct Line {
        UsageHealth health = UsageHealth::unavailable;
        QString usedText;
        // "of 50 messages" or "No limit".
        QString limitText;

        bool operator==(const Line &) const = default;
    };

    struct Content {
        std::vector<Line> lines;
        // "+2 more" when more than three windows are held.
        std::optional<QString> moreText;

        bool operator==(const Content &) const = default;
    };

    explicit MatrixMetric(const std::vector<UsageWindow> &windows, QWidget *parent = nullptr);

    static Content content(const std::vector<UsageWindow> &windows);
    static QString emptyText();
};

} // namespace tallyvane
