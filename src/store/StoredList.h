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
    // The elements of a list as one blob holds it: none when absent, and a blob that is not one JSON array at all as
    // one element, kept whole.
    static std::vector<QByteArray> entriesOf(const std::optional<QByteArray> &json);
};

} // namespace tallyvane
