#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>

#include <optional>

namespace tallyvane {

// Secrets are stored as their UTF-8 bytes and read back exactly: a leading byte-order mark stays part of the text,
// and bytes that are not UTF-8 give nothing rather than replacement characters.
inline std::optional<QString> decodeUtf8Exactly(QByteArrayView bytes)
{
    QStringDecoder decoder(
        QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace tallyvane
