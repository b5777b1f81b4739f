#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <optional>

class QPainter;

namespace tallyvane::Symbol {

inline constexpr const char *kFontFamily = "Material Icons";

// The glyph of a symbol name the views use ("bolt.fill"); absent for a name the table does not know.
std::optional<char32_t> codepoint(const QString &name);
// Every name the table knows, in table order.
QStringList names();
QFont font(int pixelSize);

// Draws the symbol scaled to fit the square centred in rect; an unknown name draws a neutral placeholder instead
// of a missing-glyph box.
void paint(QPainter &painter, const QRectF &rect, const QString &name, const QColor &color);

} // namespace tallyvane::Symbol
