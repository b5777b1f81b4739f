/*
 * Declares the connection panel's sizes, its Input (compared field by field through the defaulted
 * ==) and its three callbacks, which the panel checks before calling.
 */
#pragma once

#include "domain/SyncStatus.h"
#include "ui/theme/RoundedBox.h"

#include <QColor>
#include <QString>

#include <functional>

class QLabel;
class QPushButton;

namespace tallyvane {

class ProminentButton;
class StatusBadge;
class SymbolView;

// How the account gets its numbers (a tile, a title and a sentence per connection mode, beside its status), with
// the refresh, edit and sign-out buttons.
class ConnectionPanel : public RoundedBox {
    Q_OBJECT

public:
    static constexpr int kRadius = 14;
    static constexpr int kPadding = 16;
    static constexpr int kRowSpacing = 12;
    // The tile is always this square size, whatever the icon.
    static constexpr int kIconTileSize = 36;
    static constexpr int kIconTileRadius = 10;
    // The tile fill is the input colour at this opacity.
    static constexpr qreal kIconTileOpacity = 0.12;
    static constexpr int kTextSpacing = 3;
    static constexpr int kButtonSpacing = 8;

    struct Input {
        QString icon;
        QColor color;
        QString title;
        QString message;
        SyncStatus status = SyncStatus::current;
        // "Smart refresh", or "Refreshing" while disabled.
        QString refreshTitle;
        bool refreshEnabled = true;
        // By default the edit button is shown and sign-out is hidden; the input must ask for
        // sign-out.
        bool showsEditConnection = true;
        bool showsSignOut = false;

        bool operator==(const Input &) const = default;
    };

    // Any callback may be left empty; its button then does nothing when clicked.
    struct Callbacks {
        std::function<void()> onRefresh;
        std::function<void()> onEdit;
        std::function<void()> onSignOut;
    };

    ConnectionPanel(const Input &input, const Callbacks &callbacks, QWidget *parent = nullptr);

    void setInput(const Input &input);
    // Replaces all three callbacks at once; a click after this calls the new ones.
    void setCallbacks(const Callbacks &callbacks) { m_callbacks = callbacks; }
    const Input &input() const { return m_input; }

private:
    Input m_input;
    Callbacks m_callbacks;
    RoundedBox *m_iconTile;
    SymbolView *m_icon;
    QLabel *m_title;
    QLabel *m_message;
    StatusBadge *m_status;
    ProminentButton *m_refresh;
    QPushButton *m_editConnection;
    QPushButton *m_signOut;
};

} // namespace tallyvane
