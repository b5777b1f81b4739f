#pragma once

#include <QString>
#include <QWidget>

class QLabel;

namespace tallyvane {

// The question that opens a page and one line of guidance under it; read out as one heading.
class StepHeading : public QWidget {
    Q_OBJECT

public:
    static constexpr int kTitlePixelSize = 25;

    struct Input {
        QString title;
        QString subtitle;
    };

    explicit StepHeading(const Input &input, QWidget *parent = nullptr);
    void setInput(const Input &input);

private:
    QLabel *m_title;
    QLabel *m_subtitle;
};

} // namespace tallyvane
