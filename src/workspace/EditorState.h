#pragma once

#include <QString>
#include <QUuid>

namespace tallyvane {

// Which account editor the main window shows: one for a new account, or one for a stored account.
struct EditorState {
    enum class Kind { newAccount, edit };

    Kind kind = Kind::newAccount;
    // Meaningful only for Kind::edit.
    QUuid accountID;

    static EditorState forNewAccount() { return {}; }
    static EditorState forAccount(const QUuid &id) { return { Kind::edit, id }; }

    // The editor's identity: a new value with another id replaces the open editor. "new", or the account id in
    // upper case without braces.
    QString id() const;

    bool operator==(const EditorState &other) const { return id() == other.id(); }
};

} // namespace tallyvane
