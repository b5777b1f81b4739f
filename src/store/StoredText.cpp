/*
 * Converts text to stored bytes and back. Text without lone UTF-16 surrogates goes through plain
 * UTF-8. Each lone surrogate is written as the three-byte UTF-8 pattern of its code unit, and
 * reading turns that pattern back into the unit. When such surrogates are present, both directions
 * cut the input into runs around them, convert each run on its own, and append the surrogate
 * between runs.
 */
#include "store/StoredText.h"

#include <QStringDecoder>

namespace tallyvane {

namespace {

bool hasLoneSurrogate(const QString &text)
{
    for (qsizetype index = 0; index < text.size(); ++index) {
        const QChar c = text[index];
        if (!c.isSurrogate())
            continue;
        // A high surrogate followed by a low one is a pair and is skipped as one character; any
        // other surrogate is lone.
        if (c.isHighSurrogate() && index + 1 < text.size() && text[index + 1].isLowSurrogate())
            ++index;
        else
            return true;
    }
    return false;
}

// The lead byte 0xED followed by 0xA0 to 0xBF starts the three-byte form of a surrogate.
bool isSurrogateAt(const QByteArray &bytes, qsizetype index)
{
    // The 0xE0 mask keeps the second byte within 0xA0 to 0xBF. U+D000 to U+D7FF also start with
    // 0xED but continue with 0x80 to 0x9F, so they are not taken as surrogates.
    return index + 2 < bytes.size() && static_cast<unsigned char>(bytes[index]) == 0xED
        && (static_cast<unsigned char>(bytes[index + 1]) & 0xE0) == 0xA0
        && (static_cast<unsigned char>(bytes[index + 2]) & 0xC0) == 0x80;
}

// A U+FEFF at the start of a run is a character of the text, not a byte order mark to drop.
QString fromUtf8(const char *data, qsizetype size)
{
    QStringDecoder decoder(
        QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom | QStringConverter::Flag::Stateless);
    return decoder.decode(QByteArrayView(data, size));
}

} // namespace

QByteArray StoredText::encode(const QString &text)
{
    if (!hasLoneSurrogate(text))
        return text.toUtf8();
    QByteArray bytes;
    qsizetype runStart = 0;
    for (qsizetype index = 0; index < text.size(); ++index) {
        const QChar c = text[index];
        if (!c.isSurrogate())
            continue;
        if (c.isHighSurrogate() && index + 1 < text.size() && text[index + 1].isLowSurrogate()) {
            ++index;
            continue;
        }
        bytes += QStringView(text).mid(runStart, index - runStart).toUtf8();
        const char16_t unit = c.unicode();
        // For U+D800: 0xE0|0xD gives 0xED, 0x80|(0x360&0x3F) gives 0xA0, and 0x80|0 gives 0x80,
        // the bytes isSurrogateAt looks for.
        bytes += char(0xE0 | (unit >> 12));
        bytes += char(0x80 | ((unit >> 6) & 0x3F));
        bytes += char(0x80 | (unit & 0x3F));
        runStart = index + 1;
    }
    bytes += QStringView(text).mid(runStart).toUtf8();
    return bytes;
}

QString StoredText::decode(const QByteArray &bytes)
{
    // Without any 0xED byte no surrogate form can be present, so the whole buffer decodes in one
    // call.
    if (!bytes.contains(char(0xED)))
        return fromUtf8(bytes.constData(), bytes.size());
    QString text;
    qsizetype runStart = 0;
    for (qsizetype index = 0; index < bytes.size(); ++index) {
        if (!isSurrogateAt(bytes, index))
            continue;
        text += fromUtf8(bytes.constData() + runStart, index - runStart);
        // This reverses encode's packing: 0xED 0xA0 0x80 gives (0xD<<12)|(0x20<<6)|0 = 0xD800.
        const char16_t unit = char16_t(((static_cast<unsigned char>(bytes[index]) & 0x0F) << 12)
            | ((static_cast<unsigned char>(bytes[index + 1]) & 0x3F) << 6)
            | (static_cast<unsigned char>(bytes[index + 2]) & 0x3F));
        text += QChar(unit);
        // Together with the loop's increment, this moves past all three bytes of the form.
        index += 2;
        runStart = index + 1;
    }
    text += fromUtf8(bytes.constData() + runStart, bytes.size() - runStart);
    return text;
}

} // namespace tallyvane
