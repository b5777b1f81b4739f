#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace tallyvane::test {

// Collects every Qt message (debug, warning, critical) while it lives instead of printing it, so a test can say
// that nothing was printed. One at a time.
class MessageRecorder {
public:
    MessageRecorder();
    ~MessageRecorder();
    MessageRecorder(const MessageRecorder &) = delete;
    MessageRecorder &operator=(const MessageRecorder &) = delete;

    const QStringList &messages() const;
    // The messages one per line, for a failure report.
    QString joined() const;

private:
    QtMessageHandler m_previous = nullptr;
};

} // namespace tallyvane::test
