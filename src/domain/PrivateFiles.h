#pragma once

#include <QString>

#include <optional>

namespace tallyvane {

// Files and folders the app makes for what it keeps (the store, the settings): readable by the user alone, 0600 and
// 0700 whatever the umask. What exists already keeps the mode it has.
class PrivateFiles {
public:
    PrivateFiles() = delete;

    // Makes the folder at `path` and each missing one above it; false when one could not be made, with `errno` saying
    // why.
    static bool makeFolder(const QString &path);
    // Makes an empty file at `path` when none is there (programs that write into it later keep its mode); false when
    // it could not be made, or what is there is not a file. A link at `path` is not followed, so give the real path
    // of a file reached through one.
    static bool makeFile(const QString &path);
    // Why this process cannot make files in `folder` (its mode, or a read-only mount), in the system's words; nothing
    // when it can, or when that cannot be told.
    static std::optional<QString> whyUnwritable(const QString &folder);
};

} // namespace tallyvane
