#pragma once

#include "domain/AIProvider.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tallyvane {

class ProviderLogo;
class SymbolLabel;

// Step 3: the account's name, with examples, the duplicate-name warning and a preview of the new account.
class NamePage : public QWidget {
    Q_OBJECT

public:
    static constexpr int kPreviewRadius = 14;
    static constexpr int kPreviewInset = 14;
    static constexpr qreal kPreviewFillOpacity = 0.06;
    static constexpr int kPreviewLogoSize = 20;

    struct Input {
        AIProvider provider = AIProvider::openAI;
        QString label;
        std::optional<QString> validationMessage;
        bool isDuplicateName = false;
    };

    struct Callbacks {
        std::function<void(const QString &)> onLabelChanged;
        std::function<void()> onUseAnyway;
    };

    NamePage(const Input &input, Callbacks callbacks, QWidget *parent = nullptr);
    void setInput(const Input &input);

    QLineEdit *labelField() const { return m_field; }
    QWidget *validationLabel() const;
    // Scrolls the page's message into view when the page scrolls.
    void revealValidationMessage();

private:
    Callbacks m_callbacks;
    QLineEdit *m_field;
    QLabel *m_examples;
    SymbolLabel *m_validation;
    QWidget *m_duplicateRow;
    ProviderLogo *m_previewLogo;
    QLabel *m_preview;
};

} // namespace tallyvane
