// The readers of an account's row and of a history row, given rows as another program may leave them: any type in any
// column, any bytes in a text. A row read as an account is written by the row's writer and read back as the same
// values, and every text keeps its stored bytes (the id excepted, which is written in its one form); a history row
// read as an entry is written as the save writes it and read back as the same entry. A row that cannot be read is
// never written.
#include "FuzzCheck.h"

#include "domain/UuidText.h"
#include "store/AccountRowCodec.h"
#include "store/StoreSchema.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QUuid>
#include <QVariant>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

using namespace tallyvane;

namespace {

// Hands out the input's bytes; past the end, zeros.
class Bytes {
public:
    // Keeps the caller's pointer and does not copy, so the input must outlive every use of this
    // object.
    Bytes(const std::uint8_t *data, std::size_t size)
        : m_data(data)
        , m_size(size)
    {
    }

    // Past the end it returns zero without moving the offset, so any number of further reads stay
    // in range.
    std::uint8_t byte() { return m_offset < m_size ? m_data[m_offset++] : 0; }

    QByteArray take(std::size_t count)
    {
        // The inner min stops the subtraction from wrapping. With 10 bytes and the offset at 8,
        // asking for 16 yields 2 bytes, and asking again yields none.
        const std::size_t available = std::min(count, m_size - std::min(m_offset, m_size));
        QByteArray bytes(reinterpret_cast<const char *>(m_data + m_offset), qsizetype(available));
        m_offset += available;
        return bytes;
    }

    // Reads sizeof(T) bytes in memory order. If fewer remain, memcpy copies only those and the
    // rest of the value stays zero: 3 bytes left for a qint64 fill its first three bytes.
    template <typename T> T number()
    {
        T value {};
        const QByteArray bytes = take(sizeof(T));
        std::memcpy(&value, bytes.constData(), std::size_t(bytes.size()));
        return value;
    }

private:
    const std::uint8_t *m_data;
    std::size_t m_size;
    std::size_t m_offset = 0;
};

// The enumerators run 0 to 4 in this order, so Kind(byte % 5) reaches each of them.
enum class Kind { null, integer, real, text, blob };

// A value of this kind from the input; texts are bound as bytes and cast to text by the statement.
QVariant valueOf(Kind kind, Bytes &bytes)
{
    switch (kind) {
    case Kind::null:
        // A null that still carries a byte-array type, so it binds as SQL NULL.
        return QVariant(QMetaType::fromType<QByteArray>());
    case Kind::integer:
        return QVariant::fromValue(bytes.number<qint64>());
    case Kind::real:
        return QVariant::fromValue(bytes.number<double>());
    case Kind::text:
    case Kind::blob: {
        // One byte sets the length, 0 to 47; a take past the end gives fewer bytes or none.
        const QByteArray taken = bytes.take(bytes.byte() % 48);
        // Swaps a null array for an empty one, so an empty take stays an empty value of its kind
        // rather than becoming NULL.
        return QVariant(taken.isNull() ? QByteArray("", 0) : taken);
    }
    }
    // Reached only by a value outside the five enumerators.
    return {};
}

QString mark(Kind kind)
{
    // A text is bound as bytes, so the cast makes SQLite store it as TEXT with those same bytes.
    return kind == Kind::text ? QStringLiteral("CAST(? AS TEXT)") : QStringLiteral("?");
}

// Any declared type other than TEXT, BLOB or INTEGER is taken as a real.
Kind naturalKind(const StoreSchema::Column &column)
{
    const std::string_view type(column.type);
    if (type == "TEXT")
        return Kind::text;
    if (type == "BLOB")
        return Kind::blob;
    if (type == "INTEGER")
        return Kind::integer;
    return Kind::real;
}

// Built once, on the first call, as an in-memory connection named "fuzz". The tables live across
// inputs and are emptied by the entry point before each one.
QSqlDatabase &database()
{
    static QSqlDatabase db = [] {
        QSqlDatabase opened = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fuzz"));
        opened.setDatabaseName(QStringLiteral(":memory:"));
        TALLYVANE_FUZZ_CHECK(opened.open());
        // "Source" takes any value, as a table another program writes to; "Target" is laid out as the store's.
        QStringList loose { QStringLiteral("pk INTEGER PRIMARY KEY") };
        // Source takes the schema's columns without their constraints, plus pk and the two derived
        // blobs.
        for (const StoreSchema::Column &column : StoreSchema::kColumns)
            loose << QStringLiteral("%1 %2").arg(QLatin1String(column.name), QLatin1String(column.type));
        loose << QStringLiteral("trendData BLOB") << QStringLiteral("snapshotSummary BLOB");
        QSqlQuery query(opened);
        TALLYVANE_FUZZ_CHECK(query.exec(QStringLiteral("CREATE TABLE Source (%1)").arg(loose.join(QLatin1Char(',')))));
        TALLYVANE_FUZZ_CHECK(query.exec(StoreSchema::createAccountTableSql(QStringLiteral("Target"))));
        TALLYVANE_FUZZ_CHECK(
            query.exec(QStringLiteral("CREATE TABLE SourceHistory (account INTEGER, position INTEGER, data BLOB, "
                                      "points BLOB)")));
        // Unlike SourceHistory, this table has NOT NULL and a key, so a written entry must meet
        // them as the store's would.
        TALLYVANE_FUZZ_CHECK(query.exec(
            QStringLiteral("CREATE TABLE TargetHistory (account INTEGER NOT NULL, position INTEGER NOT NULL, "
                           "data BLOB NOT NULL, points BLOB, PRIMARY KEY (account, position))")));
        return opened;
    }();
    return db;
}

// Reads the first row only. It is empty only when the table is, and otherwise gives what the codec
// returns for that row.
std::optional<AccountRowCodec::Row> readOnlyRow(const QString &table)
{
    QSqlQuery query(database());
    query.setForwardOnly(true);
    TALLYVANE_FUZZ_CHECK(query.exec(AccountRowCodec::selectSql(table)));
    if (!query.next())
        return std::nullopt;
    return AccountRowCodec::read(query);
}

// The stored bytes of a column, as hexadecimal digits.
QString storedBytes(const QString &table, const char *column)
{
    QSqlQuery query(database());
    // Casting to a blob and taking hex compares the exact stored bytes, whatever the text's
    // encoding. It expects the table to hold a row.
    TALLYVANE_FUZZ_CHECK(
        query.exec(QStringLiteral("SELECT hex(CAST(%1 AS BLOB)) FROM %2").arg(QLatin1String(column), table)));
    TALLYVANE_FUZZ_CHECK(query.next());
    return query.value(0).toString();
}

void accountRow(Bytes &bytes)
{
    // Mostly values of the column's own type, so that readable rows are common; sometimes any type at all.
    const bool anyType = bytes.byte() % 4 == 3;
    QStringList marks;
    QVariantList values;
    for (const StoreSchema::Column &column : StoreSchema::kColumns) {
        // Any of the five kinds; otherwise the column's own kind.
        Kind kind = anyType ? Kind(bytes.byte() % 5) : naturalKind(column);
        // An optional column is NULL about a quarter of the time (byte % 4 == 0).
        if (!anyType && !column.required && bytes.byte() % 4 == 0)
            kind = Kind::null;
        QVariant value = valueOf(kind, bytes);
        // Ids are mostly UUIDs, in any of their written forms.
        if (std::string_view(column.name) == "id" && kind == Kind::text && bytes.byte() % 2 == 0) {
            // Padding to 16 bytes gives fromRfc4122 a full UUID even when the input has run out.
            const QUuid id = QUuid::fromRfc4122(bytes.take(16).leftJustified(16, '\0'));
            // Either uuidText's form or QUuid's braced form, so the reader meets both.
            value = QVariant(bytes.byte() % 2 == 0 ? uuidText(id).toUtf8() : id.toString().toUtf8());
        }
        marks << mark(kind);
        values << value;
    }
    // The two derived columns, trendData then snapshotSummary, in the order the INSERT names them.
    for (int derived = 0; derived < 2; ++derived) {
        const Kind kind = anyType ? Kind(bytes.byte() % 5) : Kind::blob;
        marks << mark(kind);
        values << valueOf(kind, bytes);
    }

    QSqlQuery insert(database());
    TALLYVANE_FUZZ_CHECK(
        insert.prepare(QStringLiteral("INSERT INTO Source (%1, trendData, snapshotSummary) VALUES (%2)")
                           .arg(StoreSchema::joinedColumns(QStringLiteral("%1")), marks.join(QLatin1Char(',')))));
    // Bound in the order of kColumns and then the two derived values, matching the marks.
    for (const QVariant &value : values)
        insert.addBindValue(value);
    // Source has no constraints and pk is left to SQLite, so any mix of kinds must insert.
    TALLYVANE_FUZZ_CHECK(insert.exec());

    const std::optional<AccountRowCodec::Row> read = readOnlyRow(QStringLiteral("Source"));
    // The row was just inserted, so a read must come back.
    TALLYVANE_FUZZ_CHECK(read.has_value());
    // A row read with problems stops here: it is never written.
    if (!read->problems.isEmpty())
        return;

    QSqlQuery write(database());
    TALLYVANE_FUZZ_CHECK(write.prepare(AccountRowCodec::insertSql(QStringLiteral("Target"))));
    AccountRowCodec::bind(write, read->values, true, read->trendData, read->summaryData, read->keptTexts);
    // The new row's key comes last, as the store binds it.
    write.addBindValue(qint64(1));
    // Target has the store's constraints, so a row the reader accepted must satisfy them.
    TALLYVANE_FUZZ_CHECK(write.exec());
    const std::optional<AccountRowCodec::Row> again = readOnlyRow(QStringLiteral("Target"));
    TALLYVANE_FUZZ_CHECK(again.has_value());
    TALLYVANE_FUZZ_CHECK(again->problems.isEmpty());
    // Every value read back must equal the first read, including the derived data and the kept
    // texts.
    TALLYVANE_FUZZ_CHECK(again->values == read->values);
    TALLYVANE_FUZZ_CHECK(again->trendData == read->trendData);
    TALLYVANE_FUZZ_CHECK(again->summaryData == read->summaryData);
    TALLYVANE_FUZZ_CHECK(again->keptTexts == read->keptTexts);
    for (const StoreSchema::Column &column : StoreSchema::kColumns) {
        // Ids are left out because the written id may differ in form from the stored one.
        if (std::string_view(column.type) == "TEXT" && std::string_view(column.name) != "id")
            TALLYVANE_FUZZ_CHECK(storedBytes(QStringLiteral("Target"), column.name)
                == storedBytes(QStringLiteral("Source"), column.name));
    }
}

std::optional<ProviderAccount::HistoryEntry> readOnlyHistoryRow(
    const QString &table, ProviderAccount::HistoryRead what, bool &integer)
{
    QSqlQuery query(database());
    query.setForwardOnly(true);
    TALLYVANE_FUZZ_CHECK(query.prepare(AccountRowCodec::historySelectSql(table, what)));
    // The single bound value is account 1, the only account any row uses.
    query.addBindValue(1);
    TALLYVANE_FUZZ_CHECK(query.exec());
    TALLYVANE_FUZZ_CHECK(query.next());
    // Reports whether the position reads as an integer, apart from whether the whole row is
    // readable.
    integer = AccountRowCodec::integerPosition(query).has_value();
    return AccountRowCodec::readHistoryRow(query, what);
}

void historyRow(Bytes &bytes)
{
    const bool anyType = bytes.byte() % 4 == 3;
    // Position, data and points, in the table's column order after the account.
    const Kind kinds[3] = {
        anyType ? Kind(bytes.byte() % 5) : Kind::integer,
        anyType ? Kind(bytes.byte() % 5) : Kind::blob,
        anyType ? Kind(bytes.byte() % 5) : Kind::blob,
    };
    QSqlQuery insert(database());
    TALLYVANE_FUZZ_CHECK(insert.prepare(QStringLiteral("INSERT INTO SourceHistory VALUES (1, %1, %2, %3)")
                                            .arg(mark(kinds[0]), mark(kinds[1]), mark(kinds[2]))));
    for (const Kind kind : kinds)
        insert.addBindValue(valueOf(kind, bytes));
    TALLYVANE_FUZZ_CHECK(insert.exec());

    using Read = ProviderAccount::HistoryRead;
    bool integer = false;
    const std::optional<ProviderAccount::HistoryEntry> entry
        = readOnlyHistoryRow(QStringLiteral("SourceHistory"), Read::everything, integer);
    bool integerWithPoints = false;
    const std::optional<ProviderAccount::HistoryEntry> points
        = readOnlyHistoryRow(QStringLiteral("SourceHistory"), Read::points, integerWithPoints);
    bool integerAlone = false;
    const std::optional<ProviderAccount::HistoryEntry> index
        = readOnlyHistoryRow(QStringLiteral("SourceHistory"), Read::positions, integerAlone);
    // The three read modes must agree on both the position's integer reading and whether the row
    // is readable.
    TALLYVANE_FUZZ_CHECK(integer == integerWithPoints && integer == integerAlone);
    TALLYVANE_FUZZ_CHECK(entry.has_value() == points.has_value() && entry.has_value() == index.has_value());
    if (!entry)
        return;
    // Any readable entry has an integer position.
    TALLYVANE_FUZZ_CHECK(integer);
    // Only the full read loads data. The points read loads points without data, and the positions
    // read loads neither, leaving points empty and pointsRead false.
    TALLYVANE_FUZZ_CHECK(entry->data.has_value() && !points->data.has_value() && !index->data.has_value());
    TALLYVANE_FUZZ_CHECK(entry->pointsRead && points->pointsRead && !index->pointsRead);
    TALLYVANE_FUZZ_CHECK(index->position == entry->position && points->position == entry->position);
    TALLYVANE_FUZZ_CHECK(points->points == entry->points && index->points.isEmpty());

    // As the save writes an entry.
    QSqlQuery write(database());
    // The account is fixed at 1, so the read back finds this entry.
    TALLYVANE_FUZZ_CHECK(write.prepare(QStringLiteral("INSERT INTO TargetHistory VALUES (1, ?, ?, ?)")));
    write.addBindValue(entry->position);
    write.addBindValue(*entry->data);
    write.addBindValue(entry->points);
    TALLYVANE_FUZZ_CHECK(write.exec());
    bool integerAgain = false;
    const std::optional<ProviderAccount::HistoryEntry> again
        = readOnlyHistoryRow(QStringLiteral("TargetHistory"), Read::everything, integerAgain);
    // What the reader accepted must satisfy TargetHistory's NOT NULL and key, and read back as the
    // same position, data and points.
    TALLYVANE_FUZZ_CHECK(again.has_value());
    TALLYVANE_FUZZ_CHECK(again->position == entry->position);
    TALLYVANE_FUZZ_CHECK(again->data == entry->data);
    TALLYVANE_FUZZ_CHECK(again->points == entry->points);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // Emptying all four tables makes each input start from nothing, so every read sees only this
    // input's single row.
    QSqlQuery clear(database());
    for (const char *table : { "Source", "Target", "SourceHistory", "TargetHistory" })
        TALLYVANE_FUZZ_CHECK(clear.exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table))));
    Bytes bytes(data, size);
    // Both rows draw from one stream: the history row gets whatever bytes the account row left, or
    // zeros.
    accountRow(bytes);
    historyRow(bytes);
    return 0;
}
