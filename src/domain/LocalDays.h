#pragma once

#include "domain/Instant.h"

#include <QByteArray>
#include <QTimeZone>

#include <map>
#include <vector>

namespace tallyvane {

// Midnights of one time zone, worked out from its offsets rather than through the C library, which reads the zone
// file again on every conversion. Gives what `startOfLocalDay` gives while that zone is the system's.
class LocalDays {
public:
    explicit LocalDays(const QByteArray &zoneId);

    // The one for the system's zone now: made again when the zone has changed since the last call.
    static LocalDays &current();

    const QByteArray &zoneId() const { return m_zoneId; }

    // Midnight (or the first valid moment) of the instant's local day.
    Instant startOfDay(Instant instant);

private:
    // An interval of milliseconds since the Unix epoch over which the zone's offset stays the same.
    struct Span {
        qint64 from = 0;
        qint64 to = 0;
        qint64 offset = 0;
    };

    const Span &spanAt(qint64 msecs);

    QByteArray m_zoneId;
    QTimeZone m_zone;
    std::vector<Span> m_spans;
    // Days next to an offset change, worked out the slow way; keyed by the local day number.
    std::map<qint64, Instant> m_nearChange;
};

} // namespace tallyvane
