#pragma once

#include <QObject>
#include <QString>

namespace tallyvane {

// The process-wide channel from the application menu to every open main window. The menu only posts a command name;
// each window listens to the signal of the commands it handles and acts on its own state.
class CommandBus : public QObject {
    Q_OBJECT

public:
    static CommandBus &instance();

    // Emits the signal of a known command name (see CommandNames); an unknown name reaches no one.
    void post(const QString &name);

signals:
    void addAccount();
    void refreshAccounts();
    void deleteSelectedAccount();

private:
    CommandBus() = default;
};

} // namespace tallyvane
