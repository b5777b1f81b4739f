#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace tallyvane {

class BusyFocus;

class SymbolLabel;

// The organization admin key: a masked field, paste and test buttons, the check's progress and result, and a way
// to manual setup instead.
class ApiKeyBlock : public QWidget {
    Q_OBJECT

public:
    static constexpr int kRadius = 14;
    static constexpr qreal kFillOpacity = 0.08;
    static constexpr int kInset = 14;

    struct Input {
        QString apiKey;
        bool isTesting = false;
        bool verified = false;
        std::optional<QString> message;
        // The message tells of a check that failed.
        bool failed = false;
    };

    struct Callbacks {
        std::function<void(const QString &)> onKeyChanged;
        std::function<void()> onPaste;
        std::function<void()> onTest;
        std::function<void()> onCancel;
        std::function<void()> onManualInstead;
    };

    ApiKeyBlock(const Input &input, Callbacks callbacks, QWidget *parent = nullptr);
    void setInput(const Input &input);

    QLineEdit *keyField() const { return m_field; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Callbacks m_callbacks;
    QLineEdit *m_field;
    QPushButton *m_test;
    BusyFocus *m_busyFocus;
    QProgressBar *m_progress;
    QPushButton *m_cancel;
    QLabel *m_message;
};

} // namespace tallyvane
