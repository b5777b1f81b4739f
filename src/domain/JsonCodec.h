#pragma once

#include "domain/AgentBudget.h"
#include "domain/ProviderConnectionMetadata.h"
#include "domain/UsageModelSummary.h"
#include "domain/UsagePoint.h"
#include "domain/UsageSnapshot.h"
#include "domain/UsageWindow.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace tallyvane {

// The one strict reader and writer of the stored JSON of the usage records.
//
// Writing: keys are the field names; absent optionals are left out, never written as null; numbers use the
// shortest form that reads back to the same double; a number that is not finite fails the whole encode.
// Reading: unknown keys are ignored; a missing or null optional is absent; a missing or null required key, a value
// of the wrong JSON type or an enumeration text that is not exactly a raw string fails the whole value. The error
// text names the first failure and where it was.
class JsonCodec {
public:
    JsonCodec() = delete;

    static std::optional<QByteArray> encode(const UsageWindow &value);
    static std::optional<QByteArray> encode(const UsagePoint &value);
    static std::optional<QByteArray> encode(const UsageModelSummary &value);
    static std::optional<QByteArray> encode(const AgentBudget &value);
    static std::optional<QByteArray> encode(const UsageSnapshot &value);
    static std::optional<QByteArray> encode(const ProviderConnectionMetadata &value);
    static std::optional<QByteArray> encode(const std::vector<UsageWindow> &values);
    static std::optional<QByteArray> encode(const std::vector<UsagePoint> &values);
    static std::optional<QByteArray> encode(const std::vector<UsageModelSummary> &values);
    static std::optional<QByteArray> encode(const std::vector<AgentBudget> &values);
    static std::optional<QByteArray> encode(const std::vector<UsageSnapshot> &values);
    static std::optional<QByteArray> encode(const std::vector<ProviderConnectionMetadata> &values);

    // Defined for the six records above and for std::vector of each.
    template <typename T> static std::optional<T> decode(const QByteArray &json, QString *error = nullptr);

    // A snapshot with its series (history, billingHistory and modelSummaries) left empty: the same answer and error
    // as decode() would give for the rest, without building the series. For reading statuses, resets and spend of
    // many accounts at once.
    static std::optional<UsageSnapshot> decodeSnapshotWithoutSeries(const QByteArray &json, QString *error = nullptr);
};

template <> std::optional<UsageWindow> JsonCodec::decode<UsageWindow>(const QByteArray &json, QString *error);
template <> std::optional<UsagePoint> JsonCodec::decode<UsagePoint>(const QByteArray &json, QString *error);
template <>
std::optional<UsageModelSummary> JsonCodec::decode<UsageModelSummary>(const QByteArray &json, QString *error);
template <> std::optional<AgentBudget> JsonCodec::decode<AgentBudget>(const QByteArray &json, QString *error);
template <> std::optional<UsageSnapshot> JsonCodec::decode<UsageSnapshot>(const QByteArray &json, QString *error);
template <>
std::optional<ProviderConnectionMetadata> JsonCodec::decode<ProviderConnectionMetadata>(
    const QByteArray &json, QString *error);
template <>
std::optional<std::vector<UsageWindow>> JsonCodec::decode<std::vector<UsageWindow>>(
    const QByteArray &json, QString *error);
template <>
std::optional<std::vector<UsagePoint>> JsonCodec::decode<std::vector<UsagePoint>>(
    const QByteArray &json, QString *error);
template <>
std::optional<std::vector<UsageModelSummary>> JsonCodec::decode<std::vector<UsageModelSummary>>(
    const QByteArray &json, QString *error);
template <>
std::optional<std::vector<AgentBudget>> JsonCodec::decode<std::vector<AgentBudget>>(
    const QByteArray &json, QString *error);
template <>
std::optional<std::vector<UsageSnapshot>> JsonCodec::decode<std::vector<UsageSnapshot>>(
    const QByteArray &json, QString *error);
template <>
std::optional<std::vector<ProviderConnectionMetadata>> JsonCodec::decode<std::vector<ProviderConnectionMetadata>>(
    const QByteArray &json, QString *error);

} // namespace tallyvane
