/*
 * Turns typed allowances into usage windows and wraps them in a manual snapshot; callers call
 * windows() first and pass its non-empty result to snapshot(), with the ids, titles and warning
 * supplied through Texts.
 */
#include "domain/ManualAllowance.h"

namespace tallyvane {

namespace {

UsageWindow window(
    const QString &id, const QString &title, UsageUnit unit, UsageHorizon horizon, const ManualAllowance::Entry &entry)
{
    UsageWindow made;
    made.id = id;
    made.title = title;
    made.unit = unit;
    made.horizon = horizon;
    made.used = entry.used;
    made.limit = entry.limit;
    made.resetAt = entry.resetAt;
    made.note = entry.note;
    return made;
}

} // namespace

QString ManualAllowance::unitTitle(UsageUnit unit)
{
    // Lower-cases the whole title, then upper-cases each character at the start of the text or
    // after white space, so a title of "tokens PER day" becomes "Tokens Per Day".
    QString result = title(unit).toLower();
    bool atWordStart = true;
    for (QChar &character : result) {
        if (character.isSpace()) {
            atWordStart = true;
        } else if (atWordStart) {
            character = character.toUpper();
            atWordStart = false;
        }
    }
    return result;
}

std::vector<UsageWindow> ManualAllowance::windows(
    UsageUnit unit, const Entry &shortTerm, const Entry &weekly, const Texts &texts)
{
    std::vector<UsageWindow> made;
    // Only presence counts here: an entered used of 0 still makes a window.
    if (shortTerm.used && shortTerm.limit) {
        made.push_back(
            window(texts.shortID, unitTitle(unit) + texts.shortTitleSuffix, unit, UsageHorizon::shortTerm, shortTerm));
    }
    if (weekly.used && weekly.limit)
        made.push_back(
            window(texts.weeklyID, unitTitle(unit) + texts.weeklyTitleSuffix, unit, UsageHorizon::weekly, weekly));
    return made;
}

UsageSnapshot ManualAllowance::snapshot(const std::vector<UsageWindow> &windows, Instant now, const Texts &texts)
{
    UsageSnapshot snapshot;
    snapshot.source = UsageSource::manual;
    snapshot.capturedAt = now;
    snapshot.windows = windows;
    UsagePoint point;
    point.date = now;
    // front() needs a non-empty vector; a window with no used amount gives a point of 0.
    point.value = windows.front().used.value_or(0.0);
    point.unit = windows.front().unit;
    snapshot.history = { point };
    if (windows.size() == 1)
        snapshot.warnings = { texts.oneWindowWarning };
    return snapshot;
}

} // namespace tallyvane
