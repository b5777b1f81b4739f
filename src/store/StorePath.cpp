#include "store/StorePath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <optional>
#include <vector>

namespace tallyvane {

namespace {

// The text of the link at `path`, or nothing when it is not a link.
std::optional<QString> linkTarget(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat info { };
    if (::lstat(name.constData(), &info) != 0 || !S_ISLNK(info.st_mode))
        return std::nullopt;
    QByteArray target(qsizetype(info.st_size > 0 ? info.st_size : PATH_MAX) + 1, '\0');
    const ssize_t length = ::readlink(name.constData(), target.data(), size_t(target.size()));
    if (length < 0 || length >= target.size())
        return std::nullopt;
    target.truncate(length);
    return QFile::decodeName(target);
}

// The parts of `path` after its root, in reverse order, so the next one is at the back.
void pushParts(std::vector<QString> &pending, const QString &path)
{
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (auto part = parts.crbegin(); part != parts.crend(); ++part)
        pending.push_back(*part);
}

QString parentOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

} // namespace

StorePath::StorePath(const QString &given)
    : m_given(given)
    , m_real(resolve(given))
{
}

QString StorePath::folder() const
{
    return parentOf(m_real);
}

QString StorePath::resolve(const QString &path)
{
    std::vector<QString> pending;
    pushParts(pending, QDir::isAbsolutePath(path) ? path : QDir::currentPath() + QLatin1Char('/') + path);
    // Always a path without links, so ".." may simply go up from it.
    QString resolved = QStringLiteral("/");
    int links = 0;
    bool missing = false;
    while (!pending.empty()) {
        const QString part = pending.back();
        pending.pop_back();
        if (part == QLatin1String("."))
            continue;
        if (part == QLatin1String("..")) {
            resolved = parentOf(resolved);
            continue;
        }
        const QString next
            = resolved == QLatin1String("/") ? QString(resolved + part) : QString(resolved + QLatin1Char('/') + part);
        // Below a part that does not exist nothing can be a link.
        const std::optional<QString> target = missing ? std::nullopt : linkTarget(next);
        if (!target || links >= kMostLinks) {
            missing = missing || !QFileInfo::exists(next);
            resolved = next;
            continue;
        }
        ++links;
        // What the link names takes its place, from the root or from the link's own folder.
        if (QDir::isAbsolutePath(*target))
            resolved = QStringLiteral("/");
        pushParts(pending, *target);
    }
    return resolved;
}

} // namespace tallyvane
