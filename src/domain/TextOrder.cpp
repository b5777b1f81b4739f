#include "domain/TextOrder.h"

#include <QList>

#include <algorithm>

namespace tallyvane {

bool codePointLess(const QString &left, const QString &right)
{
    // UTF-16 unit order puts supplementary characters before U+E000..U+FFFF; code points do not.
    const QList<uint> leftPoints = left.toUcs4();
    const QList<uint> rightPoints = right.toUcs4();
    return std::lexicographical_compare(leftPoints.begin(), leftPoints.end(), rightPoints.begin(), rightPoints.end());
}

std::vector<QString> sortedDistinctTexts(std::vector<QString> texts)
{
    std::sort(texts.begin(), texts.end(), codePointLess);
    texts.erase(std::unique(texts.begin(), texts.end()), texts.end());
    return texts;
}

} // namespace tallyvane
