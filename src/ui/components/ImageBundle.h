#pragma once

#include <QImage>
#include <QString>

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

} // namespace tallyvane::ImageBundle
