#pragma once

#include <QImage>
#include <QString>

#include <optional>

namespace tallyvane::ImageBundle {

// The app's images (icon, provider logos) live in the embedded resources under this folder.
inline constexpr const char *kDefaultRoot = ":/bundle";

QString root();
// Points the lookups at another folder (tests use a temporary one); an empty root restores the default.
void setRoot(const QString &root);

// The file name.extension under the root (name may hold a subfolder, "ProviderIcons/openai"); absent when there is
// no such file. Nothing is cached: each call looks again.
std::optional<QString> path(const QString &name, const QString &extension);

// The image in that file; absent when there is no such file or it is not a readable image.
std::optional<QImage> image(const QString &name, const QString &extension);

} // namespace tallyvane::ImageBundle
