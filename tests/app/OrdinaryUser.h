#pragma once

#include <QString>
#include <QStringList>

#include <sys/types.h>

class QTemporaryDir;

namespace tallyvane::test {

// The user a program or a check runs as when the tests run as root, whose powers would write through any mode and
// read any process: an ordinary one.
constexpr uid_t kOrdinaryUser = 65534;

// In a child process before it runs anything: becomes the ordinary user when running as root (any other user is one
// already); ends the child with status 3 when that fails.
void becomeOrdinaryUser();

// Whether the ordinary user may reach `path`: enter every folder on the way to it and run (or enter) it.
bool reachableByOrdinaryUser(const QString &path);

// The first of `paths` the ordinary user cannot reach; empty when it reaches them all.
QString unreachableByOrdinaryUser(const QStringList &paths);

// The program as the ordinary user can run it: the one built or, when the build tree lies in a folder that user cannot
// enter (a checkout in root's own home), a copy in `copy`, a private temporary folder given to that user. Empty when
// neither can be run.
QString programForOrdinaryUser(const QTemporaryDir &copy);

} // namespace tallyvane::test
