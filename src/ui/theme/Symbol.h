#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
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

// The symbol as an icon for menus and actions, drawn in one colour at twice the size for sharp high-density screens.
QIcon icon(const QString &name, const QColor &color, int pixelSize);

} // namespace tallyvane::Symbol
