#include "ui/theme/Symbol.h"

#include "ui/theme/EmbeddedData.h"
#include "ui/theme/Palette.h"

#include <QGlyphRun>
#include <QHash>
#include <QPainter>
#include <QPen>
#include <QPixmap>
#include <QRawFont>

#include <algorithm>
#include <array>
#include <utility>

namespace tallyvane::Symbol {

namespace {

struct Entry {
    const char *name;
    char32_t codepoint;
};

// Each symbol name the views quote, mapped to the closest Material Icons glyph.
constexpr std::array kTable {
    Entry { "circle.hexagongrid.fill", 0xEB39 }, // hexagon
    Entry { "sparkles", 0xE65F }, // auto_awesome
    Entry { "bolt.horizontal.circle.fill", 0xE932 }, // offline_bolt
    Entry { "diamond.fill", 0xEAD5 }, // diamond
    Entry { "checkmark.circle.fill", 0xE86C }, // check_circle
    Entry { "clock.badge.exclamationmark", 0xF17D }, // history_toggle_off
    Entry { "circle.lefthalf.filled", 0xEB37 }, // contrast
    Entry { "wifi.slash", 0xE648 }, // wifi_off
    Entry { "lock.trianglebadge.exclamationmark", 0xE641 }, // no_encryption
    Entry { "questionmark.circle", 0xE8FD }, // help_outline
    Entry { "hourglass", 0xE88B }, // hourglass_empty
    Entry { "exclamationmark.triangle", 0xF083 }, // warning_amber
    Entry { "waveform.path.ecg", 0xEAA2 }, // monitor_heart
    Entry { "eye", 0xE8F4 }, // visibility
    Entry { "exclamationmark.triangle.fill", 0xE002 }, // warning
    Entry { "minus.circle", 0xE15D }, // remove_circle_outline
    Entry { "wand.and.stars", 0xE663 }, // auto_fix_high
    Entry { "pencil", 0xE3C9 }, // edit
    Entry { "network", 0xEB2F }, // lan
    Entry { "message.fill", 0xE0CA }, // chat_bubble
    Entry { "arrow.up.right.circle.fill", 0xF1E1 }, // north_east
    // token: the font's "123" glyph fills only a thin band of its square and reads as a dash at card size.
    Entry { "textformat.123", 0xEA25 }, // token
    Entry { "creditcard.fill", 0xE870 }, // credit_card
    Entry { "dollarsign.circle.fill", 0xE263 }, // monetization_on
    Entry { "square.grid.2x2.fill", 0xE9B0 }, // grid_view
    Entry { "arrow.clockwise", 0xE5D5 }, // refresh
    Entry { "tray", 0xE156 }, // inbox
    Entry { "cpu", 0xE322 }, // memory
    Entry { "chart.xyaxis.line", 0xE6E1 }, // show_chart
    Entry { "person.3.fill", 0xF233 }, // groups
    Entry { "person.crop.circle.badge.checkmark", 0xE174 }, // how_to_reg
    Entry { "person.crop.circle", 0xE853 }, // account_circle
    Entry { "rectangle.3.group.fill", 0xE871 }, // dashboard
    Entry { "plus", 0xE145 }, // add
    Entry { "trash", 0xE872 }, // delete
    Entry { "person.2.fill", 0xE7EF }, // group
    Entry { "timer", 0xE425 }, // timer
    Entry { "dollarsign.circle", 0xF041 }, // paid
    Entry { "sparkles.rectangle.stack.fill", 0xE661 }, // auto_awesome_motion
    Entry { "rectangle.grid.1x2", 0xE8E9 }, // view_agenda
    Entry { "tablecells", 0xE265 }, // table_chart
    Entry { "exclamationmark.circle", 0xE001 }, // error_outline
    Entry { "bolt.fill", 0xEA0B }, // bolt
    Entry { "calendar", 0xE935 }, // calendar_today
    Entry { "pencil.and.outline", 0xE745 }, // edit_note
    Entry { "key.fill", 0xE0DA }, // vpn_key
    Entry { "globe", 0xE80B }, // public
    Entry { "exclamationmark.circle.fill", 0xE000 }, // error
    Entry { "safari.fill", 0xE87A }, // explore
    Entry { "pencil.and.list.clipboard", 0xE85D }, // assignment
    Entry { "lock.shield.fill", 0xE32A }, // security
    Entry { "lock.fill", 0xE897 }, // lock
    Entry { "info.circle", 0xE88F }, // info_outline
    Entry { "checkmark.shield.fill", 0xE8E8 }, // verified_user
    Entry { "circle", 0xE836 }, // radio_button_unchecked
    Entry { "checkmark", 0xE5CA }, // check
    Entry { "link", 0xE157 }, // link
};

// The placeholder is a faint dashed ring: visibly "some symbol", never mistaken for a real one.
constexpr qreal kPlaceholderInset = 0.2;
constexpr qreal kPlaceholderPenWidth = 1.2;

// The embedded icon font at one pixel size, read from the app's own copy. The desktop may have other builds of the
// same family (Debian's package also installs it as compressed web fonts), and a font matched by name could be any of
// them: another build draws other glyphs, and a compressed one is unpacked while the first window is drawn.
const QRawFont &rawFont(int pixelSize)
{
    static const QRawFont base = [] {
        const QByteArray data = embeddedData(QStringLiteral(":/fonts/MaterialIcons-Regular.ttf"));
        return data.isEmpty() ? QRawFont() : QRawFont(data, 16);
    }();
    static QHash<int, QRawFont> sized;
    auto found = sized.find(pixelSize);
    if (found == sized.end()) {
        QRawFont font = base;
        if (font.isValid())
            font.setPixelSize(pixelSize);
        found = sized.insert(pixelSize, font);
    }
    return *found;
}

// Draws one glyph of the embedded font centred in the square, as centred text would sit; false where the font or
// the glyph is missing.
bool drawGlyph(QPainter &painter, const QRectF &square, char32_t glyph)
{
    const QRawFont &font = rawFont(qRound(square.height()));
    if (!font.isValid())
        return false;
    const char32_t text[] = { glyph };
    const QList<quint32> indexes = font.glyphIndexesForString(QString::fromUcs4(text, 1));
    if (indexes.size() != 1 || indexes.front() == 0)
        return false;
    const qreal advance = font.advancesForGlyphIndexes(indexes).front().x();
    const qreal height = font.ascent() + font.descent();
    QGlyphRun run;
    run.setRawFont(font);
    run.setGlyphIndexes(indexes);
    run.setPositions({ QPointF(0, 0) });
    painter.drawGlyphRun(QPointF(square.x() + (square.width() - advance) / 2,
                             square.y() + (square.height() - height) / 2 + font.ascent()),
        run);
    return true;
}

} // namespace

std::optional<char32_t> codepoint(const QString &name)
{
    const auto found = std::find_if(
        kTable.begin(), kTable.end(), [&name](const Entry &entry) { return name == QLatin1String(entry.name); });
    if (found == kTable.end())
        return std::nullopt;
    return found->codepoint;
}

QStringList names()
{
    QStringList result;
    for (const Entry &entry : kTable)
        result.append(QString::fromLatin1(entry.name));
    return result;
}

QFont font(int pixelSize)
{
    QFont result(QString::fromLatin1(kFontFamily));
    result.setPixelSize(std::max(1, pixelSize));
    result.setStyleStrategy(QFont::NoFontMerging);
    return result;
}

void paint(QPainter &painter, const QRectF &rect, const QString &name, const QColor &color)
{
    const qreal side = std::min(rect.width(), rect.height());
    if (side <= 0)
        return;
    const QRectF square(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    if (const auto glyph = codepoint(name)) {
        painter.setPen(color);
        if (!drawGlyph(painter, square, *glyph)) {
            painter.setFont(font(qRound(side)));
            const char32_t text[] = { *glyph };
            painter.drawText(square, Qt::AlignCenter, QString::fromUcs4(text, 1));
        }
    } else {
        QPen pen(Palette::tertiaryText(), kPlaceholderPenWidth, Qt::DashLine);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        const qreal inset = side * kPlaceholderInset;
        painter.drawEllipse(square.adjusted(inset, inset, -inset, -inset));
    }
    painter.restore();
}

QIcon icon(const QString &name, const QColor &color, int pixelSize)
{
    constexpr qreal kScale = 2;
    const int side = std::max(1, pixelSize);
    QPixmap pixmap(QSize(side, side) * kScale);
    pixmap.setDevicePixelRatio(kScale);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paint(painter, QRectF(0, 0, side, side), name, color);
    painter.end();
    return QIcon(pixmap);
}

} // namespace tallyvane::Symbol
