/*
 * Turns database colour integers into QColor and picks black or white text by WCAG luminance
 * contrast.
 */
#include "widgets/DbColor.h"

#include <algorithm>
#include <cmath>

namespace despachos {

namespace {

double relativeLuminance(const QColor& colour) {
    const auto linear = [](double channel) {
        // Undoes the sRGB gamma of one channel, given from 0 to 1.
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    const QColor rgb = colour.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}

} // namespace

double ContrastRatio(const QColor& first, const QColor& second) {
    const double a = relativeLuminance(first);
    const double b = relativeLuminance(second);
    // The +0.05 keeps black on black finite: (0 + 0.05) / (0 + 0.05) = 1.
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

QColor TextColorOn(const QColor& background) {
    const QColor black(Qt::black);
    const QColor white(Qt::white);
    // A tie goes to black.
    return ContrastRatio(background, black) >= ContrastRatio(background, white) ? black : white;
}

QColor ColorFromDb(qint64 value) {
    if (value < 0 || value > 0xFFFFFF)
        return QColor();
    // The low byte is red: 255 gives (255, 0, 0).
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

} // namespace despachos
