#pragma once

#include "domain/AIProvider.h"
#include "domain/Instant.h"
#include "domain/UsageSnapshot.h"

#include <QUuid>

namespace tallyvane {

// Deterministic sample data, clearly marked by its source mock, so every view can be shown without a provider.
class MockDataFactory {
public:
    MockDataFactory() = delete;

    // The sample snapshot of the account with this id and provider; the same arguments (and the same system
    // time zone) always give the same snapshot.
    static UsageSnapshot snapshot(const QUuid &id, AIProvider provider, Instant now);

    // The per-account variation, 0.0 to 1.1 in steps of 0.1, so sample accounts of one provider differ a little.
    static double sampleOffset(const QUuid &id);
};

} // namespace tallyvane
