#pragma once

#include "ui/editor/EditorSection.h"

#include <QWidget>

#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tallyvane {

class BusyFocus;

class EditorTile;
class ProminentButton;
class RoundedBox;

// How the account gets its numbers: the provider-page tile and either the official key or manual tracking, the
// panel of the chosen way, the connection test's message, the sample-data switch and the security note.
class AuthenticationSection : public QWidget {
    Q_OBJECT

public:
    struct Callbacks {
        std::function<void()> onOpenProviderPage;
        std::function<void()> onChooseSecondTile;
        std::function<void()> onTestConnection;
        std::function<void()> onRefreshConnection;
        std::function<void()> onLogout;
        EditorEdit onEdit;
    };

    explicit AuthenticationSection(Callbacks callbacks, QWidget *parent = nullptr);

    void setInput(const EditorSectionInput &input);
    // The tile of the chosen way of connecting, or the first tile when neither is chosen (a sample account).
    QWidget *chosenTile() const;

private:
    QWidget *buildProviderPanel();
    QWidget *buildKeyPanel();
    void run(const std::function<void()> &callback) const;

    Callbacks m_callbacks;
    EditorTile *m_pageTile = nullptr;
    EditorTile *m_secondTile = nullptr;
    RoundedBox *m_providerPanel = nullptr;
    QLabel *m_providerPanelTitle = nullptr;
    ProminentButton *m_openButton = nullptr;
    QPushButton *m_panelRefreshButton = nullptr;
    RoundedBox *m_keyPanel = nullptr;
    QLineEdit *m_keyField = nullptr;
    QLabel *m_keyNote = nullptr;
    QPushButton *m_testButton = nullptr;
    BusyFocus *m_busyFocus = nullptr;
    QPushButton *m_keyRefreshButton = nullptr;
    QPushButton *m_logoutButton = nullptr;
    QLabel *m_testMessage = nullptr;
    QCheckBox *m_sampleToggle = nullptr;
    QLabel *m_sampleNote = nullptr;
    // The message last shown, and the key it was the result for while "Test connection" tells it.
    std::optional<QString> m_shownMessage;
    std::optional<QString> m_resultKey;
    bool m_updating = false;
};

} // namespace tallyvane
