/*
 * Encodes the usage records as JSON bytes and decodes them back. JsonWriter writes keys in field
 * order, writes numbers with std::to_chars, and marks the whole encode failed on any non-finite
 * number; one write overload per record calls field for each member. Decoding parses with
 * QJsonDocument, then JsonReader walks the tree through one readObject per record, checking types
 * and required keys. It stops at the first failure and reports a dotted path such as
 * "windows[2].limit". decodeSnapshotWithoutSeries first lets JsonSkimmer check the JSON and empty
 * the three series arrays so only the rest gets built. It falls back to a full decode with the
 * series cleared when skimming cannot decide.
 */
#include "domain/JsonCodec.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <type_traits>

namespace tallyvane {

namespace {

// ---------------------------------------------------------------------------------------------------------------
// Writing. QJsonDocument would silently turn NaN and infinities into null and gives no say over number text, so
// the output is written directly: keys in field order, numbers in their shortest round-trip form.

class JsonWriter {
public:
    bool ok() const { return m_ok; }
    // This moves the buffer out and leaves the writer empty, so call it once, after the outermost
    // container is closed.
    QByteArray take() { return std::move(m_out); }

    // Calls to begin and end must nest properly; nothing checks that they do.
    void beginObject() { open('{'); }
    void endObject() { close('}'); }
    void beginArray() { open('['); }
    void endArray() { close(']'); }

    void key(const char *name)
    {
        // The key's separator is written here. m_afterKey then stops the value that follows from
        // getting a comma of its own.
        separate();
        writeString(QString::fromLatin1(name));
        m_out += ':';
        m_afterKey = true;
    }

    void value(const QString &text)
    {
        separate();
        writeString(text);
    }

    void value(double number)
    {
        separate();
        // The separator has already been written, so the partial output is not valid JSON.
        // encodeValue drops it because m_ok is false.
        if (!std::isfinite(number)) {
            m_ok = false;
            return;
        }
        char buffer[32];
        // std::to_chars with no format gives the shortest text that reads back to the same double,
        // such as "0.1", or "1e+21" when scientific form is shorter. Both are valid JSON, and the
        // longest such text fits in 32 bytes.
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
        m_out.append(buffer, result.ptr - buffer);
    }

private:
    void open(char bracket)
    {
        // Containers take the same separator as values, so the second object in an array gets its
        // comma. m_first then marks the new container as still empty.
        separate();
        m_out += bracket;
        m_first = true;
    }

    void close(char bracket)
    {
        // No separator goes before a closing bracket. Clearing m_first makes the next sibling get
        // a comma. Writing key "a", 1, key "b", then [2,3] inside braces gives {"a":1,"b":[2,3]}.
        m_out += bracket;
        m_first = false;
    }

    void separate()
    {
        // This consumes the flag set by key, so the value sits right after the colon.
        if (m_afterKey) {
            m_afterKey = false;
            return;
        }
        if (!m_first)
            m_out += ',';
        m_first = false;
    }

    void writeString(const QString &text)
    {
        m_out += '"';
        // UTF-8 has no form for a lone surrogate (toUtf8 would write "?"), so one is written as its \u escape, which
        // the reader turns back into that very code unit: every text reads back exactly as it was.
        qsizetype runStart = 0;
        // Text between lone surrogates is converted in runs, so a string with no lone surrogate
        // reaches toUtf8 in one piece.
        for (qsizetype index = 0; index < text.size(); ++index) {
            const QChar unit = text.at(index);
            if (!unit.isSurrogate())
                continue;
            // A valid pair stays inside the current run, and toUtf8 encodes it as one four-byte
            // character.
            if (unit.isHighSurrogate() && index + 1 < text.size() && text.at(index + 1).isLowSurrogate()) {
                ++index;
                continue;
            }
            writeUtf8(QStringView(text).sliced(runStart, index - runStart).toUtf8());
            writeEscape(unit.unicode());
            runStart = index + 1;
        }
        writeUtf8(QStringView(text).sliced(runStart).toUtf8());
        m_out += '"';
    }

    void writeEscape(char16_t unit)
    {
        static const char kHex[] = "0123456789abcdef";
        m_out += "\\u";
        for (int shift = 12; shift >= 0; shift -= 4)
            m_out += kHex[(unit >> shift) & 0xf];
    }

    void writeUtf8(const QByteArray &utf8)
    {
        for (const char c : utf8) {
            const auto byte = static_cast<unsigned char>(c);
            // The switch is on the signed char. Bytes of multi-byte UTF-8 sequences reach default,
            // are at least 0x20 as unsigned, and so are appended unchanged.
            switch (c) {
            case '"':
                m_out += "\\\"";
                break;
            case '\\':
                m_out += "\\\\";
                break;
            case '\n':
                m_out += "\\n";
                break;
            case '\r':
                m_out += "\\r";
                break;
            case '\t':
                m_out += "\\t";
                break;
            default:
                if (byte < 0x20)
                    writeEscape(byte);
                else
                    m_out += c;
            }
        }
    }

    QByteArray m_out;
    bool m_ok = true;
    // m_first is true while the innermost open container has no member yet. m_afterKey is true
    // between a key and its value.
    bool m_first = true;
    bool m_afterKey = false;
};

// Enums are written as their raw strings, the same form the reader turns back with fromRaw.
template <typename E>
requires std::is_enum_v<E>
void write(JsonWriter &writer, E value)
{
    writer.value(rawValue(value));
}

void write(JsonWriter &writer, const QString &text)
{
    writer.value(text);
}

void write(JsonWriter &writer, double number)
{
    writer.value(number);
}

template <typename T> void write(JsonWriter &writer, const std::vector<T> &values);

template <typename T> void field(JsonWriter &writer, const char *key, const T &value)
{
    // Goes through write, so one call handles strings, numbers, enums, records and vectors alike.
    writer.key(key);
    write(writer, value);
}

// Absent optionals are left out, never written as null.
template <typename T> void field(JsonWriter &writer, const char *key, const std::optional<T> &value)
{
    if (value)
        field(writer, key, *value);
}

void write(JsonWriter &writer, const UsageWindow &window)
{
    // Each record's field order here is the key order in the output.
    writer.beginObject();
    field(writer, "id", window.id);
    field(writer, "title", window.title);
    field(writer, "unit", window.unit);
    field(writer, "horizon", window.horizon);
    field(writer, "modelName", window.modelName);
    field(writer, "agentLabel", window.agentLabel);
    field(writer, "used", window.used);
    field(writer, "limit", window.limit);
    field(writer, "reportedRemaining", window.reportedRemaining);
    field(writer, "resetAt", window.resetAt);
    field(writer, "note", window.note);
    writer.endObject();
}

void write(JsonWriter &writer, const UsagePoint &point)
{
    writer.beginObject();
    field(writer, "date", point.date);
    field(writer, "value", point.value);
    field(writer, "unit", point.unit);
    field(writer, "modelName", point.modelName);
    field(writer, "agentLabel", point.agentLabel);
    writer.endObject();
}

void write(JsonWriter &writer, const UsageModelSummary &summary)
{
    writer.beginObject();
    field(writer, "modelName", summary.modelName);
    field(writer, "windows", summary.windows);
    writer.endObject();
}

void write(JsonWriter &writer, const AgentBudget &budget)
{
    writer.beginObject();
    field(writer, "id", budget.id);
    field(writer, "name", budget.name);
    field(writer, "unit", budget.unit);
    field(writer, "shortUsed", budget.shortUsed);
    field(writer, "shortLimit", budget.shortLimit);
    field(writer, "weeklyUsed", budget.weeklyUsed);
    field(writer, "weeklyLimit", budget.weeklyLimit);
    writer.endObject();
}

void write(JsonWriter &writer, const UsageSnapshot &snapshot)
{
    writer.beginObject();
    field(writer, "source", snapshot.source);
    field(writer, "capturedAt", snapshot.capturedAt);
    field(writer, "windows", snapshot.windows);
    field(writer, "history", snapshot.history);
    field(writer, "billingHistory", snapshot.billingHistory);
    field(writer, "warnings", snapshot.warnings);
    field(writer, "modelSummaries", snapshot.modelSummaries);
    writer.endObject();
}

void write(JsonWriter &writer, const ProviderConnectionMetadata &metadata)
{
    writer.beginObject();
    field(writer, "displayName", metadata.displayName);
    field(writer, "identityDetail", metadata.identityDetail);
    field(writer, "connectionIdentifier", metadata.connectionIdentifier);
    field(writer, "modelScope", metadata.modelScope);
    field(writer, "windows", metadata.windows);
    field(writer, "sourceDescription", metadata.sourceDescription);
    field(writer, "notes", metadata.notes);
    field(writer, "capturedAt", metadata.capturedAt);
    writer.endObject();
}

template <typename T> void write(JsonWriter &writer, const std::vector<T> &values)
{
    writer.beginArray();
    for (const T &value : values)
        write(writer, value);
    writer.endArray();
}

template <typename T> std::optional<QByteArray> encodeValue(const T &value)
{
    // The result is nullopt when any number, such as a NaN instant, was not finite. No partial
    // JSON is ever returned.
    JsonWriter writer;
    write(writer, value);
    if (!writer.ok())
        return std::nullopt;
    return writer.take();
}

// ---------------------------------------------------------------------------------------------------------------
// Reading. The first failure ends the read and is reported with the path of the value that caused it.

class JsonReader;

// One per record; JsonReader::read finds them when it meets an object.
bool readObject(JsonReader &reader, const QJsonObject &object, UsageWindow &window, const QString &path);
bool readObject(JsonReader &reader, const QJsonObject &object, UsagePoint &point, const QString &path);
bool readObject(JsonReader &reader, const QJsonObject &object, UsageModelSummary &summary, const QString &path);
bool readObject(JsonReader &reader, const QJsonObject &object, AgentBudget &budget, const QString &path);
bool readObject(JsonReader &reader, const QJsonObject &object, UsageSnapshot &snapshot, const QString &path);
bool readObject(
    JsonReader &reader, const QJsonObject &object, ProviderConnectionMetadata &metadata, const QString &path);

class JsonReader {
public:
    QString error() const { return m_error; }

    bool fail(const QString &path, const QString &reason)
    {
        // For example, path "windows[2].limit" with reason "expected a number" gives
        // "windows[2].limit: expected a number". The top level, with its empty path, shows as
        // "value". A later fail overwrites an earlier message.
        m_error = (path.isEmpty() ? QStringLiteral("value") : path) + QStringLiteral(": ") + reason;
        return false;
    }

    static QString join(const QString &path, const char *key)
    {
        // join("windows[0]", "id") gives "windows[0].id"; at the top level it gives just "id".
        return path.isEmpty() ? QString::fromLatin1(key) : path + QLatin1Char('.') + QLatin1String(key);
    }

    bool read(const QJsonValue &json, QString &out, const QString &path)
    {
        if (!json.isString())
            return fail(path, QStringLiteral("expected a string"));
        out = json.toString();
        return true;
    }

    bool read(const QJsonValue &json, double &out, const QString &path)
    {
        // Qt parses every JSON number as a double, so integers pass this check too.
        if (!json.isDouble())
            return fail(path, QStringLiteral("expected a number"));
        out = json.toDouble();
        // This rejects a non-finite result, so reading never produces a NaN or an infinity.
        if (!std::isfinite(out))
            return fail(path, QStringLiteral("number out of range"));
        return true;
    }

    template <typename E>
    requires std::is_enum_v<E>
    bool read(const QJsonValue &json, E &out, const QString &path)
    {
        QString raw;
        // The string check comes first, so 3 fails with "expected a string". Matching is the
        // exact, case-sensitive fromRaw, so "Daily" is not "daily".
        if (!read(json, raw, path))
            return false;
        const std::optional<E> value = fromRaw<E>(raw);
        if (!value)
            return fail(path, QStringLiteral("unknown value \"%1\"").arg(raw));
        out = *value;
        return true;
    }

    template <typename T> bool read(const QJsonValue &json, std::vector<T> &out, const QString &path)
    {
        if (!json.isArray())
            return fail(path, QStringLiteral("expected an array"));
        const QJsonArray array = json.toArray();
        std::vector<T> values;
        // Items are read into a local vector, so a failed read leaves out as it was. Each item
        // gets its own path, such as "history[3]".
        values.reserve(static_cast<size_t>(array.size()));
        for (qsizetype index = 0; index < array.size(); ++index) {
            T value {};
            if (!read(array.at(index), value, path + QStringLiteral("[%1]").arg(index)))
                return false;
            values.push_back(std::move(value));
        }
        out = std::move(values);
        return true;
    }

    // This overload applies only to types that have a readObject, which is what routes records
    // here and not to the scalar overloads.
    template <typename T>
    requires std::is_class_v<T> && requires(
        JsonReader &reader, const QJsonObject &object, T &value, const QString &path)
    {
        readObject(reader, object, value, path);
    }
    bool read(const QJsonValue &json, T &out, const QString &path)
    {
        if (!json.isObject())
            return fail(path, QStringLiteral("expected an object"));
        // The record is filled in a local value and moved out only on success, so a half-read
        // record never reaches the caller.
        T value {};
        if (!readObject(*this, json.toObject(), value, path))
            return false;
        out = std::move(value);
        return true;
    }

    template <typename T> bool required(const QJsonObject &object, const char *key, T &out, const QString &path)
    {
        const QJsonValue json = object.value(QLatin1String(key));
        // A missing key and an explicit null get the same error. A value of the wrong type fails
        // in read under the same joined path.
        if (json.isUndefined() || json.isNull())
            return fail(join(path, key), QStringLiteral("required value is missing"));
        return read(json, out, join(path, key));
    }

    // Missing and null both mean absent.
    template <typename T>
    bool optional(const QJsonObject &object, const char *key, std::optional<T> &out, const QString &path)
    {
        const QJsonValue json = object.value(QLatin1String(key));
        if (json.isUndefined() || json.isNull()) {
            // Resetting matters because out may hold a value from before the read.
            out.reset();
            return true;
        }
        T value {};
        if (!read(json, value, join(path, key)))
            return false;
        out = std::move(value);
        return true;
    }

    // Lists that later versions added: missing and null read as empty.
    template <typename T>
    bool optionalList(const QJsonObject &object, const char *key, std::vector<T> &out, const QString &path)
    {
        std::optional<std::vector<T>> values;
        if (!optional(object, key, values, path))
            return false;
        // Any failure inside the list is already reported by optional, and out stays untouched.
        out = values.value_or(std::vector<T> {});
        return true;
    }

private:
    QString m_error;
};

bool readObject(JsonReader &reader, const QJsonObject &object, UsageWindow &window, const QString &path)
{
    // id, title and unit are read before the optional fields because inferHorizon needs id and
    // title. The && chain stops at the first failure, so its message is the one that stays.
    if (!(reader.required(object, "id", window.id, path) && reader.required(object, "title", window.title, path)
            && reader.required(object, "unit", window.unit, path)))
        return false;
    // Windows stored before the horizon existed get it from their id and title.
    std::optional<UsageHorizon> horizon;
    if (!reader.optional(object, "horizon", horizon, path))
        return false;
    // A stored horizon always wins, even if it disagrees with what the id and title would imply.
    window.horizon = horizon ? *horizon : inferHorizon(window.id, window.title);
    return reader.optional(object, "modelName", window.modelName, path)
        && reader.optional(object, "agentLabel", window.agentLabel, path)
        && reader.optional(object, "used", window.used, path) && reader.optional(object, "limit", window.limit, path)
        && reader.optional(object, "reportedRemaining", window.reportedRemaining, path)
        && reader.optional(object, "resetAt", window.resetAt, path)
        && reader.optional(object, "note", window.note, path);
}

bool readObject(JsonReader &reader, const QJsonObject &object, UsagePoint &point, const QString &path)
{
    // Only the model and agent labels may be missing; date, value and unit must all be present.
    return reader.required(object, "date", point.date, path) && reader.required(object, "value", point.value, path)
        && reader.required(object, "unit", point.unit, path)
        && reader.optional(object, "modelName", point.modelName, path)
        && reader.optional(object, "agentLabel", point.agentLabel, path);
}

bool readObject(JsonReader &reader, const QJsonObject &object, UsageModelSummary &summary, const QString &path)
{
    // The windows go through the vector overload, so an error inside reads like
    // "modelSummaries[1].windows[0].id".
    return reader.required(object, "modelName", summary.modelName, path)
        && reader.required(object, "windows", summary.windows, path);
}

bool readObject(JsonReader &reader, const QJsonObject &object, AgentBudget &budget, const QString &path)
{
    // The in-memory default id never stands in for a stored one: "id" is required.
    return reader.required(object, "id", budget.id, path) && reader.required(object, "name", budget.name, path)
        && reader.required(object, "unit", budget.unit, path)
        && reader.optional(object, "shortUsed", budget.shortUsed, path)
        && reader.optional(object, "shortLimit", budget.shortLimit, path)
        && reader.optional(object, "weeklyUsed", budget.weeklyUsed, path)
        && reader.optional(object, "weeklyLimit", budget.weeklyLimit, path);
}

bool readObject(JsonReader &reader, const QJsonObject &object, UsageSnapshot &snapshot, const QString &path)
{
    // history and warnings must be present, even if empty. billingHistory and modelSummaries may
    // be missing or null and then read as empty.
    return reader.required(object, "source", snapshot.source, path)
        && reader.required(object, "capturedAt", snapshot.capturedAt, path)
        && reader.required(object, "windows", snapshot.windows, path)
        && reader.required(object, "history", snapshot.history, path)
        && reader.optionalList(object, "billingHistory", snapshot.billingHistory, path)
        && reader.required(object, "warnings", snapshot.warnings, path)
        && reader.optionalList(object, "modelSummaries", snapshot.modelSummaries, path);
}

bool readObject(
    JsonReader &reader, const QJsonObject &object, ProviderConnectionMetadata &metadata, const QString &path)
{
    // The four identity fields may be missing or null. windows, sourceDescription, notes and
    // capturedAt are required.
    return reader.optional(object, "displayName", metadata.displayName, path)
        && reader.optional(object, "identityDetail", metadata.identityDetail, path)
        && reader.optional(object, "connectionIdentifier", metadata.connectionIdentifier, path)
        && reader.optional(object, "modelScope", metadata.modelScope, path)
        && reader.required(object, "windows", metadata.windows, path)
        && reader.required(object, "sourceDescription", metadata.sourceDescription, path)
        && reader.required(object, "notes", metadata.notes, path)
        && reader.required(object, "capturedAt", metadata.capturedAt, path);
}

template <typename T> std::optional<T> decodeValue(const QByteArray &json, QString *error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    JsonReader reader;
    T value {};
    bool ok = false;
    // Qt's parse message and byte offset go into the same "value: ..." error form as type errors.
    if (parseError.error != QJsonParseError::NoError) {
        reader.fail(QString(),
            QStringLiteral("not valid JSON (%1 at offset %2)").arg(parseError.errorString()).arg(parseError.offset));
    } else if (document.isArray()) {
        // Arrays and objects are both passed on, and the reader checks that the shape fits T. For
        // example, decoding a UsageWindow from an array fails with "value: expected an object".
        ok = reader.read(QJsonValue(document.array()), value, QString());
    } else if (document.isObject()) {
        ok = reader.read(QJsonValue(document.object()), value, QString());
    } else {
        reader.fail(QString(), QStringLiteral("expected an object or an array"));
    }
    if (!ok) {
        if (error)
            *error = reader.error();
        return std::nullopt;
    }
    // The error is cleared on success, so a caller reusing the string never sees a stale message.
    if (error)
        error->clear();
    return value;
}

// ---------------------------------------------------------------------------------------------------------------
// Skimming. A snapshot's series (daily points and model summaries) are most of its bytes, while most screens read
// only its windows. Skimming checks the series' JSON syntax and UTF-8 without building anything of them and hands
// the rest to the reader; whatever it is not sure of (escaped or repeated keys, control characters, deep nesting)
// goes to the full reader instead.

class JsonSkimmer {
public:
    // The skimmer holds raw pointers into json's bytes, so json must outlive it and must not
    // change meanwhile.
    explicit JsonSkimmer(const QByteArray &json)
        : m_at(json.constData())
        , m_end(json.constData() + json.size())
    {
    }

    const char *at() const { return m_at; }
    void checkText(bool check) { m_checkText = check; }
    bool atEnd() const { return m_at == m_end; }

    void whitespace()
    {
        // These four bytes are exactly JSON's whitespace. Anything else, such as a form feed,
        // makes the skim fail and the full reader decide.
        while (m_at != m_end && (*m_at == ' ' || *m_at == '\t' || *m_at == '\n' || *m_at == '\r'))
            ++m_at;
    }

    bool take(char expected)
    {
        if (m_at == m_end || *m_at != expected)
            return false;
        ++m_at;
        return true;
    }

    bool string()
    {
        // On success m_at is past the closing quote. Raw bytes below 0x20 end the skim, since JSON
        // allows them only escaped.
        if (!take('"'))
            return false;
        while (m_at != m_end) {
            const auto byte = static_cast<unsigned char>(*m_at++);
            if (byte == '"')
                return true;
            if (byte < 0x20)
                return false;
            // What the reader reads it checks itself; what is skipped must be well-formed UTF-8 here.
            if (byte >= 0x80 && m_checkText && !utf8Sequence(byte))
                return false;
            if (byte == '\\' && !escape())
                return false;
        }
        return false;
    }

    bool value(int depth = 0)
    {
        // The depth limit makes deeply nested input fail here, so the full reader handles it and
        // the skimmer's recursion stays bounded.
        if (m_at == m_end || depth > kMaxDepth)
            return false;
        switch (*m_at) {
        case '{':
            return object(depth);
        case '[':
            return array(depth);
        case '"':
            return string();
        case 't':
            return word("true");
        case 'f':
            return word("false");
        case 'n':
            return word("null");
        default:
            // Every other first byte is tried as a number, so stray text such as "x" or "+1" fails
            // there.
            return number();
        }
    }

private:
    static constexpr int kMaxDepth = 32;

    static bool isDigit(char c) { return c >= '0' && c <= '9'; }

    bool escape()
    {
        if (m_at == m_end)
            return false;
        switch (*m_at++) {
        case '"':
        case '\\':
        case '/':
        case 'b':
        case 'f':
        case 'n':
        case 'r':
        case 't':
            return true;
        case 'u':
            for (int index = 0; index < 4; ++index) {
                if (m_at == m_end || !std::isxdigit(static_cast<unsigned char>(*m_at++)))
                    return false;
            }
            return true;
        default:
            return false;
        }
    }

    // The rest of a character whose first byte was `lead` (not ASCII): no overlong forms, no surrogates, nothing
    // beyond U+10FFFF.
    bool utf8Sequence(unsigned char lead)
    {
        int more = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        // C0 and C1 would be overlong two-byte forms. 0x80 to 0xBF cannot start a character, and
        // F5 and above would exceed U+10FFFF, so they all fall to the else branch.
        if (lead >= 0xC2 && lead <= 0xDF) {
            more = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            more = 2;
            // The first continuation byte decides these cases. After E0 it must be at least A0 (no
            // overlong forms). After ED it must be at most 9F (no surrogates U+D800 to U+DFFF).
            // After F0 it must be at least 90, and after F4 at most 8F, capping the range at
            // U+10FFFF.
            if (lead == 0xE0)
                low = 0xA0;
            else if (lead == 0xED)
                high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            more = 3;
            if (lead == 0xF0)
                low = 0x90;
            else if (lead == 0xF4)
                high = 0x8F;
        } else {
            return false;
        }
        for (int index = 0; index < more; ++index) {
            if (m_at == m_end)
                return false;
            const auto byte = static_cast<unsigned char>(*m_at++);
            if (byte < low || byte > high)
                return false;
            // Only the first continuation byte has special bounds; every later one is 80 to BF.
            low = 0x80;
            high = 0xBF;
        }
        return true;
    }

    bool digits()
    {
        const char *start = m_at;
        while (m_at != m_end && isDigit(*m_at))
            ++m_at;
        // At least one digit is required, so "1." and "1e" fail.
        return m_at != start;
    }

    bool number()
    {
        take('-');
        // A leading 0 takes no further digits. In "01" the number ends after the 0, and the caller
        // then fails on the "1". A bare "-" fails.
        if (!take('0') && !digits())
            return false;
        if (take('.') && !digits())
            return false;
        if (m_at != m_end && (*m_at == 'e' || *m_at == 'E')) {
            ++m_at;
            if (!take('+'))
                take('-');
            if (!digits())
                return false;
        }
        return true;
    }

    bool word(const char *text)
    {
        // This only matches the word's letters. "nullx" passes here, and the caller then fails on
        // the "x".
        for (; *text; ++text) {
            if (!take(*text))
                return false;
        }
        return true;
    }

    bool array(int depth)
    {
        // value has already seen the '[', so this take always succeeds.
        take('[');
        whitespace();
        if (take(']'))
            return true;
        do {
            whitespace();
            // A trailing comma, as in "[1,]", fails because "]" is not a value.
            if (!value(depth + 1))
                return false;
            whitespace();
        } while (take(','));
        return take(']');
    }

    bool object(int depth)
    {
        take('{');
        whitespace();
        if (take('}'))
            return true;
        do {
            whitespace();
            // Keys are checked like any string but not compared or remembered here. withoutSeries
            // looks at them itself.
            if (!string())
                return false;
            whitespace();
            if (!take(':'))
                return false;
            whitespace();
            if (!value(depth + 1))
                return false;
            whitespace();
        } while (take(','));
        return take('}');
    }

    const char *m_at;
    const char *m_end;
    // When set, string checks multi-byte UTF-8. withoutSeries sets it only for series values,
    // because those bytes are dropped and never reach the reader's own checks.
    bool m_checkText = false;
};

// The snapshot's JSON with each series array emptied, or nothing when only the full reader can say.
std::optional<QByteArray> withoutSeries(const QByteArray &json)
{
    static const QByteArrayView kSeries[] = { "history", "billingHistory", "modelSummaries" };
    // Marks each series key already seen, so a second copy of one ends the skim.
    bool seen[std::size(kSeries)] = {};
    JsonSkimmer skimmer(json);
    QByteArray out;
    // This is only a starting capacity; QByteArray grows past it as needed.
    out.reserve(json.size() / 4);
    skimmer.whitespace();
    if (!skimmer.take('{'))
        return std::nullopt;
    out += '{';
    skimmer.whitespace();
    // An empty object goes to the full reader, which reports the first missing required key.
    if (skimmer.take('}'))
        return std::nullopt;
    do {
        skimmer.whitespace();
        const char *keyStart = skimmer.at();
        if (!skimmer.string())
            return std::nullopt;
        const char *keyEnd = skimmer.at();
        // The view leaves out both quotes: for "history", keyEnd minus keyStart is 9 and the key
        // is 7 bytes.
        const QByteArrayView key(keyStart + 1, keyEnd - keyStart - 2);
        // An escaped key could spell a series name in another way, so only the full reader may
        // judge it.
        if (key.contains('\\'))
            return std::nullopt;
        skimmer.whitespace();
        if (!skimmer.take(':'))
            return std::nullopt;
        skimmer.whitespace();
        const auto series = std::find(std::begin(kSeries), std::end(kSeries), key);
        const char *valueStart = skimmer.at();
        skimmer.checkText(series != std::end(kSeries));
        if (!skimmer.value())
            return std::nullopt;
        // out holds just "{" until the first member is written, so a comma goes only between
        // members.
        if (out.size() > 1)
            out += ',';
        if (series != std::end(kSeries)) {
            bool &repeated = seen[series - std::begin(kSeries)];
            if (repeated)
                return std::nullopt;
            repeated = true;
        }
        // A series whose value is not an array, such as null, is copied unchanged. The reader then
        // gives it the same result or error as the full path would.
        if (series != std::end(kSeries) && *valueStart == '[') {
            out.append(keyStart, keyEnd - keyStart);
            out.append(":[]");
        } else {
            // Copies the key, the whitespace, the colon and the value byte for byte. The reader
            // then checks their text and UTF-8 itself.
            out.append(keyStart, skimmer.at() - keyStart);
        }
        skimmer.whitespace();
    } while (skimmer.take(','));
    if (!skimmer.take('}'))
        return std::nullopt;
    skimmer.whitespace();
    // Anything after the closing brace ends the skim, and the full reader reports it.
    if (!skimmer.atEnd())
        return std::nullopt;
    out += '}';
    return out;
}

} // namespace

// Every encode overload is the same one-line delegation, to the record writer or to the vector
// writer.
std::optional<QByteArray> JsonCodec::encode(const UsageWindow &value)
{
    return encodeValue(value);
}

std::optional<QByteArray> JsonCodec::encode(const UsagePoint &value)
{
    return encodeValue(value);
}

std::optional<QByteArray> JsonCodec::encode(const UsageModelSummary &value)
{
    return encodeValue(value);
}

std::optional<QByteArray> JsonCodec::encode(const AgentBudget &value)
{
    return encodeValue(value);
}

std::optional<QByteArray> JsonCodec::encode(const UsageSnapshot &value)
{
    return encodeValue(value);
}

std::optional<QByteArray> JsonCodec::encode(const ProviderConnectionMetadata &value)
{
    return encodeValue(value);
}

std::optional<QByteArray> JsonCodec::encode(const std::vector<UsageWindow> &values)
{
    return encodeValue(values);
}

std::optional<QByteArray> JsonCodec::encode(const std::vector<UsagePoint> &values)
{
    return encodeValue(values);
}

std::optional<QByteArray> JsonCodec::encode(const std::vector<UsageModelSummary> &values)
{
    return encodeValue(values);
}

std::optional<QByteArray> JsonCodec::encode(const std::vector<AgentBudget> &values)
{
    return encodeValue(values);
}

std::optional<QByteArray> JsonCodec::encode(const std::vector<UsageSnapshot> &values)
{
    return encodeValue(values);
}

std::optional<QByteArray> JsonCodec::encode(const std::vector<ProviderConnectionMetadata> &values)
{
    return encodeValue(values);
}

// Defines the decode specialisations for a record and for a vector of it, both through
// decodeValue.
#define TALLYVANE_JSON_DECODE(Type)                                                                                    \
    template <> std::optional<Type> JsonCodec::decode<Type>(const QByteArray &json, QString *error)                    \
    {                                                                                                                  \
        return decodeValue<Type>(json, error);                                                                         \
    }                                                                                                                  \
    template <>                                                                                                        \
    std::optional<std::vector<Type>> JsonCodec::decode<std::vector<Type>>(const QByteArray &json, QString *error)      \
    {                                                                                                                  \
        return decodeValue<std::vector<Type>>(json, error);                                                            \
    }

TALLYVANE_JSON_DECODE(UsageWindow)
TALLYVANE_JSON_DECODE(UsagePoint)
TALLYVANE_JSON_DECODE(UsageModelSummary)
TALLYVANE_JSON_DECODE(AgentBudget)
TALLYVANE_JSON_DECODE(UsageSnapshot)
TALLYVANE_JSON_DECODE(ProviderConnectionMetadata)

#undef TALLYVANE_JSON_DECODE

std::optional<UsageSnapshot> JsonCodec::decodeSnapshotWithoutSeries(const QByteArray &json, QString *error)
{
    // When skimming succeeds, only the emptied text is parsed. Any error then refers to the
    // non-series keys.
    if (const std::optional<QByteArray> skimmed = withoutSeries(json))
        return decodeValue<UsageSnapshot>(*skimmed, error);
    // The full read checks the series too and then discards them, so both paths return a snapshot
    // with empty series.
    std::optional<UsageSnapshot> snapshot = decodeValue<UsageSnapshot>(json, error);
    if (snapshot) {
        snapshot->history.clear();
        snapshot->billingHistory.clear();
        snapshot->modelSummaries.clear();
    }
    return snapshot;
}

} // namespace tallyvane
