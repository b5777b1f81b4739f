#include "ui/components/ImageBundle.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>

#include <algorithm>

namespace tallyvane::ImageBundle {

namespace {

struct State {
    QString root = QString::fromLatin1(kDefaultRoot);
    quint64 generation = 0;
    // Keyed by "name.extension"; an absent value remembers a missing or unreadable file.
    QHash<QString, std::optional<QImage>> images;
    // Keyed by the name of the smallest copy a size asks for ("AppIcon@64.png"): the image that serves it, that copy
    // or a larger one; absent when not even the full image can be read.
    QHash<QString, std::optional<QImage>> served;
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
    current.served.clear();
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
    const auto smallest
        = std::find_if(kSmallerSides.begin(), kSmallerSides.end(), [pixelSide](int side) { return side >= pixelSide; });
    if (smallest == kSmallerSides.end())
        return image(name, extension);
    // Which image serves a size is settled once per root, as the images are: drawing code asks on every paint.
    auto &served = state().served;
    const QString key = sizedName(name, *smallest) + QLatin1Char('.') + extension;
    const auto found = served.constFind(key);
    if (found != served.cend())
        return *found;
    std::optional<QImage> result;
    for (auto side = smallest; side != kSmallerSides.end() && !result; ++side)
        result = image(sizedName(name, *side), extension);
    if (!result)
        result = image(name, extension);
    served.insert(key, result);
    return result;
}

} // namespace tallyvane::ImageBundle
