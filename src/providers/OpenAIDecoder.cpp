/*
 * Decodes OpenAI JSON bodies into the record structs through ObjectReader, which holds one object
 * together with its dotted path, such as "body.data[2].results[0]", so every failure names where
 * it happened. Each decoder parses with ObjectReader::body() and reads "data" with list(), which
 * hands each element to a per-record function. Required reads throw, and optional reads turn an
 * absent or null key into nullopt. Every error leaves through fail() as ResponseDecodingError, so
 * a caller gets either a whole response or an exception, never a partial one.
 */
#include "providers/OpenAIDecoder.h"

#include "providers/ResponseDecodingError.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <cmath>

namespace tallyvane {

namespace {

// The message starts with the path, e.g. "body.data[0].start_time: not an integer".
[[noreturn]] void fail(const QString &path, const QString &problem)
{
    throw ResponseDecodingError(QStringLiteral("%1: %2").arg(path, problem));
}

// One JSON object being read, with its path for the error text.
class ObjectReader {
public:
    ObjectReader(QJsonObject object, QString path)
        : m_object(std::move(object))
        , m_path(std::move(path))
    {
    }

    // Every decoder starts here with the path "body", so nested paths read
    // "body.data[1].results[0]".
    static ObjectReader body(const QByteArray &bytes)
    {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
        // The parse error is checked first, so malformed text reports the parser's own message. A
        // well-formed top-level array fails the second check instead.
        if (error.error != QJsonParseError::NoError)
            fail(QStringLiteral("body"), error.errorString());
        if (!document.isObject())
            fail(QStringLiteral("body"), QStringLiteral("not a JSON object"));
        return ObjectReader(document.object(), QStringLiteral("body"));
    }

    QString text(const char *key) const { return toText(required(key), key); }

    std::optional<QString> optionalText(const char *key) const
    {
        const QJsonValue value = m_object.value(QLatin1String(key));
        if (isAbsent(value))
            return std::nullopt;
        return toText(value, key);
    }

    std::optional<double> optionalNumber(const char *key) const
    {
        const QJsonValue value = m_object.value(QLatin1String(key));
        if (isAbsent(value))
            return std::nullopt;
        // Only a finite JSON number passes; a string such as "5" is refused, not converted.
        if (!value.isDouble() || !std::isfinite(value.toDouble()))
            fail(pathOf(key), QStringLiteral("not a finite number"));
        return value.toDouble();
    }

    qint64 integer(const char *key) const
    {
        const QJsonValue value = required(key);
        const double number = value.toDouble();
        // Beyond ±2^63 or with a fraction, the value is no 64-bit integer.
        if (!value.isDouble() || !std::isfinite(number) || std::trunc(number) != number || number < -0x1p63
            || number >= 0x1p63)
            fail(pathOf(key), QStringLiteral("not an integer"));
        // toInteger() returns the integer Qt stored where it kept one, falling back to the cast
        // double. The range check above keeps that cast defined.
        return value.toInteger(static_cast<qint64>(number));
    }

    std::optional<ObjectReader> optionalObject(const char *key) const
    {
        const QJsonValue value = m_object.value(QLatin1String(key));
        if (isAbsent(value))
            return std::nullopt;
        if (!value.isObject())
            fail(pathOf(key), QStringLiteral("not an object"));
        // The nested reader extends the path, e.g. "body.data[0].results[3].amount".
        return ObjectReader(value.toObject(), pathOf(key));
    }

    // A required array of objects, each read by `read`.
    template <typename Read> auto list(const char *key, Read read) const
    {
        const QJsonValue value = required(key);
        if (!value.isArray())
            fail(pathOf(key), QStringLiteral("not an array"));
        const QJsonArray array = value.toArray();
        // The element type is whatever `read` returns, so one template serves buckets, results and
        // records alike.
        std::vector<decltype(read(std::declval<const ObjectReader &>()))> items;
        items.reserve(static_cast<size_t>(array.size()));
        for (qsizetype i = 0; i < array.size(); ++i) {
            // The index follows the key, as in "body.data[4]". An empty array yields an empty
            // vector, not an error.
            const QString itemPath = QStringLiteral("%1[%2]").arg(pathOf(key)).arg(i);
            // A null element inside the array fails here, unlike an absent optional key.
            if (!array.at(i).isObject())
                fail(itemPath, QStringLiteral("not an object"));
            items.push_back(read(ObjectReader(array.at(i).toObject(), itemPath)));
        }
        return items;
    }

private:
    // Null and absent are the same throughout: a key sent as null is "missing" to required reads
    // and nullopt to optional ones.
    static bool isAbsent(const QJsonValue &value) { return value.isUndefined() || value.isNull(); }

    QString pathOf(const char *key) const { return m_path + u'.' + QLatin1String(key); }

    QJsonValue required(const char *key) const
    {
        const QJsonValue value = m_object.value(QLatin1String(key));
        if (isAbsent(value))
            fail(pathOf(key), QStringLiteral("missing"));
        return value;
    }

    QString toText(const QJsonValue &value, const char *key) const
    {
        if (!value.isString())
            fail(pathOf(key), QStringLiteral("not a string"));
        return value.toString();
    }

    QJsonObject m_object;
    QString m_path;
};

// Every usage field is optional, so a result sent as {} decodes with all six fields empty.
OpenAIUsageResult usageResult(const ObjectReader &reader)
{
    return { reader.optionalNumber("input_tokens"), reader.optionalNumber("output_tokens"),
        reader.optionalNumber("num_model_requests"), reader.optionalText("model"), reader.optionalText("api_key_id"),
        reader.optionalText("user_id") };
}

OpenAICostResult costResult(const ObjectReader &reader)
{
    OpenAICostResult result;
    // An absent or null "amount" leaves the result's amount empty; a present one must still be an
    // object.
    if (const std::optional<ObjectReader> amount = reader.optionalObject("amount"))
        result.amount = OpenAICostAmount { amount->optionalNumber("value"), amount->optionalText("currency") };
    return result;
}

// All three fields are required strings, so a project lacking any of them fails the whole body.
OpenAIProject projectRecord(const ObjectReader &reader)
{
    return { reader.text("id"), reader.text("name"), reader.text("status") };
}

OpenAIProjectRateLimit rateLimitRecord(const ObjectReader &reader)
{
    return { reader.text("id"), reader.text("model"), reader.optionalNumber("max_requests_per_1_minute"),
        reader.optionalNumber("max_tokens_per_1_minute"), reader.optionalNumber("max_requests_per_1_day") };
}

} // namespace

// Reads two levels: each bucket in "data" needs an integer start_time and a "results" array of
// objects.
OpenAIUsageResponse OpenAIDecoder::usage(const QByteArray &body)
{
    return { ObjectReader::body(body).list("data", [](const ObjectReader &bucket) {
        return OpenAIBucket { bucket.integer("start_time"), bucket.list("results", usageResult) };
    }) };
}

OpenAICostResponse OpenAIDecoder::costs(const QByteArray &body)
{
    return { ObjectReader::body(body).list("data", [](const ObjectReader &bucket) {
        return OpenAICostBucket { bucket.integer("start_time"), bucket.list("results", costResult) };
    }) };
}

std::vector<OpenAIProject> OpenAIDecoder::projects(const QByteArray &body)
{
    return ObjectReader::body(body).list("data", projectRecord);
}

// Unlike the list readers, this reads the top-level object itself as the project, with no "data"
// wrapper.
OpenAIProject OpenAIDecoder::project(const QByteArray &body)
{
    return projectRecord(ObjectReader::body(body));
}

std::vector<OpenAIProjectRateLimit> OpenAIDecoder::projectRateLimits(const QByteArray &body)
{
    return ObjectReader::body(body).list("data", rateLimitRecord);
}

} // namespace tallyvane
