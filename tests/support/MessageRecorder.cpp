/*
 * Installs a handler that appends each message to one file-level list, which is cleared on
 * construction; the destructor reinstates the earlier handler, so instances must not overlap.
 */
#include "support/MessageRecorder.h"

namespace tallyvane::test {

namespace {

QStringList recorded;

void record(QtMsgType, const QMessageLogContext &, const QString &message)
{
    recorded.append(message);
}

} // namespace

MessageRecorder::MessageRecorder()
{
    recorded.clear();
    m_previous = qInstallMessageHandler(record);
}

MessageRecorder::~MessageRecorder()
{
    qInstallMessageHandler(m_previous);
}

const QStringList &MessageRecorder::messages() const
{
    return recorded;
}

QString MessageRecorder::joined() const
{
    return recorded.join(QLatin1Char('\n'));
}

} // namespace tallyvane::test
