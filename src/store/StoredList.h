#pragma once

#include <QByteArray>

#include <optional>
#include <vector>

namespace tallyvane {

// The elements of a stored JSON array, each exactly as written, so an element this version cannot read can be kept
// byte for byte while its neighbours are read and rewritten.
class StoredList {
public:
    StoredList() = delete;

    // Each element's text, without the white space around it; nothing when `json` is not one JSON array (only its
    // brackets, strings and nesting are checked: each element is read on its own).
    static std::optional<std::vector<QByteArray>> split(const QByteArray &json);
    // The array of these element texts.
    static QByteArray join(const std::vector<QByteArray> &elements);
};

} // namespace tallyvane
