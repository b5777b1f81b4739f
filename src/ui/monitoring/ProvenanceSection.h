#pragma once

#include <QString>
#include <QWidget>

#include <vector>

class QGridLayout;
class QLabel;

namespace tallyvane {

class SectionHeading;

// "Data source": where the numbers come from, as labelled rows in a section box, and the consumer-access note
// when it applies.
class ProvenanceSection : public QWidget {
    Q_OBJECT

public:
    static constexpr int kBoxRadius = 14;
    static constexpr int kBoxPadding = 16;
    static constexpr int kBoxSpacing = 8;
    static constexpr int kSectionSpacing = 10;

    struct Row {
        QString label;
        QString value;

        bool operator==(const Row &) const = default;
    };

    struct Input {
        std::vector<Row> rows;
        bool showsConsumerNote = false;

        bool operator==(const Input &) const = default;
    };

    explicit ProvenanceSection(const Input &input, QWidget *parent = nullptr);

    void setInput(const Input &input);
    const Input &input() const { return m_input; }

    static QString titleText();
    static QString subtitleText();
    static QString consumerNoteText();
    // What a screen reader reads for a row's value: the key with it.
    static QString accessibleValue(const Row &row);

private:
    Input m_input;
    QGridLayout *m_rows;
    std::vector<std::pair<QLabel *, QLabel *>> m_rowLabels;
    QLabel *m_note;
};

} // namespace tallyvane
