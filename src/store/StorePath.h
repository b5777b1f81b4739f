#pragma once

#include <QString>

namespace tallyvane {

// The one real path of a store, which everything that must agree on "the same store" is named from: the lock beside
// it, the running copy's socket, and the first look at the file. Links are followed one by one, a link whose target
// does not exist yet included (SQLite creates the target when it opens the link), so the path is the same before and
// after the first copy has created the file.
class StorePath {
public:
    StorePath() = delete;

    // How many links are followed before the path counts as a loop, as the kernel does.
    static constexpr int kMostLinks = 40;

    // `path` made absolute, with every link along it followed and "." and ".." resolved; parts that do not exist yet
    // are kept as given.
    static QString resolve(const QString &path);
};

} // namespace tallyvane
