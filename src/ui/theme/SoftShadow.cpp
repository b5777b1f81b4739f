/*
 * Turns a drawing's alpha into a blurred, coloured shadow image of the same size and scale, and
 * makes the transparent images such drawings go into. cast copies the alpha into a float buffer
 * and runs the three box radii from boxRadii over it. Each box is one blurLine pass along every
 * row, then one along every column. Finally it writes the colour scaled by the blurred alpha.
 */
#include "ui/theme/SoftShadow.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace tallyvane::SoftShadow {

namespace {

constexpr int kBoxes = 3;

// The half widths of three boxes whose blurs in turn come closest to a Gaussian of this standard deviation.
std::array<int, kBoxes> boxRadii(qreal sigma)
{
    const qreal ideal = std::sqrt(12.0 * sigma * sigma / kBoxes + 1.0);
    int lower = int(std::floor(ideal));
    if (lower % 2 == 0)
        --lower;
    lower = std::max(lower, 1);
    // For sigma 2: ideal is sqrt(17), about 4.12, which floors to 4 and is made odd as 3;
    // lowerCount is -24 / -16 = 1.5, which rounds to 2, so the widths 3, 3, 5 give radii 1, 1, 2.
    const qreal lowerCount
        = (12.0 * sigma * sigma - kBoxes * lower * lower - 4.0 * kBoxes * lower - 3.0 * kBoxes) / (-4.0 * lower - 4.0);
    // A count of 3 or more gives every box the lower width; 0 or less gives every box lower + 2.
    const int count = int(std::lround(lowerCount));
    std::array<int, kBoxes> radii {};
    for (int index = 0; index < kBoxes; ++index)
        radii[index] = ((index < count ? lower : lower + 2) - 1) / 2;
    return radii;
}

// One box blur of `count` values `stride` apart, with nothing beyond either end.
void blurLine(float *values, int count, int stride, int radius, std::vector<float> &sums)
{
    // The prefix sums are taken before any value is overwritten in the same line; the caller's
    // buffer is reused for every line.
    sums.assign(size_t(count) + 1, 0.0f);
    for (int index = 0; index < count; ++index)
        sums[size_t(index) + 1] = sums[size_t(index)] + values[size_t(index) * size_t(stride)];
    const float width = float(2 * radius + 1);
    for (int index = 0; index < count; ++index) {
        const int first = std::max(0, index - radius);
        const int last = std::min(count, index + radius + 1);
        // The divisor stays the full width near the ends, so places past either end count as zero
        // and the shadow fades out there.
        values[size_t(index) * size_t(stride)] = (sums[size_t(last)] - sums[size_t(first)]) / width;
    }
}

} // namespace

QImage cast(const QImage &drawing, const QColor &color, qreal radius)
{
    const QImage source = drawing.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int width = source.width();
    const int height = source.height();
    std::vector<float> alpha(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(source.constScanLine(y));
        for (int x = 0; x < width; ++x)
            alpha[size_t(y) * size_t(width) + size_t(x)] = float(qAlpha(line[x]));
    }
    // Sigma is in device pixels: a radius of 8 at a ratio of 2 gives sigma 8. Below 0.5 the blur
    // is skipped and the alpha passes through unchanged.
    const qreal sigma = radius / 2.0 * source.devicePixelRatio();
    if (sigma >= 0.5 && width > 0 && height > 0) {
        std::vector<float> sums;
        for (const int box : boxRadii(sigma)) {
            for (int y = 0; y < height; ++y)
                blurLine(alpha.data() + size_t(y) * size_t(width), width, 1, box, sums);
            for (int x = 0; x < width; ++x)
                blurLine(alpha.data() + x, height, width, box, sums);
        }
    }
    QImage shadow(source.size(), QImage::Format_ARGB32_Premultiplied);
    shadow.setDevicePixelRatio(source.devicePixelRatio());
    const QColor rgb = color.toRgb();
    // Alpha readings run 0 to 255, so share ends in 0 to 1, scaled by the colour's own alpha. A
    // fully covered pixel under a colour of alpha 0.5 gets share 0.5 and alpha lround(127.5) =
    // 128. The clamp holds float sums at 1.
    const float strength = float(rgb.alphaF()) / 255.0f;
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(shadow.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const float share = std::clamp(alpha[size_t(y) * size_t(width) + size_t(x)] * strength, 0.0f, 1.0f);
            // Premultiplied output: each channel is scaled by the same share as the alpha.
            line[x] = qRgba(int(std::lround(rgb.red() * share)), int(std::lround(rgb.green() * share)),
                int(std::lround(rgb.blue() * share)), int(std::lround(255 * share)));
        }
    }
    return shadow;
}

QImage clearImage(const QSizeF &size, qreal devicePixelRatio)
{
    QImage image((size * devicePixelRatio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    // A new QImage's pixels start uninitialised, so this fill is what makes it clear.
    image.fill(Qt::transparent);
    return image;
}

} // namespace tallyvane::SoftShadow
