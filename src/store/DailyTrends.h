#pragma once

#include "domain/Instant.h"
#include "domain/UsagePoint.h"
#include "domain/UsageSnapshot.h"

#include <QByteArray>
#include <QString>

#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace tallyvane {

// The daily series an account's trends draw, derived from its history and kept beside it, so drawing a trend never
// decodes the history.
//
// For each series (usage and billing) and each unit its points use: the latest point of each local calendar day
// (of two points at one instant, the first met), the 90 latest such days. Points are met snapshot by snapshot,
// oldest first, each snapshot's points in their order. The days are those of the time zone in `zone()`; after a
// zone change the trends are derived again.
class DailyTrends {
public:
    enum class Series { usage, billing };
    static constexpr int kDayLimit = 90;

    // The points one snapshot contributes, in its order.
    struct Contribution {
        std::vector<UsagePoint> usage;
        std::vector<UsagePoint> billing;

        bool operator==(const Contribution &) const = default;
    };
    static Contribution contribution(const UsageSnapshot &snapshot);
    static QByteArray encode(const Contribution &contribution);
    static std::optional<Contribution> decodeContribution(const QByteArray &bytes);

    // The id of the system time zone now.
    static QString currentZone();

    // No points yet, days of the current zone.
    DailyTrends();

    const QString &zone() const { return m_zone; }

    // Adds one snapshot's points after every point added before.
    void add(const Contribution &contribution);

    // The day entries of one series in one unit, oldest first; empty when nothing of that unit was added.
    std::vector<UsagePoint> points(Series series, UsageUnit unit) const;

    QByteArray encode() const;
    static std::optional<DailyTrends> decode(const QByteArray &bytes);

    bool operator==(const DailyTrends &) const = default;

private:
    struct Day {
        Instant day = 0.0;
        UsagePoint point;

        bool operator==(const Day &) const = default;
    };
    using Key = std::pair<int, int>; // series, unit

    void add(Series series, const std::vector<UsagePoint> &points);

    QString m_zone;
    // Each list sorted by date, at most kDayLimit long.
    std::map<Key, std::vector<Day>> m_days;
};

} // namespace tallyvane
