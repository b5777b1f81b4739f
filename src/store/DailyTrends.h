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
//
// Entries join at the new end and leave at the old end, so each day keeps, besides the point it shows, the points
// that would show once older entries leave (a later point displaces an earlier one for good). Adding or removing one
// entry costs time in the points it touches, never in the length of the history.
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
    // The points a stored snapshot contributes: none when its bytes do not decode.
    static Contribution contributionOf(const QByteArray &snapshotData);
    static QByteArray encode(const Contribution &contribution);
    static std::optional<Contribution> decodeContribution(const QByteArray &bytes);

    // The id of the system time zone now.
    static QString currentZone();

    // No entries yet, days of the current zone.
    DailyTrends();

    const QString &zone() const { return m_zone; }
    // How many entries the trends hold now.
    qint64 entryCount() const { return m_entryCount; }

    // Adds one entry's points after every entry added before.
    void add(const Contribution &contribution);
    // Takes out what the `count` oldest entries added.
    void removeOldest(qint64 count = 1);

    // The day entries of one series in one unit, oldest first; empty when nothing of that unit was added.
    std::vector<UsagePoint> points(Series series, UsageUnit unit) const;

    QByteArray encode() const;
    static std::optional<DailyTrends> decode(const QByteArray &bytes);

    bool operator==(const DailyTrends &other) const;

private:
    // A point that shows, or will once every entry before it has left, with the last entry that holds it.
    struct Candidate {
        qint64 lastEntry = 0;
        UsagePoint point;

        bool operator==(const Candidate &) const = default;
    };
    using Key = std::pair<int, int>; // series, unit
    struct DayOrder {
        bool operator()(double left, double right) const;
    };
    // Per day: its candidates, the one that shows first, later dates after earlier ones.
    using Days = std::map<Instant, std::vector<Candidate>, DayOrder>;

    void add(Series series, const std::vector<UsagePoint> &points);

    QString m_zone;
    // Entries added since the first one, and how many of them are still held.
    qint64 m_entriesAdded = 0;
    qint64 m_entryCount = 0;
    std::map<Key, Days> m_days;
};

} // namespace tallyvane
