#pragma once

#include "domain/AIProvider.h"
#include "domain/ConnectionMode.h"

#include <QString>
#include <QWidget>

class QLabel;

namespace tallyvane {

class ProviderLogo;
class ReadyCheckMark;

// Step 5: the account was created. A large check mark, what happens next, and a summary of the new account.
class ReadyPage : public QWidget {
    Q_OBJECT

public:
    static constexpr int kHeadlinePixelSize = 28;
    static constexpr int kSummaryMaximumWidth = 520;
    static constexpr int kSummaryRadius = 16;
    static constexpr int kSummaryInset = 16;
    static constexpr qreal kSummaryFillOpacity = 0.06;

    struct Input {
        AIProvider provider = AIProvider::openAI;
        QString label;
        ConnectionMode connectionMode = ConnectionMode::mock;
        bool hasMetadata = false;
    };

    explicit ReadyPage(const Input &input, QWidget *parent = nullptr);
    void setInput(const Input &input);
    ReadyCheckMark *checkMark() const { return m_check; }
    // The headline as it now reads ("Nice \u2014 your account is ready", say).
    QString headline() const;

private:
    ReadyCheckMark *m_check;
    QLabel *m_headline;
    QLabel *m_hint;
    ProviderLogo *m_logo;
    QLabel *m_name;
    QLabel *m_summary;
    QLabel *m_status;
};

} // namespace tallyvane
