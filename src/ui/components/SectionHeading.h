#pragma once

#include <QString>
#include <QWidget>

class QLabel;

namespace tallyvane {

// The title and subtitle over a section; both lines always show, an empty subtitle included.
class SectionHeading : public QWidget {
    Q_OBJECT

public:
    struct Input {
        QString title;
        QString subtitle;
    };

    // Whether the subtitle keeps to one line, asking for its whole width, or wraps at words to the width it gets.
    enum class SubtitleLines { one, wrapped };

    explicit SectionHeading(
        const Input &input, SubtitleLines subtitleLines = SubtitleLines::one, QWidget *parent = nullptr);

    void setInput(const Input &input);
    const Input &input() const { return m_input; }

private:
    Input m_input;
    QLabel *m_title;
    QLabel *m_subtitle;
};

} // namespace tallyvane
