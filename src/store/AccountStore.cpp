#include "store/AccountStore.h"

#include "domain/JsonCodec.h"
#include "domain/UuidText.h"
#include "store/DailyTrends.h"
#include "store/StoredList.h"
#include "store/StoredText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include <algorithm>
#include <array>
#include <compare>
#include <string_view>

namespace tallyvane {

namespace {

// Marks a file as ours (PRAGMA application_id), so a foreign SQLite file is never taken over.
constexpr qint64 kApplicationId = 0x54567631; // "TVv1"
constexpr int kSchemaVersion = 2;
// The layout before the history had rows of its own; opened stores of it are migrated.
constexpr int kOneBlobHistoryVersion = 1;
const QByteArray kSqliteHeader = QByteArrayLiteral("SQLite format 3\0");
const QString kTable = QStringLiteral("ProviderAccount");
const QString kHistoryTable = QStringLiteral("SnapshotHistory");

AccountStore::OpenProbe &openProbe()
{
    static AccountStore::OpenProbe probe;
    return probe;
}

void probe(const QString &step, int done)
{
    if (openProbe())
        openProbe()(step, done);
}

struct Column {
    const char *name;
    const char *type;
    bool required;
};

// The attributes kept in the account's row, in schema order; the rows' own primary key "pk" comes first and the
// stored trends ("trendData") last.
constexpr std::array<Column, ProviderAccount::kAttributeCount - 1> kColumns = { {
    { "id", "TEXT", true },
    { "providerRaw", "TEXT", true },
    { "label", "TEXT", true },
    { "accountKindRaw", "TEXT", true },
    { "planName", "TEXT", true },
    { "detectedMetadataData", "BLOB", false },
    { "identityDetail", "TEXT", false },
    { "modelScope", "TEXT", false },
    { "agentScope", "TEXT", false },
    { "agentRosterText", "TEXT", false },
    { "agentBudgetsData", "BLOB", false },
    { "agentCount", "INTEGER", false },
    { "renewalDate", "REAL", false },
    { "connectionModeRaw", "TEXT", true },
    { "createdAt", "REAL", true },
    { "lastRefreshAt", "REAL", false },
    { "syncStatusRaw", "TEXT", true },
    { "syncMessage", "TEXT", true },
    { "snapshotData", "BLOB", false },
    { "sampleDataEnabled", "INTEGER", true },
} };

QString joinedColumns(const QString &pattern)
{
    QStringList parts;
    for (const Column &column : kColumns)
        parts << pattern.arg(QLatin1String(column.name));
    return parts.join(QStringLiteral(", "));
}

QString createTableSql(const QString &name)
{
    QStringList parts { QStringLiteral("pk INTEGER PRIMARY KEY") };
    for (const Column &column : kColumns) {
        parts << QStringLiteral("%1 %2%3").arg(QLatin1String(column.name), QLatin1String(column.type),
            column.required ? QStringLiteral(" NOT NULL") : QString());
    }
    parts << QStringLiteral("trendData BLOB");
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(name, parts.join(QStringLiteral(", ")));
}

// One row per recorded snapshot, in recording order per account.
QString createHistoryTableSql()
{
    return QStringLiteral("CREATE TABLE %1 (account INTEGER NOT NULL, position INTEGER NOT NULL, data BLOB NOT NULL, "
                          "points BLOB, PRIMARY KEY (account, position))")
        .arg(kHistoryTable);
}

bool isText(const Column &column)
{
    return std::string_view(column.type) == "TEXT";
}

// Texts travel as their stored bytes (StoredText), never through SQLite's own conversion.
QString selectedColumn(const Column &column)
{
    return isText(column) ? QStringLiteral("CAST(%1 AS BLOB)").arg(QLatin1String(column.name))
                          : QString::fromLatin1(column.name);
}

QString boundValue(const Column &column)
{
    return isText(column) ? QStringLiteral("CAST(? AS TEXT)") : QStringLiteral("?");
}

// Every column and the trends, then the type SQLite holds in each: the driver reads a zero-length blob as a null
// byte array, and a value of the wrong type must be told apart from a value.
QString selectSql()
{
    QStringList values;
    QStringList types;
    for (const Column &column : kColumns) {
        values << selectedColumn(column);
        types << QStringLiteral("typeof(%1)").arg(QLatin1String(column.name));
    }
    return QStringLiteral("SELECT pk, %1, trendData, %2, typeof(trendData) FROM %3 ORDER BY pk")
        .arg(values.join(QStringLiteral(", ")), types.join(QStringLiteral(", ")), kTable);
}

QString insertSql()
{
    QStringList marks;
    for (const Column &column : kColumns)
        marks << boundValue(column);
    marks << QStringLiteral("?");
    return QStringLiteral("INSERT INTO %1 (%2, trendData) VALUES (%3)")
        .arg(kTable, joinedColumns(QStringLiteral("%1")), marks.join(QStringLiteral(", ")));
}

QString updateSql()
{
    QStringList assignments;
    for (const Column &column : kColumns)
        assignments << QStringLiteral("%1 = %2").arg(QLatin1String(column.name), boundValue(column));
    return QStringLiteral("UPDATE %1 SET %2, trendData = ? WHERE pk = ?")
        .arg(kTable, assignments.join(QStringLiteral(", ")));
}

// Texts are bound as their stored bytes and cast to text by the statement. The driver binds a null QByteArray as SQL
// NULL, so present empty values are bound as non-null ones.
QVariant text(const QString &value)
{
    const QByteArray bytes = StoredText::encode(value);
    return QVariant(bytes.isNull() ? QByteArray("", 0) : bytes);
}

QVariant optionalText(const std::optional<QString> &value)
{
    return value ? text(*value) : QVariant(QMetaType::fromType<QByteArray>());
}

QVariant optionalBytes(const std::optional<QByteArray> &value)
{
    if (!value)
        return QVariant(QMetaType::fromType<QByteArray>());
    return value->isNull() ? QVariant(QByteArray("", 0)) : QVariant(*value);
}

template <typename T> QVariant optionalNumber(const std::optional<T> &value)
{
    return value ? QVariant::fromValue(*value) : QVariant(QMetaType::fromType<T>());
}

void bindValues(QSqlQuery &query, const ProviderAccountValues &values)
{
    query.addBindValue(text(uuidText(values.id)));
    query.addBindValue(text(values.providerRaw));
    query.addBindValue(text(values.label));
    query.addBindValue(text(values.accountKindRaw));
    query.addBindValue(text(values.planName));
    query.addBindValue(optionalBytes(values.detectedMetadataData));
    query.addBindValue(optionalText(values.identityDetail));
    query.addBindValue(optionalText(values.modelScope));
    query.addBindValue(optionalText(values.agentScope));
    query.addBindValue(optionalText(values.agentRosterText));
    query.addBindValue(optionalBytes(values.agentBudgetsData));
    query.addBindValue(optionalNumber(values.agentCount));
    query.addBindValue(optionalNumber(values.renewalDate));
    query.addBindValue(text(values.connectionModeRaw));
    query.addBindValue(values.createdAt);
    query.addBindValue(optionalNumber(values.lastRefreshAt));
    query.addBindValue(text(values.syncStatusRaw));
    query.addBindValue(text(values.syncMessage));
    query.addBindValue(optionalBytes(values.snapshotData));
    query.addBindValue(values.sampleDataEnabled ? 1 : 0);
}

// SQLite's primary result code of a failed statement.
int resultCode(const QSqlError &error)
{
    return error.nativeErrorCode().toInt() & 0xff;
}

bool isDamage(const QSqlError &error)
{
    constexpr int kCorrupt = 11;
    constexpr int kNotADatabase = 26;
    const int code = resultCode(error);
    return code == kCorrupt || code == kNotADatabase;
}

// Reads one row of `selectSql()`; column 0 is the primary key. A value SQLite holds with another type than its column's
// (as another program may write), a NULL where a value is required, or an id that is not a UUID makes the row
// unreadable: each such column is named in `problems`, and the row is not turned into an account.
class RowReader {
public:
    explicit RowReader(const QSqlQuery &query)
        : m_query(query)
    {
    }

    ProviderAccountValues values(QStringList &problems) const
    {
        m_problems = &problems;
        ProviderAccountValues values;
        const std::optional<QString> id = optionalText(0);
        values.id = id ? QUuid::fromString(*id) : QUuid();
        // The all-zero UUID is no account's identity either: it is what every unparsable id would become.
        if (id && values.id.isNull())
            problems << QStringLiteral("id is not a UUID");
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
        values.createdAt = date(14).value_or(0.0);
        values.lastRefreshAt = date(15);
        values.syncStatusRaw = requiredText(16);
        values.syncMessage = requiredText(17);
        values.snapshotData = bytes(18);
        values.sampleDataEnabled = integer(19).value_or(0) != 0;
        m_problems = nullptr;
        return values;
    }

    // Trends of any other type are not ours to read: they are derived again.
    QByteArray trendData() const
    {
        return m_query.value(2 + 2 * int(kColumns.size())).toString() == QLatin1String("blob")
            ? value(int(kColumns.size())).toByteArray()
            : QByteArray();
    }

private:
    QVariant value(int column) const { return m_query.value(1 + column); }
    QString type(int column) const { return m_query.value(2 + int(kColumns.size()) + column).toString(); }

    // True when the column holds a value of `expected` type (or of `alsoAccepted`); notes a problem otherwise.
    bool holds(int column, const char *expected, const char *alsoAccepted, const char *belongs) const
    {
        const Column &definition = kColumns[size_t(column)];
        const QString held = type(column);
        if (held == QLatin1String("null")) {
            if (definition.required)
                *m_problems << QStringLiteral("%1 is NULL").arg(QLatin1String(definition.name));
            return false;
        }
        if (held == QLatin1String(expected) || (alsoAccepted && held == QLatin1String(alsoAccepted)))
            return true;
        *m_problems << QStringLiteral("%1 holds %2, not %3")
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

    std::optional<QString> optionalText(int column) const
    {
        if (!holds(column, "text", nullptr, "text"))
            return std::nullopt;
        const QString text = StoredText::decode(value(column).toByteArray());
        return text.isNull() ? QString(QLatin1String("")) : text;
    }

    QString requiredText(int column) const { return optionalText(column).value_or(QString()); }

    std::optional<QByteArray> bytes(int column) const
    {
        if (!holds(column, "blob", nullptr, "bytes"))
            return std::nullopt;
        const QByteArray data = value(column).toByteArray();
        return data.isNull() ? QByteArray("", 0) : data;
    }

    std::optional<qint64> integer(int column) const
    {
        return holds(column, "integer", nullptr, "an integer") ? std::optional<qint64>(value(column).toLongLong())
                                                               : std::nullopt;
    }

    std::optional<Instant> date(int column) const
    {
        return holds(column, "real", "integer", "a date") ? std::optional<Instant>(value(column).toDouble())
                                                          : std::nullopt;
    }

    const QSqlQuery &m_query;
    mutable QStringList *m_problems = nullptr;
};

// A sentence: `what` (no full stop), then SQLite's own reason in parentheses when it gave one.
QString describe(const QString &what, const QSqlError &error)
{
    const QString detail = (error.databaseText().isEmpty() ? error.text() : error.databaseText()).trimmed();
    return detail.isEmpty() ? what + QLatin1Char('.') : QStringLiteral("%1 (%2).").arg(what, detail);
}

void setError(QString *errorDescription, const QString &description)
{
    if (errorDescription)
        *errorDescription = description;
}

bool exec(QSqlDatabase &db, const QString &sql, QString *errorDescription, const QString &what)
{
    QSqlQuery query(db);
    if (query.exec(sql))
        return true;
    setError(errorDescription, describe(what, query.lastError()));
    return false;
}

// True when the database defines no table, index, view or trigger at all.
bool isEmptyDatabase(QSqlDatabase &db)
{
    QSqlQuery query(db);
    return query.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")) && query.next()
        && query.value(0).toLongLong() == 0;
}

// Reads a numeric pragma; on failure answers nothing and leaves SQLite's reason in `error`.
std::optional<qint64> pragma(QSqlDatabase &db, const QString &name, QSqlError &error)
{
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("PRAGMA %1").arg(name)) || !query.next()) {
        error = query.lastError();
        return std::nullopt;
    }
    return query.value(0).toLongLong();
}

quint32 bigEndian32(const QByteArray &bytes, qsizetype offset)
{
    quint32 value = 0;
    for (qsizetype index = 0; index < 4; ++index)
        value = (value << 8) | static_cast<unsigned char>(bytes[offset + index]);
    return value;
}

qint64 fileSize(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() ? info.size() : 0;
}

// What the file is, judged without letting SQLite near it: SQLite would check-point another program's pending WAL
// or roll back its hot journal on our read-write open and close.
enum class FirstLook { fresh, ours, notOurs, damaged };

// Asks SQLite about a private copy of the file and its WAL, for the one case the header cannot answer: a file whose
// latest state, marks included, may still sit in its WAL.
FirstLook lookAtCopy(const QString &path)
{
    QTemporaryDir directory;
    const QString copy = directory.filePath(QStringLiteral("look.sqlite"));
    if (!directory.isValid() || !QFile::copy(path, copy)
        || !QFile::copy(path + QStringLiteral("-wal"), copy + QStringLiteral("-wal")))
        return FirstLook::notOurs;
    const QString connection = QStringLiteral("tallyvane-look-") + QUuid::createUuid().toString(QUuid::Id128);
    FirstLook look = FirstLook::notOurs;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(copy);
        QSqlError error;
        if (db.open() && pragma(db, QStringLiteral("application_id"), error) == kApplicationId)
            look = FirstLook::ours;
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return look;
}

FirstLook firstLook(const QString &path, const QByteArray &header)
{
    const bool pendingWal = fileSize(path + QStringLiteral("-wal")) > 0;
    if (header.isEmpty())
        return pendingWal ? lookAtCopy(path) : FirstLook::fresh;
    constexpr qsizetype kHeaderSize = 100;
    if (header.size() < kHeaderSize || !header.startsWith(kSqliteHeader))
        return FirstLook::notOurs;
    if (bigEndian32(header, 68) != kApplicationId)
        return pendingWal ? lookAtCopy(path) : FirstLook::notOurs;
    // A store cut short: the header's page count, trusted while its "valid for" counter matches the change counter,
    // says how long the file must at least be. Other damage shows when SQLite meets it.
    quint32 pageSize = (static_cast<unsigned char>(header[16]) << 8) | static_cast<unsigned char>(header[17]);
    if (pageSize == 1)
        pageSize = 65536;
    const quint32 pageCount = bigEndian32(header, 28);
    if (bigEndian32(header, 24) == bigEndian32(header, 92) && fileSize(path) < qint64(pageCount) * pageSize)
        return FirstLook::damaged;
    return FirstLook::ours;
}

} // namespace

QString AccountStore::defaultPath()
{
    const QString fromEnvironment = qEnvironmentVariable(kPathVariable);
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/default.store");
}

std::unique_ptr<AccountStore> AccountStore::create(QString *errorDescription)
{
    return open(defaultPath(), errorDescription);
}

void AccountStore::setOpenProbe(OpenProbe probe)
{
    openProbe() = std::move(probe);
}

AccountStore::AccountStore(QString path, QString connectionName)
    : m_path(std::move(path))
    , m_connectionName(std::move(connectionName))
{
}

std::unique_ptr<AccountStore> AccountStore::open(const QString &path, QString *errorDescription)
{
    const QFileInfo info(path);
    if (info.exists() && !info.isFile()) {
        setError(errorDescription, QStringLiteral("%1 is not a file.").arg(path));
        return nullptr;
    }
    QByteArray header;
    if (info.exists()) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            setError(errorDescription, QStringLiteral("%1 could not be read (%2).").arg(path, file.errorString()));
            return nullptr;
        }
        header = file.read(100);
    } else if (!QDir().mkpath(info.absolutePath())) {
        setError(errorDescription, QStringLiteral("The folder %1 could not be created.").arg(info.absolutePath()));
        return nullptr;
    }
    const FirstLook look = firstLook(path, header);
    if (look == FirstLook::notOurs) {
        setError(errorDescription, QStringLiteral("%1 is not a Tallyvane store.").arg(path));
        return nullptr;
    }
    if (look == FirstLook::damaged) {
        setError(errorDescription, QStringLiteral("%1 is damaged.").arg(path));
        return nullptr;
    }

    // Only now, with the file known to be ours or empty, may SQLite open it for writing.
    const QString connectionName = QStringLiteral("tallyvane-store-") + QUuid::createUuid().toString(QUuid::Id128);
    std::unique_ptr<AccountStore> store(new AccountStore(path, connectionName));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
        db.setDatabaseName(path);
        if (!db.open()) {
            setError(errorDescription, describe(QStringLiteral("%1 could not be opened").arg(path), db.lastError()));
            return nullptr;
        }
    }
    if (!(look == FirstLook::fresh ? store->initialize(errorDescription) : store->verify(errorDescription)))
        return nullptr;
    if (!store->load(errorDescription))
        return nullptr;
    return store;
}

bool AccountStore::initialize(QString *errorDescription)
{
    QSqlDatabase db = database();
    const QString what = QStringLiteral("%1 could not be set up as a store").arg(m_path);
    // The marks and the tables are written in one transaction of the rollback journal, so any state a stopped
    // set-up leaves is either an empty file or a store with its marks.
    if (!exec(db, QStringLiteral("PRAGMA journal_mode = DELETE"), errorDescription, what))
        return false;
    if (!db.transaction()) {
        setError(errorDescription, describe(what, db.lastError()));
        return false;
    }
    const bool created
        = exec(db, QStringLiteral("PRAGMA application_id = %1").arg(kApplicationId), errorDescription, what)
        && exec(db, createTableSql(kTable), errorDescription, what)
        && exec(db, createHistoryTableSql(), errorDescription, what)
        && exec(db, QStringLiteral("PRAGMA user_version = %1").arg(kSchemaVersion), errorDescription, what);
    if (!created) {
        db.rollback();
        return false;
    }
    probe(QStringLiteral("set-up"), 0);
    if (!db.commit()) {
        setError(errorDescription, describe(what, db.lastError()));
        return false;
    }
    return exec(db, QStringLiteral("PRAGMA journal_mode = WAL"), errorDescription, what);
}

bool AccountStore::verify(QString *errorDescription)
{
    QSqlDatabase db = database();
    QSqlError error;
    const std::optional<qint64> applicationId = pragma(db, QStringLiteral("application_id"), error);
    const std::optional<qint64> version
        = applicationId ? pragma(db, QStringLiteral("user_version"), error) : std::nullopt;
    if (!applicationId || !version) {
        setError(errorDescription,
            isDamage(error) ? QStringLiteral("%1 is damaged.").arg(m_path)
                            : describe(QStringLiteral("%1 could not be read").arg(m_path), error));
        return false;
    }
    if (*applicationId == 0 && *version == 0 && isEmptyDatabase(db)) {
        // Our marks were in the file, but SQLite has rolled back the set-up that wrote them: set it up again.
        return initialize(errorDescription);
    }
    if (*applicationId != kApplicationId) {
        setError(errorDescription, QStringLiteral("%1 is not a Tallyvane store.").arg(m_path));
        return false;
    }
    // Texts are read and written as their UTF-8 bytes, which a store of another encoding would misread and then
    // write back garbled.
    QSqlQuery encoding(db);
    if (!encoding.exec(QStringLiteral("PRAGMA encoding")) || !encoding.next()) {
        setError(errorDescription, describe(QStringLiteral("%1 could not be read").arg(m_path), encoding.lastError()));
        return false;
    }
    if (const QString name = encoding.value(0).toString(); name != QLatin1String("UTF-8")) {
        setError(errorDescription,
            QStringLiteral("%1 keeps its texts in %2, which this version of Tallyvane does not read.")
                .arg(m_path, name));
        return false;
    }
    encoding.finish();
    if (*version == kOneBlobHistoryVersion) {
        if (!migrate(errorDescription))
            return false;
    } else if (*version != kSchemaVersion) {
        setError(errorDescription,
            QStringLiteral("%1 was written by another version of Tallyvane (schema %2).")
                .arg(m_path, QString::number(*version)));
        return false;
    }
    return exec(db, QStringLiteral("PRAGMA journal_mode = WAL"), errorDescription,
        QStringLiteral("%1 could not be opened").arg(m_path));
}

bool AccountStore::migrate(QString *errorDescription)
{
    QSqlDatabase db = database();
    const QString what = QStringLiteral("%1 could not be moved to the new layout").arg(m_path);
    const QString next = kTable + QStringLiteral("Next");
    if (!db.transaction()) {
        setError(errorDescription, describe(what, db.lastError()));
        return false;
    }
    const auto fail = [&](const QSqlError &error) {
        setError(errorDescription, describe(what, error));
        db.rollback();
        return false;
    };

    // The rows move as they are, odd values included; only the history blob leaves them.
    const QString columns = joinedColumns(QStringLiteral("%1"));
    QSqlQuery query(db);
    if (!query.exec(createTableSql(next)) || !query.exec(createHistoryTableSql())
        || !query.exec(QStringLiteral("INSERT INTO %1 (pk, %2) SELECT pk, %2 FROM %3").arg(next, columns, kTable)))
        return fail(query.lastError());

    QSqlQuery histories(db);
    histories.setForwardOnly(true);
    QSqlQuery insert(db);
    QSqlQuery setTrends(db);
    if (!histories.exec(QStringLiteral("SELECT pk, CAST(snapshotHistoryData AS BLOB) FROM %1 "
                                       "WHERE snapshotHistoryData IS NOT NULL ORDER BY pk")
                            .arg(kTable))
        || !insert.prepare(
            QStringLiteral("INSERT INTO %1 (account, position, data, points) VALUES (?, ?, ?, ?)").arg(kHistoryTable))
        || !setTrends.prepare(QStringLiteral("UPDATE %1 SET trendData = ? WHERE pk = ?").arg(next)))
        return fail(histories.lastError().isValid()
                ? histories.lastError()
                : (insert.lastError().isValid() ? insert.lastError() : setTrends.lastError()));
    int done = 0;
    while (histories.next()) {
        const qint64 pk = histories.value(0).toLongLong();
        const QByteArray json = histories.value(1).toByteArray();
        // Every entry is kept as written, read or not; a blob that is not a list at all is kept as one entry.
        const std::vector<QByteArray> entries = StoredList::split(json).value_or(std::vector<QByteArray> { json });
        if (entries.empty())
            continue;
        DailyTrends trends;
        qint64 position = 0;
        for (const QByteArray &entry : entries) {
            const std::optional<UsageSnapshot> snapshot = JsonCodec::decode<UsageSnapshot>(entry);
            const DailyTrends::Contribution points
                = snapshot ? DailyTrends::contribution(*snapshot) : DailyTrends::Contribution {};
            trends.add(points);
            insert.addBindValue(pk);
            insert.addBindValue(position++);
            insert.addBindValue(entry.isNull() ? QByteArray("", 0) : entry);
            insert.addBindValue(DailyTrends::encode(points));
            if (!insert.exec())
                return fail(insert.lastError());
        }
        setTrends.addBindValue(trends.encode());
        setTrends.addBindValue(pk);
        if (!setTrends.exec())
            return fail(setTrends.lastError());
        probe(QStringLiteral("migration"), ++done);
    }
    if (histories.lastError().isValid())
        return fail(histories.lastError());
    histories.finish();

    if (!query.exec(QStringLiteral("DROP TABLE %1").arg(kTable))
        || !query.exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(next, kTable))
        || !query.exec(QStringLiteral("PRAGMA user_version = %1").arg(kSchemaVersion)))
        return fail(query.lastError());
    if (!db.commit())
        return fail(db.lastError());
    return true;
}

bool AccountStore::load(QString *errorDescription)
{
    QSqlDatabase db = database();
    QSqlQuery query(db);
    query.setForwardOnly(true);
    const auto failed = [&] {
        setError(errorDescription,
            isDamage(query.lastError())
                ? QStringLiteral("%1 is damaged.").arg(m_path)
                : describe(QStringLiteral("%1 could not be read").arg(m_path), query.lastError()));
        return false;
    };
    if (!query.exec(selectSql()))
        return failed();
    QStringList unreadable;
    QHash<QUuid, QString> rowOfId;
    while (query.next()) {
        const RowReader row(query);
        QStringList problems;
        ProviderAccountValues values = row.values(problems);
        if (problems.isEmpty()) {
            // Two accounts of one id could not be told apart by anything that finds an account by its id.
            const auto earlier = rowOfId.constFind(values.id);
            if (earlier != rowOfId.constEnd())
                problems << QStringLiteral("id is also row %1's").arg(*earlier);
            else
                rowOfId.insert(values.id, query.value(0).toString());
        }
        if (!problems.isEmpty()) {
            // Never turned into an account: a save would rewrite it, and bad ids would all become the same one.
            unreadable << QStringLiteral("Row %1 could not be read and was left as it is (%2).")
                              .arg(query.value(0).toString(), problems.join(QStringLiteral("; ")));
            continue;
        }
        auto account = std::make_shared<ProviderAccount>(std::move(values));
        account->m_trendData = row.trendData();
        account->m_historyIndexed = false;
        m_rowIds[account.get()] = query.value(0).toLongLong();
        adopt(account);
    }
    if (query.lastError().isValid())
        return failed();
    m_errorText = unreadable.join(QLatin1Char(' '));
    sortAccounts();
    return true;
}

std::vector<ProviderAccount::HistoryEntry> AccountStore::readHistory(
    const ProviderAccount &account, bool withData) const
{
    std::vector<ProviderAccount::HistoryEntry> entries;
    const auto row = m_rowIds.find(&account);
    if (row == m_rowIds.end())
        return entries;
    QSqlQuery query(database());
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT position, points%1 FROM %2 WHERE account = ? ORDER BY position")
                      .arg(withData ? QStringLiteral(", data") : QString(), kHistoryTable));
    query.addBindValue(row->second);
    if (!query.exec())
        return entries;
    while (query.next()) {
        ProviderAccount::HistoryEntry entry;
        entry.position = query.value(0).toLongLong();
        entry.points = query.value(1).toByteArray();
        if (withData)
            entry.data = query.value(2).toByteArray();
        entry.stored = true;
        entries.push_back(std::move(entry));
    }
    return entries;
}

AccountStore::~AccountStore()
{
    for (const auto &account : m_accounts)
        account->m_store = nullptr;
    database().close();
    QSqlDatabase::removeDatabase(m_connectionName);
}

QSqlDatabase AccountStore::database() const
{
    return QSqlDatabase::database(m_connectionName, false);
}

std::shared_ptr<ProviderAccount> AccountStore::account(const QUuid &id) const
{
    const auto found = std::find_if(
        m_accounts.begin(), m_accounts.end(), [&id](const auto &account) { return account->id() == id; });
    return found == m_accounts.end() ? nullptr : *found;
}

void AccountStore::adopt(const std::shared_ptr<ProviderAccount> &account)
{
    account->m_store = this;
    m_sequence[account.get()] = m_nextSequence++;
    m_accounts.push_back(account);
}

void AccountStore::insert(const std::shared_ptr<ProviderAccount> &account)
{
    if (!account || account->m_store)
        return;
    // An account deleted and inserted again before a save keeps its row.
    const auto deleted = std::find_if(m_deletedAccounts.begin(), m_deletedAccounts.end(),
        [&account](const auto &entry) { return entry.second == account; });
    if (deleted != m_deletedAccounts.end()) {
        m_rowIds[account.get()] = deleted->first;
        m_deletedAccounts.erase(deleted);
    } else {
        // A new row: none of its history is on disk here, whatever another store had.
        for (ProviderAccount::HistoryEntry &entry : account->historyEntries())
            entry.stored = false;
        account->m_historyReplaced = true;
        account->m_historyChanged = true;
    }
    adopt(account);
    m_dirty.insert(account.get());
    sortAccounts();
    emit accountsChanged();
}

void AccountStore::remove(const std::shared_ptr<ProviderAccount> &reference)
{
    // The argument may be a reference into the live list, which the erase below would change under it.
    const std::shared_ptr<ProviderAccount> account = reference;
    const auto found = std::find(m_accounts.begin(), m_accounts.end(), account);
    if (found == m_accounts.end())
        return;
    // Once out of the store the account can no longer read its history from here.
    account->historyEntries();
    m_accounts.erase(found);
    account->m_store = nullptr;
    m_dirty.erase(account.get());
    m_sequence.erase(account.get());
    if (const auto row = m_rowIds.find(account.get()); row != m_rowIds.end()) {
        m_deletedAccounts[row->second] = account;
        m_rowIds.erase(row);
    }
    emit accountsChanged();
}

void AccountStore::sortAccounts()
{
    std::sort(m_accounts.begin(), m_accounts.end(), [this](const auto &left, const auto &right) {
        const auto order = std::strong_order(left->createdAt(), right->createdAt());
        if (order != 0)
            return order < 0;
        return m_sequence.at(left.get()) < m_sequence.at(right.get());
    });
}

void AccountStore::accountDidChange(ProviderAccount &account, ProviderAccount::Attribute attribute)
{
    m_dirty.insert(&account);
    emit accountChanged(account.id());
    if (attribute == ProviderAccount::Attribute::createdAt) {
        sortAccounts();
        emit accountsChanged();
    }
}

bool AccountStore::hasChanges() const
{
    return !m_dirty.empty() || !m_deletedAccounts.empty();
}

void AccountStore::setSaveInterruption(SaveInterruption interruption)
{
    m_saveInterruption = std::move(interruption);
}

bool AccountStore::save(QString *errorDescription)
{
    if (!hasChanges())
        return true;

    QSqlDatabase db = database();
    const QString what = QStringLiteral("The accounts could not be saved");
    if (!db.transaction()) {
        setError(errorDescription, describe(what, db.lastError()));
        return false;
    }

    // Row ids are only taken over once the transaction has committed.
    std::unordered_map<const ProviderAccount *, qint64> insertedRows;
    int rowsWritten = 0;
    QString failure;
    const auto wrote = [&](QSqlQuery &query) {
        if (!query.exec()) {
            failure = describe(what, query.lastError());
            return false;
        }
        ++rowsWritten;
        if (m_saveInterruption && !m_saveInterruption(rowsWritten)) {
            failure = QStringLiteral("The save was interrupted.");
            return false;
        }
        return true;
    };

    bool ok = true;
    std::vector<ProviderAccount *> historiesWritten;
    {
        QSqlQuery remove(db);
        QSqlQuery removeHistory(db);
        QSqlQuery trimHistory(db);
        QSqlQuery insertHistory(db);
        QSqlQuery insert(db);
        QSqlQuery update(db);
        ok = remove.prepare(QStringLiteral("DELETE FROM %1 WHERE pk = ?").arg(kTable))
            && removeHistory.prepare(QStringLiteral("DELETE FROM %1 WHERE account = ?").arg(kHistoryTable))
            && trimHistory.prepare(
                QStringLiteral("DELETE FROM %1 WHERE account = ? AND position < ?").arg(kHistoryTable))
            && insertHistory.prepare(
                QStringLiteral("INSERT INTO %1 (account, position, data, points) VALUES (?, ?, ?, ?)")
                    .arg(kHistoryTable))
            && insert.prepare(insertSql()) && update.prepare(updateSql());
        if (!ok) {
            for (const QSqlQuery *query : { &remove, &removeHistory, &trimHistory, &insertHistory, &insert, &update }) {
                if (query->lastError().isValid()) {
                    failure = describe(what, query->lastError());
                    break;
                }
            }
        }
        for (auto entry = m_deletedAccounts.begin(); ok && entry != m_deletedAccounts.end(); ++entry) {
            removeHistory.addBindValue(entry->first);
            remove.addBindValue(entry->first);
            ok = wrote(removeHistory) && wrote(remove);
        }

        for (auto account = m_accounts.begin(); ok && account != m_accounts.end(); ++account) {
            ProviderAccount *raw = account->get();
            if (!m_dirty.contains(raw))
                continue;
            const auto row = m_rowIds.find(raw);
            QSqlQuery &query = row == m_rowIds.end() ? insert : update;
            bindValues(query, raw->storedValues());
            query.addBindValue(
                optionalBytes(raw->m_trendData.isEmpty() ? std::nullopt : std::optional<QByteArray>(raw->m_trendData)));
            if (row != m_rowIds.end())
                query.addBindValue(row->second);
            ok = wrote(query);
            if (!ok || !raw->m_historyChanged)
                continue;
            const qint64 pk = row == m_rowIds.end() ? query.lastInsertId().toLongLong() : row->second;
            if (row == m_rowIds.end())
                insertedRows[raw] = pk;

            // The history's rows: trimmed ones go, new ones join; the others are not touched.
            const std::vector<ProviderAccount::HistoryEntry> &entries = raw->m_history;
            if (raw->m_historyReplaced || entries.empty()) {
                removeHistory.addBindValue(pk);
                ok = wrote(removeHistory);
            } else {
                trimHistory.addBindValue(pk);
                trimHistory.addBindValue(entries.front().position);
                ok = wrote(trimHistory);
            }
            for (auto entry = entries.begin(); ok && entry != entries.end(); ++entry) {
                if (entry->stored)
                    continue;
                insertHistory.addBindValue(pk);
                insertHistory.addBindValue(entry->position);
                insertHistory.addBindValue(entry->data->isNull() ? QByteArray("", 0) : *entry->data);
                insertHistory.addBindValue(entry->points);
                ok = wrote(insertHistory);
            }
            historiesWritten.push_back(raw);
        }
    }

    if (ok && !db.commit()) {
        ok = false;
        failure = describe(what, db.lastError());
    }
    if (!ok) {
        db.rollback();
        setError(errorDescription, failure);
        return false;
    }

    m_rowIds.insert(insertedRows.begin(), insertedRows.end());
    for (ProviderAccount *account : historiesWritten) {
        // All of it is on disk now: read again when next needed rather than held for every refreshed account.
        account->m_history.clear();
        account->m_history.shrink_to_fit();
        account->m_historyIndexed = false;
        account->m_historyReplaced = false;
        account->m_historyChanged = false;
    }
    m_dirty.clear();
    m_deletedAccounts.clear();
    return true;
}

} // namespace tallyvane
