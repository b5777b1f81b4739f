/*
 * Catches the X11 window manager's delete request for a main window that a modal sheet blocks, and
 * closes that window itself. The default constructor interns the two protocol atoms on the
 * application's xcb connection and installs the filter only when both came back. The second
 * constructor takes the atoms it is given and installs the filter at once. Each native event then
 * passes through nativeEventFilter, which consumes only a matching request and queues the close
 * for later.
 */
#include "app/BlockedWindowClose.h"

#include "app/OpenSheet.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#ifdef TALLYVANE_X11
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>
#endif

#include <cstdlib>

namespace tallyvane {

#ifdef TALLYVANE_X11
namespace {

// Asks the server for the atom of this name, creating it if absent (only_if_exists is 0); answers
// 0 when no reply comes.
quint32 internedAtom(xcb_connection_t *connection, const char *name)
{
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, quint16(qstrlen(name)), name);
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    if (!reply)
        return 0;
    const quint32 atom = reply->atom;
    // The reply is allocated by xcb and belongs to the caller, so it is freed once the atom is
    // read.
    std::free(reply);
    return atom;
}

} // namespace
#endif

BlockedWindowClose::BlockedWindowClose()
{
#ifdef TALLYVANE_X11
    const auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    // No X11 connection: no filter is installed, so nothing is watched.
    if (!connection)
        return;
    m_protocolsAtom = internedAtom(connection, "WM_PROTOCOLS");
    m_deleteWindowAtom = internedAtom(connection, "WM_DELETE_WINDOW");
    if (m_protocolsAtom && m_deleteWindowAtom)
        QCoreApplication::instance()->installNativeEventFilter(this);
#endif
}

BlockedWindowClose::BlockedWindowClose(quint32 protocolsAtom, quint32 deleteWindowAtom)
    : m_protocolsAtom(protocolsAtom)
    , m_deleteWindowAtom(deleteWindowAtom)
{
    QCoreApplication::instance()->installNativeEventFilter(this);
}

BlockedWindowClose::~BlockedWindowClose()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool BlockedWindowClose::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
#ifndef TALLYVANE_X11
    Q_UNUSED(eventType);
    Q_UNUSED(message);
    return false;
#else
    if (eventType != "xcb_generic_event_t" || !m_protocolsAtom)
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    // The top bit only marks an event sent by another client, as a window manager's is, so it is
    // masked off before the type is compared.
    if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
        return false;
    const auto *request = static_cast<const xcb_client_message_event_t *>(message);
    // A delete request is a 32-bit ClientMessage of type WM_PROTOCOLS whose first data word is the
    // delete atom.
    if (request->format != 32 || request->type != m_protocolsAtom || request->data.data32[0] != m_deleteWindowAtom)
        return false;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (!window->internalWinId() || quint32(window->internalWinId()) != request->window)
            continue;
        // A dialog, or a window with no sheet open, gets the request back through Qt's normal
        // handling by answering false.
        if (window->windowType() == Qt::Dialog || !openSheetOf(*window))
            return false;
        // After this event: the window may go, and its sheets with it.
        QTimer::singleShot(0, window, [target = QPointer<QWidget>(window)] {
            if (target)
                target->close();
        });
        // Answering true consumes the event, so Qt never sees the request it would drop.
        return true;
    }
    return false;
#endif
}

} // namespace tallyvane
