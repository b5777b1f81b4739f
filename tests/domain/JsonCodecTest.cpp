/*
 * Tests JsonCodec, which writes usage windows, snapshots, points, model summaries and agent
 * budgets, and vectors of them, as JSON and reads them back. A decode either gives the whole value
 * or fails with an error text naming the path to the bad key, such as windows[0].unit. An encode
 * fails as a whole when any number is not finite. Round trips must keep every double bit for bit,
 * keep escaped text and lone UTF-16 surrogates exactly, and write keys only for present optional
 * values. decodeSnapshotWithoutSeries is checked against the full decode with its three series
 * cleared.
 */
#include <gtest/gtest.h>

#include "domain/JsonCodec.h"

#include "UsageTestData.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

using namespace tallyvane;
using tallyvane::test::quotaWindow;

namespace {

// Encodes and then decodes, and records a test failure at either step. On failure it returns a
// default-built T, so the caller's comparison fails instead of reading an empty optional. The
// written JSON goes into the message to show what was produced.
template <typename T> T roundTrip(const T &value)
{
    const std::optional<QByteArray> json = JsonCodec::encode(value);
    EXPECT_TRUE(json.has_value());
    if (!json)
        return {};
    QString error;
    const std::optional<T> decoded = JsonCodec::decode<T>(*json, &error);
    EXPECT_TRUE(decoded.has_value()) << error.toStdString() << "\n" << json->toStdString();
    return decoded.value_or(T {});
}

// Compares the raw bytes of two doubles, which is stricter than ==. == treats 0.0 and -0.0 as
// equal, while the bytes tell them apart.
bool sameBits(double left, double right)
{
    return std::memcmp(&left, &right, sizeof left) == 0;
}

// Text that is not a JSON object gives an empty QJsonObject, so key checks on it fail rather than
// stop the test.
QJsonObject objectOf(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}

// Sets every optional field, which makes eleven keys when encoded. resetAt carries nine decimal
// places, so a writer that rounds would show up.
UsageWindow fullWindow()
{
    UsageWindow window;
    window.id = QStringLiteral("tokens-rate-window");
    window.title = QStringLiteral("Tokens / minute");
    window.unit = UsageUnit::tokens;
    window.horizon = UsageHorizon::shortTerm;
    window.modelName = QStringLiteral("gpt-4o");
    window.agentLabel = QStringLiteral("codex");
    window.used = 68240.5;
    window.limit = 150000;
    window.reportedRemaining = 81759.5;
    window.resetAt = 1.0e9 + 0.123456789;
    window.note = QStringLiteral("Rate-limit header when available");
    return window;
}

// Every list is non-empty, and the model summary holds a full window, so each nested kind is
// written and read. The history point has a modelName and the billing point has agentLabel "a";
// later tests edit these texts.
UsageSnapshot fullSnapshot()
{
    UsageSnapshot snapshot;
    snapshot.source = UsageSource::officialAPI;
    snapshot.capturedAt = 760000000.987654321;
    snapshot.windows = { fullWindow(), quotaWindow("api-spend", UsageHorizon::billing, 84.32, std::nullopt) };
    snapshot.history = { UsagePoint { 759913600.5, 42, UsageUnit::requests, QStringLiteral("gpt-4o"), std::nullopt } };
    snapshot.billingHistory = { UsagePoint { 759913600, 1.25, UsageUnit::dollars, std::nullopt, QStringLiteral("a") } };
    snapshot.warnings = { QStringLiteral("OpenAI cost data was not available for this range; usage limits remain "
                                         "current.") };
    snapshot.modelSummaries = { UsageModelSummary { QStringLiteral("gpt-4o"), { fullWindow() } } };
    return snapshot;
}

} // namespace

TEST(JsonCodec, StoredWindowsDecodeOrFailAsAWhole)
{
    struct Case {
        const char *name;
        const char *json;
        bool decodes;
        const char *errorMentions; // for failures: where the error points
    };
    // Null counts as absent for optional keys, unknown keys are skipped, and integers and
    // exponents read as numbers. Units and horizons must match their stored spelling exactly, and
    // values of the wrong JSON type fail instead of being converted.
    const Case cases[] = {
        { "only required keys", R"({"id":"messages-five-hours","title":"Messages / 5 hours","unit":"messages"})", true,
            "" },
        { "null horizon", R"({"id":"w","title":"Tokens / minute","unit":"tokens","horizon":null})", true, "" },
        { "nulls are absent", R"({"id":"w","title":"t","unit":"tokens","used":null,"note":null,"resetAt":null})", true,
            "" },
        { "unknown keys", R"({"id":"w","title":"t","unit":"items","future":{"a":[1,null]},"x":null})", true, "" },
        { "integer numbers", R"({"id":"w","title":"t","unit":"items","used":42,"limit":100,"resetAt":760000000})", true,
            "" },
        { "exponent numbers", R"({"id":"w","title":"t","unit":"items","used":4.2e1,"limit":1E2})", true, "" },
        { "missing id", R"({"title":"t","unit":"items"})", false, "id" },
        { "null title", R"({"id":"w","title":null,"unit":"items"})", false, "title" },
        { "missing unit", R"({"id":"w","title":"t"})", false, "unit" },
        { "numeric id", R"({"id":7,"title":"t","unit":"items"})", false, "id" },
        { "unit written as its title", R"({"id":"w","title":"t","unit":"USD"})", false, "unit" },
        { "unit in other letter case", R"({"id":"w","title":"t","unit":"Dollars"})", false, "unit" },
        { "unit padded", R"({"id":"w","title":"t","unit":"dollars "})", false, "unit" },
        { "unknown horizon", R"({"id":"w","title":"t","unit":"items","horizon":"monthly"})", false, "horizon" },
        { "horizon as title", R"({"id":"w","title":"t","unit":"items","horizon":"Short term"})", false, "horizon" },
        { "number as text", R"({"id":"w","title":"t","unit":"items","used":"5"})", false, "used" },
        { "boolean number", R"({"id":"w","title":"t","unit":"items","limit":true})", false, "limit" },
        { "date as text", R"({"id":"w","title":"t","unit":"items","resetAt":"2024-01-01"})", false, "resetAt" },
        { "numeric model name", R"({"id":"w","title":"t","unit":"items","modelName":4})", false, "modelName" },
        { "array instead of object", R"([{"id":"w","title":"t","unit":"items"}])", false, "" },
        { "not JSON", R"({"id":"w",)", false, "" },
        { "empty input", "", false, "" },
    };
    for (const Case &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        QString error;
        const std::optional<UsageWindow> window = JsonCodec::decode<UsageWindow>(testCase.json, &error);
        EXPECT_EQ(window.has_value(), testCase.decodes) << error.toStdString();
        if (window) {
            EXPECT_TRUE(error.isEmpty());
            EXPECT_EQ(roundTrip(*window), *window);
        } else {
            EXPECT_FALSE(error.isEmpty());
            // An empty errorMentions is contained in any text, so cases with no path only check
            // that some error was set.
            EXPECT_TRUE(error.contains(QLatin1String(testCase.errorMentions))) << error.toStdString();
        }
    }
}

TEST(JsonCodec, WindowFieldsReadAsStored)
{
    const std::optional<UsageWindow> minimal = JsonCodec::decode<UsageWindow>(
        R"({"id":"messages-five-hours","title":"Messages / 5 hours","unit":"messages","unknown":1})");
    ASSERT_TRUE(minimal.has_value());
    // A missing horizon is inferred: shortTerm here for messages-five-hours and billing below for
    // credits-period. Every other missing optional stays nullopt.
    EXPECT_EQ(minimal->horizon, UsageHorizon::shortTerm);
    EXPECT_EQ(minimal->modelName, std::nullopt);
    EXPECT_EQ(minimal->agentLabel, std::nullopt);
    EXPECT_EQ(minimal->used, std::nullopt);
    EXPECT_EQ(minimal->limit, std::nullopt);
    EXPECT_EQ(minimal->reportedRemaining, std::nullopt);
    EXPECT_EQ(minimal->resetAt, std::nullopt);
    EXPECT_EQ(minimal->note, std::nullopt);

    const std::optional<UsageWindow> nullHorizon = JsonCodec::decode<UsageWindow>(
        R"({"id":"credits-period","title":"Credits","unit":"credits","horizon":null})");
    ASSERT_TRUE(nullHorizon.has_value());
    // A null horizon is inferred the same way as a missing one.
    EXPECT_EQ(nullHorizon->horizon, UsageHorizon::billing);

    // Inference only replaces a missing horizon, never a stored "unspecified".
    UsageWindow unspecified = quotaWindow("requests-minute", UsageHorizon::unspecified, 0, std::nullopt);
    const std::optional<QByteArray> json = JsonCodec::encode(unspecified);
    ASSERT_TRUE(json.has_value());
    // unspecified is written out as its own value, so reading it back does not inference it.
    EXPECT_EQ(objectOf(*json).value(QLatin1String("horizon")).toString(), QStringLiteral("unspecified"));
    const UsageWindow readBack = roundTrip(unspecified);
    EXPECT_EQ(readBack.horizon, UsageHorizon::unspecified);
    // A used amount of zero is a reported zero, not an absent amount.
    EXPECT_TRUE(objectOf(*json).contains(QLatin1String("used")));
    EXPECT_EQ(readBack.used, 0.0);
}

TEST(JsonCodec, WritesKeysOnlyForPresentValues)
{
    UsageWindow window;
    window.id = QStringLiteral("w");
    window.title = QStringLiteral("t");
    const std::optional<QByteArray> json = JsonCodec::encode(window);
    ASSERT_TRUE(json.has_value());
    // Even with only id and title set, unit and horizon are always written, and absent optionals
    // write neither a key nor null.
    EXPECT_FALSE(json->contains("null"));
    QStringList keys = objectOf(*json).keys();
    keys.sort();
    EXPECT_EQ(keys, (QStringList { "horizon", "id", "title", "unit" }));

    const QJsonObject full = objectOf(*JsonCodec::encode(fullWindow()));
    // Eleven keys, one for each field set in fullWindow.
    EXPECT_EQ(full.size(), 11);
    EXPECT_EQ(full.value(QLatin1String("unit")).toString(), QStringLiteral("tokens"));

    // shortUsed is 3 and weeklyLimit is 10. The two nullopt members write no key, so only five
    // keys appear.
    const QJsonObject budget = objectOf(*JsonCodec::encode(AgentBudget {
        QStringLiteral("B-1"), QStringLiteral("Codex"), UsageUnit::dollars, 3, std::nullopt, std::nullopt, 10 }));
    QStringList budgetKeys = budget.keys();
    budgetKeys.sort();
    EXPECT_EQ(budgetKeys, (QStringList { "id", "name", "shortUsed", "unit", "weeklyLimit" }));
    EXPECT_EQ(budget.value(QLatin1String("unit")).toString(), QStringLiteral("dollars"));
}

TEST(JsonCodec, NumbersReadBackBitForBit)
{
    // These values catch number writing that loses bits: decimals that need 17 significant digits,
    // the smallest subnormal and normal doubles, the largest magnitudes, integers past 2^53 where
    // neighbouring doubles lie 2 or more apart, and the double just above 1.
    const double values[] = {
        1.0e9 + 0.123456789,
        760000000.987654321,
        0.1,
        1.0 / 3.0,
        -2.5e-8,
        std::numeric_limits<double>::denorm_min(),
        std::numeric_limits<double>::min(),
        std::numeric_limits<double>::max(),
        -std::numeric_limits<double>::max(),
        9007199254740994.0, // 2^53 + 2
        123456789012345680.0,
        1.0e21,
        0.0,
        std::nextafter(1.0, 2.0),
    };
    for (const double value : values) {
        SCOPED_TRACE(testing::Message() << value);
        // The value fills used, limit and resetAt, and then capturedAt and a history date of a
        // snapshot. used and resetAt are compared by bits, while limit only has to be present.
        const UsageWindow window = quotaWindow("w", UsageHorizon::shortTerm, value, value, value);
        const UsageWindow readBack = roundTrip(window);
        ASSERT_TRUE(readBack.used && readBack.limit && readBack.resetAt);
        EXPECT_TRUE(sameBits(*readBack.used, value));
        EXPECT_TRUE(sameBits(*readBack.resetAt, value));

        UsageSnapshot snapshot = fullSnapshot();
        snapshot.capturedAt = value;
        snapshot.history[0].date = value;
        const UsageSnapshot snapshotBack = roundTrip(snapshot);
        EXPECT_TRUE(sameBits(snapshotBack.capturedAt, value));
        ASSERT_EQ(snapshotBack.history.size(), 1u);
        EXPECT_TRUE(sameBits(snapshotBack.history[0].date, value));
    }
    // Qt's reader keeps no sign on zero; negative zero still compares equal.
    EXPECT_EQ(roundTrip(quotaWindow("w", UsageHorizon::shortTerm, -0.0, 1)).used, 0.0);
}

// A NaN or infinity anywhere fails the whole encode: a window field, a list element, a nested
// billing point, capturedAt, or a window inside a model summary. JSON has no token for these
// values.
TEST(JsonCodec, NonFiniteNumbersFailTheWholeEncode)
{
    const double nonFinite[] = { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity() };
    for (const double bad : nonFinite) {
        SCOPED_TRACE(testing::Message() << bad);
        UsageWindow window = fullWindow();
        window.reportedRemaining = bad;
        EXPECT_EQ(JsonCodec::encode(window), std::nullopt);
        EXPECT_EQ(JsonCodec::encode(std::vector<UsageWindow> { fullWindow(), window }), std::nullopt);

        UsageSnapshot snapshot = fullSnapshot();
        snapshot.billingHistory[0].value = bad;
        EXPECT_EQ(JsonCodec::encode(snapshot), std::nullopt);
        snapshot = fullSnapshot();
        snapshot.capturedAt = bad;
        EXPECT_EQ(JsonCodec::encode(std::vector<UsageSnapshot> { snapshot }), std::nullopt);
        snapshot = fullSnapshot();
        snapshot.modelSummaries[0].windows[0].limit = bad;
        EXPECT_EQ(JsonCodec::encode(snapshot), std::nullopt);

        AgentBudget budget;
        budget.name = QStringLiteral("Codex");
        budget.weeklyLimit = bad;
        EXPECT_EQ(JsonCodec::encode(std::vector<AgentBudget> { budget }), std::nullopt);
    }
    // A number too large for a double does not read as infinity.
    EXPECT_EQ(JsonCodec::decode<UsageWindow>(R"({"id":"w","title":"t","unit":"items","used":1e400})"), std::nullopt);
}

TEST(JsonCodec, StoredSnapshotsDecodeOrFailAsAWhole)
{
    const QJsonObject valid = objectOf(*JsonCodec::encode(fullSnapshot()));
    // Each case makes one change to the encoded full snapshot. billingHistory and modelSummaries
    // may be missing or null, but warnings, history, windows and source are required. Nested
    // failures name their path with indexes.
    struct Case {
        const char *name;
        std::function<void(QJsonObject &)> change;
        bool decodes;
        const char *errorMentions;
    };
    const auto setKey = [](const char *key, QJsonValue value) {
        return [key, value](QJsonObject &object) { object.insert(QLatin1String(key), value); };
    };
    const auto removeKey
        = [](const char *key) { return [key](QJsonObject &object) { object.remove(QLatin1String(key)); }; };
    // QJsonObject::value and QJsonArray::at return copies, so the first window is edited in a copy
    // and both the window and the array are written back.
    const auto changeFirstWindow = [](const char *key, QJsonValue value) {
        return [key, value](QJsonObject &object) {
            QJsonArray windows = object.value(QLatin1String("windows")).toArray();
            QJsonObject window = windows.at(0).toObject();
            window.insert(QLatin1String(key), value);
            windows.replace(0, window);
            object.insert(QLatin1String("windows"), windows);
        };
    };
    const Case cases[] = {
        { "unchanged", [](QJsonObject &) {}, true, "" },
        { "without billing history", removeKey("billingHistory"), true, "" },
        { "null model summaries", setKey("modelSummaries", QJsonValue::Null), true, "" },
        { "unknown key", setKey("schema", 3), true, "" },
        { "without warnings", removeKey("warnings"), false, "warnings" },
        { "without history", removeKey("history"), false, "history" },
        { "null windows", setKey("windows", QJsonValue::Null), false, "windows" },
        { "without source", removeKey("source"), false, "source" },
        { "source in other letter case", setKey("source", "officialApi"), false, "source" },
        { "captured at as text", setKey("capturedAt", "760000000"), false, "capturedAt" },
        { "warning that is a number", setKey("warnings", QJsonArray { "ok", 3 }), false, "warnings[1]" },
        { "windows as an object", setKey("windows", QJsonObject {}), false, "windows" },
        { "window with an unknown unit", changeFirstWindow("unit", "USD"), false, "windows[0].unit" },
        { "window with an unknown horizon", changeFirstWindow("horizon", "monthly"), false, "windows[0].horizon" },
        { "window with a null id", changeFirstWindow("id", QJsonValue::Null), false, "windows[0].id" },
        { "history point without value",
            setKey("history", QJsonArray { QJsonObject { { "date", 1 }, { "unit", "items" } } }), false,
            "history[0].value" },
        { "summary without windows", setKey("modelSummaries", QJsonArray { QJsonObject { { "modelName", "m" } } }),
            false, "modelSummaries[0].windows" },
    };
    for (const Case &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // Each case edits a fresh copy of the valid object.
        QJsonObject object = valid;
        testCase.change(object);
        QString error;
        const std::optional<UsageSnapshot> snapshot
            = JsonCodec::decode<UsageSnapshot>(QJsonDocument(object).toJson(), &error);
        EXPECT_EQ(snapshot.has_value(), testCase.decodes) << error.toStdString();
        if (snapshot)
            EXPECT_EQ(roundTrip(*snapshot), *snapshot);
        else
            EXPECT_TRUE(error.contains(QLatin1String(testCase.errorMentions))) << error.toStdString();
    }
}

// Reading a snapshot without its series answers exactly as the whole reading does for everything else, whichever
// way the text is laid out; the series' own JSON syntax still counts.
TEST(JsonCodec, SnapshotWithoutSeriesAgreesWithTheWholeReading)
{
    // Both readings must succeed or fail together and agree on every field outside history,
    // billingHistory and modelSummaries. The series-free reading's error must be empty exactly
    // when it succeeds. The cases vary the layout, non-ASCII and escaped text, key order and
    // escaped keys, and they break the syntax or UTF-8 inside the series.
    const QByteArray compact = *JsonCodec::encode(fullSnapshot());
    // Checks that the text to replace is present, so a case cannot quietly test the unchanged
    // text, then replaces every occurrence.
    const auto replaced = [&compact](const char *from, const char *to) {
        QByteArray text = compact;
        EXPECT_TRUE(text.contains(from)) << from;
        return text.replace(from, to);
    };
    struct Case {
        const char *name;
        QByteArray json;
        // nullopt leaves the full decode's own answer unchecked, but the two readings still have
        // to agree.
        std::optional<bool> decodes;
    };
    const Case cases[] = {
        { "as written", compact, true },
        { "laid out with spaces and lines", QJsonDocument::fromJson(compact).toJson(QJsonDocument::Indented), true },
        { "text beyond ASCII in a window", replaced("Tokens / minute", "Tokens · minute ☕"), true },
        { "text beyond ASCII in a series", replaced("\"modelName\":\"gpt-4o\"}", "\"modelName\":\"gpt-4o é\"}"), true },
        { "escapes in a series", replaced("\"agentLabel\":\"a\"", "\"agentLabel\":\"a\\\"\\u00e9\\n\""), true },
        { "a series key written with an escape", replaced("\"history\"", "\"hist\\u006fry\""), true },
        { "null series where they may be missing",
            replaced("\"billingHistory\":[", "\"billingHistory\":null,\"x\":[")
                .replace("\"modelSummaries\":[", "\"modelSummaries\":null,\"y\":["),
            true },
        { "keys in another order",
            R"({"modelSummaries":[{"modelName":"m","windows":[]}],"warnings":[],"history":[{"date":1,"value":2,
                "unit":"items"}],"windows":[],"capturedAt":1,"source":"manual"})",
            true },
        // Which of two equal keys counts is the whole reading's business; the answer is the same.
        { "a series given twice", replaced("\"source\"", "\"history\":[],\"source\""), std::nullopt },
        { "history that is not an array", replaced("\"history\":[", "\"history\":3,\"x\":["), false },
        { "null history", replaced("\"history\":[", "\"history\":null,\"x\":["), false },
        { "series with a broken point", replaced("\"value\":42", "\"value\":4 2"), false },
        { "series with a bare word", replaced("\"value\":42", "\"value\":forty"), false },
        { "series with a raw line break in text", replaced("\"agentLabel\":\"a\"", "\"agentLabel\":\"a\nb\""),
            std::nullopt },
        { "series with invalid UTF-8", replaced("\"modelName\":\"gpt-4o\"}", "\"modelName\":\"gpt-4o \xff\"}"), false },
        { "series with an overlong character", replaced("\"modelName\":\"gpt-4o\"}", "\"modelName\":\"\xc0\xaf\"}"),
            false },
        { "series with an encoded surrogate", replaced("\"modelName\":\"gpt-4o\"}", "\"modelName\":\"\xed\xa0\x80\"}"),
            false },
        { "series with a character cut short", replaced("\"modelName\":\"gpt-4o\"}", "\"modelName\":\"\xe2\x98\"}"),
            false },
        { "series with four-byte characters",
            replaced("\"modelName\":\"gpt-4o\"}", "\"modelName\":\"\xf0\x9f\x98\x80\xf4\x8f\xbf\xbf\"}"), true },
        { "cut short in a series", compact.left(compact.indexOf("\"billingHistory\"") + 30), false },
        { "text after the object", compact + " {}", false },
        { "window with an unknown unit", replaced("\"unit\":\"tokens\"", "\"unit\":\"Tokens\""), false },
        { "not an object", "[]", false },
        { "empty", "", false },
    };
    for (const Case &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        QString wholeError;
        std::optional<UsageSnapshot> whole = JsonCodec::decode<UsageSnapshot>(testCase.json, &wholeError);
        // Starts non-empty, so the check below proves that a successful read clears it.
        QString error = QStringLiteral("not set");
        const std::optional<UsageSnapshot> withoutSeries
            = JsonCodec::decodeSnapshotWithoutSeries(testCase.json, &error);
        if (testCase.decodes) {
            EXPECT_EQ(whole.has_value(), *testCase.decodes) << wholeError.toStdString();
        }
        // The series-free reading leaves these three lists empty, so they are cleared from the
        // full result before the two are compared.
        if (whole) {
            whole->history.clear();
            whole->billingHistory.clear();
            whole->modelSummaries.clear();
        }
        EXPECT_EQ(withoutSeries, whole);
        EXPECT_EQ(error.isEmpty(), whole.has_value()) << error.toStdString();
    }
    // Only the syntax of what is skipped is checked: a point the whole reading refuses does not stop the rest.
    const QByteArray pointWithoutValue = replaced("\"value\":42,", "");
    EXPECT_FALSE(JsonCodec::decode<UsageSnapshot>(pointWithoutValue).has_value());
    EXPECT_TRUE(JsonCodec::decodeSnapshotWithoutSeries(pointWithoutValue).has_value());
}

TEST(JsonCodec, SnapshotWithoutLaterListsIsWrittenBackWithThem)
{
    const QByteArray stored = R"({"source":"manual","capturedAt":760000000.5,"windows":[],"history":[],
                                 "warnings":[]})";
    // Lists that a stored snapshot may lack decode as empty. Encode then writes them back as empty
    // arrays, as it does for an empty windows list.
    const std::optional<UsageSnapshot> snapshot = JsonCodec::decode<UsageSnapshot>(stored);
    ASSERT_TRUE(snapshot.has_value());
    EXPECT_TRUE(snapshot->billingHistory.empty());
    EXPECT_TRUE(snapshot->modelSummaries.empty());
    const QJsonObject written = objectOf(*JsonCodec::encode(*snapshot));
    EXPECT_EQ(written.value(QLatin1String("billingHistory")), QJsonArray());
    EXPECT_EQ(written.value(QLatin1String("modelSummaries")), QJsonArray());
    EXPECT_EQ(written.value(QLatin1String("windows")), QJsonArray());
}

TEST(JsonCodec, RecordsAndListsRoundTrip)
{
    const UsageSnapshot snapshot = fullSnapshot();
    EXPECT_EQ(roundTrip(snapshot), snapshot);
    // A default-built snapshot in the list checks that empty values round-trip too.
    EXPECT_EQ(roundTrip(std::vector<UsageSnapshot> { snapshot, UsageSnapshot {} }),
        (std::vector<UsageSnapshot> { snapshot, UsageSnapshot {} }));
    EXPECT_EQ(roundTrip(snapshot.history), snapshot.history);
    EXPECT_EQ(roundTrip(snapshot.modelSummaries[0]), snapshot.modelSummaries[0]);
    EXPECT_EQ(roundTrip(snapshot.modelSummaries), snapshot.modelSummaries);

    AgentBudget budget;
    budget.name = QStringLiteral("Codex");
    budget.unit = UsageUnit::credits;
    budget.shortUsed = 4;
    budget.shortLimit = 10;
    EXPECT_EQ(roundTrip(budget), budget);
    EXPECT_EQ(roundTrip(std::vector<AgentBudget> { budget }), std::vector<AgentBudget> { budget });
    // An empty JSON array decodes to an empty vector, not a failure.
    EXPECT_EQ(JsonCodec::decode<std::vector<AgentBudget>>("[]"), std::vector<AgentBudget> {});
}

TEST(JsonCodec, TextsSurviveEscaping)
{
    UsageWindow window = fullWindow();
    // Covers characters JSON must escape (quote, backslash, control characters), ones it may leave
    // as they are (slash, U+2028), and two-byte and four-byte characters.
    window.title = QString::fromUtf8("Quote \" backslash \\ slash / tab \t newline \n nul-free \x01 \x1f é 😀 \u2028");
    window.note = QString();
    window.modelName = QStringLiteral("gpt\u001Fcodex"); // per-model ids join model and agent with U+001F
    EXPECT_EQ(roundTrip(window), window);
}

TEST(JsonCodec, LoneSurrogatesReadBackExactly)
{
    // A provider's answer or a hand-edited store can hold UTF-16 that is not well formed; it is kept as it came.
    const char16_t high = 0xD83D;
    const char16_t low = 0xDE00;
    const std::vector<std::u16string> texts = {
        { high },
        { low },
        { u'a', high, u'b' },
        { low, high },
        { high, high, low },
        { high, low, low },
        { u'\u00e9', low, u'"', high },
    };
    // Each text puts unpaired high or low surrogates in a different place. The JSON must hold no
    // '?', so no unit was replaced on the way out, and title and modelName must come back as the
    // same UTF-16 units.
    for (const std::u16string &units : texts) {
        const QString text = QString::fromUtf16(units.data(), static_cast<qsizetype>(units.size()));
        UsageWindow window = fullWindow();
        window.title = text;
        window.modelName = text;
        const std::optional<QByteArray> json = JsonCodec::encode(window);
        ASSERT_TRUE(json.has_value());
        EXPECT_FALSE(json->contains('?')) << json->toStdString();
        const UsageWindow readBack = roundTrip(window);
        EXPECT_EQ(readBack.title.toStdU16String(), units);
        EXPECT_EQ(readBack.modelName->toStdU16String(), units);
    }
    // Read from a stored text too.
    const auto stored = JsonCodec::decode<UsagePoint>(R"({"date":1,"value":2,"unit":"tokens","modelName":"x\ud800y"})");
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->modelName->size(), 3);
    EXPECT_EQ(stored->modelName->at(1).unicode(), 0xD800);
    EXPECT_EQ(roundTrip(*stored), *stored);
}

TEST(JsonCodec, ListsFailWhenAnyElementFails)
{
    QString error;
    // A bad element fails the whole list, and the error carries its index: [1].id for the second
    // budget, which has no id. An object where a list is expected, or a bare null for a list or a
    // snapshot, also fails.
    EXPECT_EQ(JsonCodec::decode<std::vector<AgentBudget>>(
                  R"([{"id":"a","name":"A","unit":"items"},{"name":"B","unit":"items"}])", &error),
        std::nullopt);
    EXPECT_TRUE(error.contains(QLatin1String("[1].id"))) << error.toStdString();
    EXPECT_EQ(JsonCodec::decode<std::vector<AgentBudget>>(R"({"id":"a","name":"A","unit":"items"})"), std::nullopt);
    EXPECT_EQ(JsonCodec::decode<std::vector<UsageSnapshot>>("null"), std::nullopt);
    EXPECT_EQ(JsonCodec::decode<UsageSnapshot>("null"), std::nullopt);

    const std::optional<std::vector<AgentBudget>> read
        = JsonCodec::decode<std::vector<AgentBudget>>(R"([{"id":"a","name":"A","unit":"items","shortUsed":null}])");
    ASSERT_TRUE(read.has_value());
    ASSERT_EQ(read->size(), 1u);
    EXPECT_EQ(read->front().id, QStringLiteral("a"));
    EXPECT_EQ(read->front().shortUsed, std::nullopt);
}
