#include "domain/DisplayFormatters.h"

#include "domain/FormatLocale.h"
#include "domain/IcuText.h"
#include "domain/UsageWindow.h"

#include <unicode/calendar.h>
#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/numberformatter.h>
#include <unicode/reldatefmt.h>
#include <unicode/simpletz.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>

namespace tallyvane {

namespace {

// A non-finite instant is no date at all; ICU would otherwise make one up.
bool isDate(std::optional<Instant> date)
{
    return date && std::isfinite(*date);
}

UDate icuDate(Instant instant)
{
    return (instant + kReferenceDateUnixOffset) * 1000.0;
}

// The C (POSIX) locale, which ICU reads as en_US_POSIX, writes numbers without grouping ("68340"); there amounts
// read as neutral English writes them ("68,340").
icu::Locale shownLocale(const QByteArray &name)
{
    const icu::Locale locale(name.constData());
    const bool posix = std::strcmp(locale.getVariant(), "POSIX") == 0 || std::strcmp(locale.getLanguage(), "c") == 0;
    return posix ? icu::Locale::getEnglish() : locale;
}

icu::Locale numberLocale()
{
    return shownLocale(FormatLocale::current().numbers);
}

icu::Locale dateLocale()
{
    return shownLocale(FormatLocale::current().dates);
}

// ICU's formatters cost far more to make than to use (a number formatter is even compiled only once it has been used
// a few times), and a card shows a dozen figures and dates. Each thread keeps the ones it made, for the locales they
// were made in: they are remade when a locale changes.
template <typename Formatters> Formatters &formattersFor(const std::string &locales)
{
    thread_local std::string madeFor;
    thread_local Formatters formatters;
    if (madeFor != locales) {
        formatters = Formatters();
        madeFor = locales;
    }
    return formatters;
}

// Dates are shown in the format locale, relative times worded in the messages locale (ICU's default).
std::string dateLocales()
{
    return std::string(dateLocale().getName()) + '|' + icu::Locale::getDefault().getName();
}

struct NumberFormatters {
    std::map<int, icu::number::LocalizedNumberFormatter> byFractionDigits;
};

QString formatNumber(double amount, int fractionDigits)
{
    const icu::Locale locale = numberLocale();
    auto &byFractionDigits = formattersFor<NumberFormatters>(locale.getName()).byFractionDigits;
    auto formatter = byFractionDigits.find(fractionDigits);
    if (formatter == byFractionDigits.end()) {
        formatter = byFractionDigits
                        .emplace(fractionDigits,
                            icu::number::NumberFormatter::withLocale(locale).precision(
                                icu::number::Precision::fixedFraction(fractionDigits)))
                        .first;
    }
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString text = formatter->second.formatDouble(amount, status).toString(status);
    if (U_FAILURE(status))
        return QString::number(amount, 'f', fractionDigits);
    return fromIcuText(text);
}

// The zone ICU knows by this name; else one that keeps the given offset, as a bare UTC offset or a POSIX rule has
// no name ICU would know. The last zone made on this thread is kept, as the same one is asked for again and again.
template <typename Offset> std::unique_ptr<icu::TimeZone> icuZone(const QByteArray &id, Offset offsetSeconds)
{
    thread_local QByteArray lastId;
    thread_local std::unique_ptr<icu::TimeZone> lastZone;
    if (!lastZone || id != lastId) {
        const icu::UnicodeString name = toIcuText(QString::fromLatin1(id));
        std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(name));
        if (!zone || *zone == icu::TimeZone::getUnknown())
            return std::make_unique<icu::SimpleTimeZone>(offsetSeconds() * 1000, name);
        lastZone = std::move(zone);
        lastId = id;
    }
    return std::unique_ptr<icu::TimeZone>(lastZone->clone());
}

// The zone of Qt's local time, read afresh: ICU keeps whatever zone it read at first use, so a change of the system
// zone while the app runs would otherwise show in Qt's day arithmetic but not in these texts.
std::unique_ptr<icu::TimeZone> systemZone(Instant at)
{
    return icuZone(QTimeZone::systemTimeZoneId(), [at] { return dateTimeFromInstant(at).offsetFromUtc(); });
}

struct DateFormatters {
    std::unique_ptr<icu::DateFormat> mediumDateShortTime;
    std::unique_ptr<icu::DateFormat> monthDayNamed;
    std::unique_ptr<icu::DateFormat> monthDayNumeric;
    std::unique_ptr<icu::RelativeDateTimeFormatter> relative;
    std::unique_ptr<icu::Calendar> calendar;
};

// In the date locale and the given time zone.
QString formatDateTime(Instant date, std::unique_ptr<icu::TimeZone> zone)
{
    std::unique_ptr<icu::DateFormat> &format = formattersFor<DateFormatters>(dateLocales()).mediumDateShortTime;
    if (!format)
        format.reset(
            icu::DateFormat::createDateTimeInstance(icu::DateFormat::kMedium, icu::DateFormat::kShort, dateLocale()));
    if (!format)
        return QString();
    format->adoptTimeZone(zone.release());
    icu::UnicodeString text;
    format->format(icuDate(date), text);
    return fromIcuText(text);
}

// The largest calendar unit in which date and now differ, counted toward zero,
// as the short relative format words it ("2 hr. ago", "in 3 days").
struct RelativeOffset {
    double amount = 0;
    URelativeDateTimeUnit unit = UDAT_REL_UNIT_SECOND;
};

RelativeOffset relativeOffset(UDate date, UDate now, std::unique_ptr<icu::TimeZone> zone)
{
    struct FieldUnit {
        UCalendarDateFields field;
        URelativeDateTimeUnit unit;
    };
    static constexpr std::array<FieldUnit, 7> kFields { {
        { UCAL_YEAR, UDAT_REL_UNIT_YEAR },
        { UCAL_MONTH, UDAT_REL_UNIT_MONTH },
        { UCAL_WEEK_OF_YEAR, UDAT_REL_UNIT_WEEK },
        { UCAL_DATE, UDAT_REL_UNIT_DAY },
        { UCAL_HOUR_OF_DAY, UDAT_REL_UNIT_HOUR },
        { UCAL_MINUTE, UDAT_REL_UNIT_MINUTE },
        { UCAL_SECOND, UDAT_REL_UNIT_SECOND },
    } };
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Calendar> &calendar = formattersFor<DateFormatters>(dateLocales()).calendar;
    if (!calendar) {
        calendar.reset(icu::Calendar::createInstance(status));
        if (U_FAILURE(status))
            calendar.reset();
    }
    if (!calendar)
        return { std::trunc((date - now) / 1000.0), UDAT_REL_UNIT_SECOND };
    calendar->adoptTimeZone(zone.release());
    calendar->setTime(now, status);
    for (const FieldUnit &entry : kFields) {
        // fieldDifference moves the calendar forward by what it counted, so the next
        // field sees only the remainder.
        const int32_t difference = calendar->fieldDifference(date, entry.field, status);
        if (U_FAILURE(status))
            break;
        if (difference != 0)
            return { static_cast<double>(difference), entry.unit };
    }
    return {};
}

} // namespace

QString DisplayFormatters::numberLocaleName()
{
    return QString::fromLatin1(numberLocale().getName());
}

QString DisplayFormatters::metric(std::optional<double> amount, UsageUnit unit)
{
    if (!amount)
        return QStringLiteral("Not available");
    int fractionDigits = 2;
    if (unit != UsageUnit::dollars)
        fractionDigits = *amount == std::round(*amount) ? 0 : 1;
    return formatNumber(*amount, fractionDigits) + QLatin1Char(' ') + title(unit);
}

QString DisplayFormatters::count(qint64 count)
{
    return formatNumber(static_cast<double>(count), 0);
}

QString DisplayFormatters::number(double amount, int fractionDigits)
{
    return formatNumber(amount, fractionDigits);
}

QString DisplayFormatters::remaining(const UsageWindow &window)
{
    const std::optional<double> value = window.remaining();
    if (!value)
        return QStringLiteral("Not available from provider");
    const QString word = *value < 0 ? QStringLiteral("over") : QStringLiteral("remaining");
    return metric(std::fabs(*value), window.unit) + QLatin1Char(' ') + word;
}

QString DisplayFormatters::dateTime(std::optional<Instant> date)
{
    if (!isDate(date))
        return QStringLiteral("Not available");
    return formatDateTime(*date, systemZone(*date));
}

QString DisplayFormatters::dateTime(std::optional<Instant> date, const QTimeZone &timeZone)
{
    if (!isDate(date))
        return QStringLiteral("Not available");
    return formatDateTime(
        *date, icuZone(timeZone.id(), [&] { return timeZone.offsetFromUtc(dateTimeFromInstant(*date)); }));
}

QString DisplayFormatters::monthDay(Instant date, bool monthNamed)
{
    if (!isDate(date))
        return QString();
    DateFormatters &formatters = formattersFor<DateFormatters>(dateLocales());
    std::unique_ptr<icu::DateFormat> &format = monthNamed ? formatters.monthDayNamed : formatters.monthDayNumeric;
    if (!format) {
        UErrorCode status = U_ZERO_ERROR;
        format.reset(icu::DateFormat::createInstanceForSkeleton(
            icu::UnicodeString(monthNamed ? u"MMMd" : u"Md"), dateLocale(), status));
        if (U_FAILURE(status))
            format.reset();
    }
    if (!format)
        return QString();
    format->adoptTimeZone(systemZone(date).release());
    icu::UnicodeString text;
    format->format(icuDate(date), text);
    return fromIcuText(text);
}

QString DisplayFormatters::relative(std::optional<Instant> date, Instant now)
{
    if (!isDate(date) || !std::isfinite(now))
        return QStringLiteral("Never");
    const RelativeOffset offset = relativeOffset(icuDate(*date), icuDate(now), systemZone(now));
    UErrorCode status = U_ZERO_ERROR;
    DateFormatters &formatters = formattersFor<DateFormatters>(dateLocales());
    if (!formatters.relative) {
        formatters.relative = std::make_unique<icu::RelativeDateTimeFormatter>(
            icu::Locale::getDefault(), nullptr, UDAT_STYLE_SHORT, UDISPCTX_CAPITALIZATION_NONE, status);
        if (U_FAILURE(status))
            formatters.relative.reset();
    }
    if (!formatters.relative)
        return QString();
    const icu::RelativeDateTimeFormatter &formatter = *formatters.relative;
    icu::UnicodeString text;
    // Under a second either way is the present, which the locale words as such ("now"); counted as a number it would
    // read as a future time ("in 0 sec.").
    if (offset.amount == 0)
        formatter.format(UDAT_DIRECTION_PLAIN, UDAT_ABSOLUTE_NOW, text, status);
    else
        formatter.formatNumeric(offset.amount, offset.unit, text, status);
    if (U_FAILURE(status))
        return QString();
    return fromIcuText(text);
}

void DisplayFormatters::readLocaleData(Instant now)
{
    dateTime(now);
    relative(now - 3600, now);
    metric(1.5, UsageUnit::dollars);
    metric(1500, UsageUnit::tokens);
}

QString DisplayFormatters::resetCountdown(std::optional<Instant> resetAt, Instant now)
{
    // A date that is not finite is no date at all, not one long past.
    if (!isDate(resetAt) || !std::isfinite(now))
        return QStringLiteral("Reset not provided");
    const double interval = *resetAt - now;
    if (!(interval > 0))
        return QStringLiteral("Reset due");
    // Past this many hours the count no longer fits a 64-bit integer; no countdown means anything then.
    constexpr double kMaxHours = 9.2e18;
    const double wholeHours = std::trunc(interval / 3600.0);
    if (!(wholeHours < kMaxHours))
        return QStringLiteral("Reset not provided");
    const auto hours = static_cast<std::int64_t>(wholeHours);
    const auto minutes = static_cast<std::int64_t>(std::trunc(std::fmod(interval, 3600.0) / 60.0));
    if (hours > 24)
        return QStringLiteral("in %1d %2h").arg(hours / 24).arg(hours % 24);
    if (hours == 0)
        return QStringLiteral("in %1m").arg(std::max<std::int64_t>(minutes, 1));
    return QStringLiteral("in %1h %2m").arg(hours).arg(minutes);
}

} // namespace tallyvane
