#pragma once

#include <QAbstractNativeEventFilter>
#include <QtGlobal>

class QWidget;

namespace tallyvane {

// The desktop's close button on a main window that one of its sheets blocks (the first-run wizard, the editor, a
// question). Qt drops that request on X11, since a modal window blocks its parent's close events, so the app could
// not be ended from it. The request is taken here before Qt drops it and the window is closed as Close Window does:
// the last one through the quit path, which leaves a sheet's saved state as it is. Elsewhere than on X11 it does
// nothing.
class BlockedWindowClose : public QAbstractNativeEventFilter {
public:
    // Watches the X11 connection of the application, when it has one.
    BlockedWindowClose();
    // Watches events with these atoms for WM_PROTOCOLS and WM_DELETE_WINDOW, without a connection of its own.
    BlockedWindowClose(quint32 protocolsAtom, quint32 deleteWindowAtom);
    ~BlockedWindowClose() override;

    BlockedWindowClose(const BlockedWindowClose &) = delete;
    BlockedWindowClose &operator=(const BlockedWindowClose &) = delete;

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    quint32 m_protocolsAtom = 0;
    quint32 m_deleteWindowAtom = 0;
};

} // namespace tallyvane
