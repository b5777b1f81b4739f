#pragma once

#include <QString>

namespace tallyvane {

// The one real path of a store, resolved once and passed down to everything that touches the store's files: the lock
// beside it, the running copy's socket, the first look at the file, the private-file creation and the SQLite
// connection. Resolving it again at each of them could give another file should a link change meanwhile. Links are
// followed one by one, a link whose target does not exist yet included, so the path is the same before and after the
// first copy has created the file.
//
// The path as given is kept beside it for what the user reads.
class StorePath {
public:
    // Resolves `given`.
    explicit StorePath(const QString &given);

    // As the user named it (`TALLYVANE_STORE_PATH`, or the default location).
    const QString &given() const { return m_given; }
    // The file itself, with no link along it.
    const QString &real() const { return m_real; }
    // The folder the file sits in (itself no link), where SQLite keeps its log and index.
    QString folder() const;

    // How many links are followed before the path counts as a loop, as the kernel does.
    static constexpr int kMostLinks = 40;

    // `path` made absolute, with every link along it followed and "." and ".." resolved; parts that do not exist yet
    // are kept as given.
    static QString resolve(const QString &path);

private:
    QString m_given;
    QString m_real;
};

} // namespace tallyvane
