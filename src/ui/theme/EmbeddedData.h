#pragma once

#include <QByteArray>
#include <QResource>
#include <QString>

namespace tallyvane {

// The bytes of a file built into the program, read where they are stored when it is stored as is: a copy would take
// its size in fresh memory while the first window is built. Empty when there is no such file.
inline QByteArray embeddedData(const QString &resourcePath)
{
    const QResource resource(resourcePath);
    if (!resource.isValid())
        return QByteArray();
    if (resource.compressionAlgorithm() == QResource::NoCompression)
        return QByteArray::fromRawData(reinterpret_cast<const char *>(resource.data()), resource.size());
    return resource.uncompressedData();
}

} // namespace tallyvane
