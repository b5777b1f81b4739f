#include "ui/components/ImageBundle.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>

namespace tallyvane::ImageBundle {

namespace {

struct State {
    QString root = QString::fromLatin1(kDefaultRoot);
    quint64 generation = 0;
    // Keyed by "name.extension"; an absent value remembers a missing or unreadable file.
    QHash<QString, std::optional<QImage>> images;
};

State &state()
{
    static State instance;
    return instance;
}

} // namespace

QString root()
{
    return state().root;
}

void setRoot(const QString &root)
{
    State &current = state();
    current.root = root.isEmpty() ? QString::fromLatin1(kDefaultRoot) : root;
    current.images.clear();
    ++current.generation;
}

quint64 generation()
{
    return state().generation;
}

std::optional<QString> path(const QString &name, const QString &extension)
{
    if (name.isEmpty())
        return std::nullopt;
    const QString candidate = QDir(state().root).filePath(name + QLatin1Char('.') + extension);
    const QFileInfo info(candidate);
    if (!info.exists() || !info.isFile())
        return std::nullopt;
    return candidate;
}

std::optional<QImage> image(const QString &name, const QString &extension)
{
    const QString key = name + QLatin1Char('.') + extension;
    auto &images = state().images;
    const auto cached = images.constFind(key);
    if (cached != images.cend())
        return *cached;
    std::optional<QImage> result;
    if (const auto file = path(name, extension)) {
        QImageReader reader(*file, extension.toLatin1());
        // PNG is read by Qt itself. Told so, the reader does not first load every image plugin installed on the
        // system to ask whether it reads PNG too, which costs the first window its drawing time.
        if (extension.compare(QLatin1String("png"), Qt::CaseInsensitive) == 0)
            reader.setAutoDetectImageFormat(false);
        QImage decoded = reader.read();
        // Premultiplied, as the painter draws: scaled with straight alpha, the colour of the transparent pixels
        // around a mark bleeds into its edges as a dark fringe.
        if (!decoded.isNull())
            result = decoded.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    images.insert(key, result);
    return result;
}

std::optional<QImage> image(const QString &name, const QString &extension, qreal pixelSide)
{
    for (const int side : kSmallerSides) {
        if (side < pixelSide || !path(sizedName(name, side), extension))
            continue;
        if (std::optional<QImage> copy = image(sizedName(name, side), extension))
            return copy;
    }
    return image(name, extension);
}

} // namespace tallyvane::ImageBundle
