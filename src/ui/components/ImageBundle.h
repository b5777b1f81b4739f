#pragma once

#include <QImage>
#include <QString>

#include <array>
#include <optional>

namespace tallyvane::ImageBundle {

// The app's images (icon, provider logos) live in the embedded resources under this folder.
inline constexpr const char *kDefaultRoot = ":/bundle";

QString root();
// Points the lookups at another folder (tests use a temporary one); an empty root restores the default. Every
// call, even with the same folder, forgets what was read before, so files changed since are read afresh.
void setRoot(const QString &root);

// Counts the calls of setRoot, so caches built on the bundle can tell when theirs is out of date.
quint64 generation();

// The file name.extension under the root (name may hold a subfolder, "ProviderIcons/openai"); absent when there is
// no such file.
std::optional<QString> path(const QString &name, const QString &extension);

// The image in that file; absent when there is no such file or it is not a readable image. Each file is decoded
// once per root: the embedded bundle never changes while the app runs, and every caller shares the one copy.
std::optional<QImage> image(const QString &name, const QString &extension);

// Beside an image at its full size the bundle may hold smaller copies, painted afresh at these sides (pixels along
// the longer edge) and named by sizedName: an image drawn small is then decoded from a small file, not the full one.
inline constexpr std::array<int, 3> kSmallerSides { 32, 64, 128 };
// "AppIcon" painted at 64 pixels is "AppIcon@64".
inline QString sizedName(const QString &name, int side)
{
    return name + QLatin1Char('@') + QString::number(side);
}

// The image to draw `pixelSide` pixels big: the smallest copy at least that big, or the full image where there is no
// such copy or it cannot be read. Absent when the full image is absent or unreadable too.
std::optional<QImage> image(const QString &name, const QString &extension, qreal pixelSide);

} // namespace tallyvane::ImageBundle
