#pragma once

#include "domain/ProviderConnectionMetadata.h"

#include <QWidget>

class QLabel;

namespace tallyvane {

// What a successful connection check detected: the organization's name when it gave one, and how many quota
// ceilings it exposed.
class MetadataPanel : public QWidget {
    Q_OBJECT

public:
    static constexpr int kRadius = 12;
    static constexpr qreal kFillOpacity = 0.08;
    static constexpr int kInset = 12;

    struct Input {
        ProviderConnectionMetadata metadata;
    };

    explicit MetadataPanel(const Input &input, QWidget *parent = nullptr);
    void setInput(const Input &input);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_name;
    QLabel *m_ceilings;
};

} // namespace tallyvane
