/*
 * Generates the SQL that reads and writes account rows and history rows, and converts between
 * query results and ProviderAccountValues. Text columns are selected as blobs and bound as bytes
 * cast to text, so StoredText decides the encoding. Each select also reads typeof() of every
 * column, and RowReader checks that type before using a value. Large columns, the trends and the
 * summary are written through CASE expressions that keep the stored value when a 0 flag is bound.
 * Binder reuses the kept bytes RowReader recorded, so undecodable text survives a rewrite.
 */
#include "store/AccountRowCodec.h"

#include "domain/UuidText.h"
#include "store/StoreSchema.h"
#include "store/StoreSql.h"
#include "store/StoredText.h"

#include <QSqlQuery>
#include <QVariant>

#include <string_view>

namespace tallyvane {

namespace {

using Column = StoreSchema::Column;
constexpr auto &kColumns = StoreSchema::kColumns;
constexpr int kColumnCount = int(kColumns.size());
// The trends and the snapshot's summary, after the columns.
constexpr int kDerivedCount = 2;

bool isText(const Column &column)
{
    // Only a declared type of exactly "TEXT" gets the byte casts below.
    return std::string_view(column.type) == "TEXT";
}

QString selectedColumn(const Column &column)
{
    // A text column selected as a blob hands over its stored bytes untouched, leaving the decoding
    // to StoredText instead of SQLite.
    return isText(column) ? QStringLiteral("CAST(%1 AS BLOB)").arg(QLatin1String(column.name))
                          : QString::fromLatin1(column.name);
}

QString boundValue(const Column &column)
{
    // The bound bytes are cast by SQLite, so the column receives a text value rather than a blob.
    return isText(column) ? QStringLiteral("CAST(? AS TEXT)") : QStringLiteral("?");
}

QVariant presentBytes(const QByteArray &bytes)
{
    return QVariant(StoreSql::present(bytes));
}

QVariant optionalBytes(const std::optional<QByteArray> &value)
{
    // An absent value binds a NULL typed as a byte array, so the column is written as NULL.
    return value ? presentBytes(*value) : QVariant(QMetaType::fromType<QByteArray>());
}

template <typename T> QVariant optionalNumber(const std::optional<T> &value)
{
    return value ? QVariant::fromValue(*value) : QVariant(QMetaType::fromType<T>());
}

// Binds texts as their stored bytes, cast to text by the statement; bytes read from the row that this text came
// from are bound again as they were.
class Binder {
public:
    Binder(QSqlQuery &query, const AccountRowCodec::KeptTexts &keptTexts)
        : m_query(query)
        , m_keptTexts(keptTexts)
    {
    }

    void text(int column, const QString &value)
    {
        // Kept bytes are reused only while they still decode to the value being saved. A label
        // with invalid UTF-8 that has not changed is written back byte for byte, while a renamed
        // one is encoded afresh.
        const auto kept = m_keptTexts.find(column);
        if (kept != m_keptTexts.end() && StoredText::decode(kept->second) == value)
            m_query.addBindValue(presentBytes(kept->second));
        else
            m_query.addBindValue(presentBytes(StoredText::encode(value)));
    }

    void optionalText(int column, const std::optional<QString> &value)
    {
        // A present text goes through text() and its kept bytes, and an absent one binds NULL.
        if (value)
            text(column, *value);
        else
            m_query.addBindValue(QVariant(QMetaType::fromType<QByteArray>()));
    }

    void value(const QVariant &value) { m_query.addBindValue(value); }

private:
    QSqlQuery &m_query;
    const AccountRowCodec::KeptTexts &m_keptTexts;
};

// Reads one row of `selectSql()`; column 0 is the primary key. A value SQLite holds with another type than its column's
// (as another program may write), a NULL where a value is required, or an id that is not a UUID makes the row
// unreadable: each such column is named in `problems`.
class RowReader {
public:
    RowReader(const QSqlQuery &query, AccountRowCodec::Row &row, bool withLargeValues)
        : m_query(query)
        , m_row(row)
        , m_withLargeValues(withLargeValues)
    {
    }

    void read()
    {
        ProviderAccountValues &values = m_row.values;
        const std::optional<QString> id = optionalText(0);
        // QUuid::fromString gives the null UUID for text it cannot parse. A NULL id also leaves it
        // null, and holds() has already noted that when the column is required.
        values.id = id ? QUuid::fromString(*id) : QUuid();
        // The all-zero UUID is no account's identity either: it is what every unparsable id would become.
        if (id && values.id.isNull())
            m_row.problems << QStringLiteral("id is not a UUID");
        values.providerRaw = requiredText(1);
        values.label = requiredText(2);
        values.accountKindRaw = requiredText(3);
        values.planName = requiredText(4);
        values.detectedMetadataData = bytes(5);
        values.identityDetail = optionalText(6);
        values.modelScope = optionalText(7);
        values.agentScope = optionalText(8);
        values.agentRosterText = optionalText(9);
        values.agentBudgetsData = bytes(10);
        values.agentCount = integer(11);
        values.renewalDate = date(12);
        values.connectionModeRaw = requiredText(13);
        // A NULL or mistyped createdAt becomes 0.0 here. A mistyped one has already been noted as
        // a problem, and so has a NULL one when the column is required.
        values.createdAt = date(14).value_or(0.0);
        values.lastRefreshAt = date(15);
        values.syncStatusRaw = requiredText(16);
        values.syncMessage = requiredText(17);
        if (m_withLargeValues)
            values.snapshotData = bytes(18);
        else
            m_row.snapshotLeftOut = holds(18, "blob", nullptr, "bytes");
        // Any non-zero integer reads as enabled, and NULL or another type reads as disabled.
        values.sampleDataEnabled = integer(19).value_or(0) != 0;
        // Trends or a summary of any other type are not ours to read: they are derived again.
        m_row.trendData = derivedBlob(0);
        m_row.summaryData = derivedBlob(1);
    }

private:
    // Shifted past the primary key. With N columns, index N is the trends and index N+1 is the
    // summary.
    QVariant value(int column) const { return m_query.value(1 + column); }
    // The typeof() results come after the values, trends and summary. With 20 columns, the type of
    // column 0 is result index 23 and the type of the trends is index 43.
    QString type(int column) const { return m_query.value(1 + kDerivedCount + kColumnCount + column).toString(); }

    QByteArray derivedBlob(int index) const
    {
        const int column = kColumnCount + index;
        // Without large values, the trends are selected with the literal type 'null', so
        // derivedBlob(0) gives empty bytes.
        return type(column) == QLatin1String("blob") ? value(column).toByteArray() : QByteArray();
    }

    // True when the column holds a value of `expected` type (or of `alsoAccepted`); notes a problem otherwise.
    bool holds(int column, const char *expected, const char *alsoAccepted, const char *belongs)
    {
        const Column &definition = kColumns[size_t(column)];
        const QString held = type(column);
        // A NULL is a problem only in a required column, and either way no value is taken.
        if (held == QLatin1String("null")) {
            if (definition.required)
                m_row.problems << QStringLiteral("%1 is NULL").arg(QLatin1String(definition.name));
            return false;
        }
        if (held == QLatin1String(expected) || (alsoAccepted && held == QLatin1String(alsoAccepted)))
            return true;
        // For example, an integer in a text column notes "<name> holds an integer, not text".
        m_row.problems << QStringLiteral("%1 holds %2, not %3")
                              .arg(QLatin1String(definition.name), typeWords(held), QLatin1String(belongs));
        return false;
    }

    static QString typeWords(const QString &sqliteType)
    {
        if (sqliteType == QLatin1String("integer"))
            return QStringLiteral("an integer");
        if (sqliteType == QLatin1String("real"))
            return QStringLiteral("a number");
        if (sqliteType == QLatin1String("blob"))
            return QStringLiteral("bytes");
        return sqliteType;
    }

    std::optional<QString> optionalText(int column)
    {
        // The value arrives as bytes because selectSql casts text columns to blobs, while typeof()
        // still reports the stored type as text.
        if (!holds(column, "text", nullptr, "text"))
            return std::nullopt;
        const QByteArray bytes = value(column).toByteArray();
        const QString text = StoredText::decode(bytes);
        // Bytes that do not survive a decode-and-encode round trip are kept under the column's
        // index, for Binder to write back unchanged.
        if (StoredText::encode(text) != bytes)
            m_row.keptTexts[column] = StoreSql::present(bytes);
        // A null decoded string becomes an empty one, so a column that holds text is never
        // reported as absent.
        return text.isNull() ? QString(QLatin1String("")) : text;
    }

    // An absent value gives a null QString, and a mistyped value has already made the row
    // unreadable.
    QString requiredText(int column) { return optionalText(column).value_or(QString()); }

    std::optional<QByteArray> bytes(int column)
    {
        if (!holds(column, "blob", nullptr, "bytes"))
            return std::nullopt;
        const QByteArray data = value(column).toByteArray();
        return StoreSql::present(data);
    }

    std::optional<qint64> integer(int column)
    {
        return holds(column, "integer", nullptr, "an integer") ? std::optional<qint64>(value(column).toLongLong())
                                                               : std::nullopt;
    }

    std::optional<Instant> date(int column)
    {
        // Both real and integer are accepted and read as a double, so an integer 12 reads as 12.0.
        return holds(column, "real", "integer", "a date") ? std::optional<Instant>(value(column).toDouble())
                                                          : std::nullopt;
    }

    const QSqlQuery &m_query;
    AccountRowCodec::Row &m_row;
    const bool m_withLargeValues;
};

} // namespace

// The driver reads a zero-length blob as a null byte array, and a value of the wrong type must be told apart from a
// value: hence the types.
QString AccountRowCodec::selectSql(const QString &table, bool withLargeValues)
{
    QStringList values;
    QStringList types;
    for (const Column &column : kColumns) {
        // typeof() reads a value's type from the row's header, never its bytes.
        values << (column.large && !withLargeValues ? QStringLiteral("NULL") : selectedColumn(column));
        types << QStringLiteral("typeof(%1)").arg(QLatin1String(column.name));
    }
    // Result layout: pk, the columns, the trends, the summary, then the type of each in the same
    // order. RowReader's offsets depend on this order.
    return QStringLiteral("SELECT pk, %1, %2, snapshotSummary, %3, %4, typeof(snapshotSummary) FROM %5 ORDER BY pk")
        .arg(values.join(QStringLiteral(", ")), withLargeValues ? QStringLiteral("trendData") : QStringLiteral("NULL"),
            types.join(QStringLiteral(", ")),
            withLargeValues ? QStringLiteral("typeof(trendData)") : QStringLiteral("'null'"), table);
}

namespace {

// Trends and large values are bound as two values, whether they are given and then the value; one not given stays
// as stored (a new row has none).
QString boundOrKept(const QString &stored)
{
    // The first placeholder is the flag and the second is the value, and both are bound either
    // way. A flag of 0 keeps the given expression, and any other flag writes the bound value,
    // which may be NULL.
    return QStringLiteral("CASE ? WHEN 0 THEN %1 ELSE ? END").arg(stored);
}

} // namespace

QString AccountRowCodec::insertSql(const QString &table)
{
    QStringList marks;
    for (const Column &column : kColumns)
        marks << (column.large ? boundOrKept(QStringLiteral("NULL")) : boundValue(column));
    marks << boundOrKept(QStringLiteral("NULL")) << boundOrKept(QStringLiteral("NULL"));
    marks << QStringLiteral("?");
    // The trends and the summary follow the columns, and the primary key is the last value the
    // caller binds.
    return QStringLiteral("INSERT INTO %1 (%2, trendData, snapshotSummary, pk) VALUES (%3)")
        .arg(table, StoreSchema::joinedColumns(QStringLiteral("%1")), marks.join(QStringLiteral(", ")));
}

QString AccountRowCodec::updateSql(const QString &table)
{
    QStringList assignments;
    for (const Column &column : kColumns) {
        const QString name = QLatin1String(column.name);
        // In an update, a large column with a 0 flag keeps its own stored value.
        assignments << QStringLiteral("%1 = %2").arg(name, column.large ? boundOrKept(name) : boundValue(column));
    }
    return QStringLiteral("UPDATE %1 SET %2, trendData = %3, snapshotSummary = %4 WHERE pk = ?")
        .arg(table, assignments.join(QStringLiteral(", ")), boundOrKept(QStringLiteral("trendData")),
            boundOrKept(QStringLiteral("snapshotSummary")));
}

AccountRowCodec::Row AccountRowCodec::read(const QSqlQuery &query, bool withLargeValues)
{
    Row row;
    row.pk = query.value(0).toLongLong();
    RowReader(query, row, withLargeValues).read();
    return row;
}

void AccountRowCodec::bind(QSqlQuery &query, const ProviderAccountValues &values, bool withSnapshot,
    const std::optional<QByteArray> &trendData, const std::optional<QByteArray> &summaryData,
    const KeptTexts &keptTexts)
{
    Binder bind(query, keptTexts);
    bind.text(0, uuidText(values.id));
    bind.text(1, values.providerRaw);
    bind.text(2, values.label);
    bind.text(3, values.accountKindRaw);
    bind.text(4, values.planName);
    bind.value(optionalBytes(values.detectedMetadataData));
    bind.optionalText(6, values.identityDetail);
    bind.optionalText(7, values.modelScope);
    bind.optionalText(8, values.agentScope);
    bind.optionalText(9, values.agentRosterText);
    bind.value(optionalBytes(values.agentBudgetsData));
    bind.value(optionalNumber(values.agentCount));
    bind.value(optionalNumber(values.renewalDate));
    bind.text(13, values.connectionModeRaw);
    bind.value(values.createdAt);
    bind.value(optionalNumber(values.lastRefreshAt));
    bind.text(16, values.syncStatusRaw);
    bind.text(17, values.syncMessage);
    // This is the snapshot's flag. Without withSnapshot it is 0, and the CASE ignores the NULL
    // bound after it.
    bind.value(withSnapshot ? 1 : 0);
    bind.value(withSnapshot ? optionalBytes(values.snapshotData) : QVariant(QMetaType::fromType<QByteArray>()));
    bind.value(values.sampleDataEnabled ? 1 : 0);
    bind.value(trendData ? 1 : 0);
    // Trends that are given but empty bind NULL with a flag of 1, which clears the stored trends.
    // Absent trends bind a 0 flag and stay as stored.
    bind.value(optionalBytes(!trendData || trendData->isEmpty() ? std::nullopt : trendData));
    bind.value(summaryData ? 1 : 0);
    bind.value(optionalBytes(!summaryData || summaryData->isEmpty() ? std::nullopt : summaryData));
}

QString AccountRowCodec::historySelectSql(const QString &table, ProviderAccount::HistoryRead what)
{
    using Read = ProviderAccount::HistoryRead;
    return QStringLiteral(
        "SELECT position, typeof(position), typeof(data)%1 FROM %2 WHERE account = ? ORDER BY position")
        .arg(what == Read::positions   ? QString()
                : what == Read::points ? QStringLiteral(", points, typeof(points)")
                                       : QStringLiteral(", points, typeof(points), data"),
            table);
}

QString AccountRowCodec::readableHistoryCondition()
{
    // These are the same two type checks that readHistoryRow applies to each row, written as an
    // SQL condition.
    return QStringLiteral("typeof(position) = 'integer' AND typeof(data) = 'blob'");
}

std::optional<qint64> AccountRowCodec::integerPosition(const QSqlQuery &query)
{
    return query.value(1).toString() == QLatin1String("integer") ? std::optional<qint64>(query.value(0).toLongLong())
                                                                 : std::nullopt;
}

std::optional<ProviderAccount::HistoryEntry> AccountRowCodec::readHistoryRow(
    const QSqlQuery &query, ProviderAccount::HistoryRead what)
{
    const std::optional<qint64> position = integerPosition(query);
    if (!position || query.value(2).toString() != QLatin1String("blob"))
        return std::nullopt;
    ProviderAccount::HistoryEntry entry;
    entry.position = *position;
    // Points are read for both HistoryRead::points and HistoryRead::everything.
    entry.pointsRead = what != ProviderAccount::HistoryRead::positions;
    // Points of another type are derived again from the data.
    if (entry.pointsRead && query.value(4).toString() == QLatin1String("blob"))
        entry.points = query.value(3).toByteArray();
    if (what == ProviderAccount::HistoryRead::everything) {
        // The data is selected only for HistoryRead::everything, at result index 5.
        const QByteArray data = query.value(5).toByteArray();
        entry.data = StoreSql::present(data);
    }
    entry.stored = true;
    return entry;
}

} // namespace tallyvane
