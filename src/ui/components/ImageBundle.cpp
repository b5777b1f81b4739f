#include "ui/components/ImageBundle.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>

namespace tallyvane::ImageBundle {

namespace {

QString &currentRoot()
{
    static QString root = QString::fromLatin1(kDefaultRoot);
    return root;
}

} // namespace

QString root()
{
    return currentRoot();
}

void setRoot(const QString &root)
{
    currentRoot() = root.isEmpty() ? QString::fromLatin1(kDefaultRoot) : root;
}

std::optional<QString> path(const QString &name, const QString &extension)
{
    if (name.isEmpty())
        return std::nullopt;
    const QString candidate = QDir(currentRoot()).filePath(name + QLatin1Char('.') + extension);
    const QFileInfo info(candidate);
    if (!info.exists() || !info.isFile())
        return std::nullopt;
    return candidate;
}

std::optional<QImage> image(const QString &name, const QString &extension)
{
    const auto file = path(name, extension);
    if (!file)
        return std::nullopt;
    QImage result = QImageReader(*file).read();
    if (result.isNull())
        return std::nullopt;
    return result;
}

} // namespace tallyvane::ImageBundle
