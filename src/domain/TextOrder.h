#pragma once

#include <QString>

#include <vector>

namespace tallyvane {

// Plain code-point order: case-sensitive and independent of the locale (upper case sorts before lower case).
bool codePointLess(const QString &left, const QString &right);

// The texts without duplicates (exact equality), in code-point order.
std::vector<QString> sortedDistinctTexts(std::vector<QString> texts);

} // namespace tallyvane
