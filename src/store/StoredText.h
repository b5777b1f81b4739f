#pragma once

#include <QByteArray>
#include <QString>

namespace tallyvane {

// The bytes the store keeps for a text: UTF-8, except that a lone UTF-16 surrogate (which UTF-8 cannot express, and
// which SQLite's own conversion would merge with its neighbour) is written as its three-byte form. Every text that
// is valid UTF-16 is stored as plain UTF-8, and every text reads back exactly as it was written.
class StoredText {
public:
    StoredText() = delete;

    static QByteArray encode(const QString &text);
    static QString decode(const QByteArray &bytes);
};

} // namespace tallyvane
