#include "printing/WholeLines.h"

#include <QFontMetricsF>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>
#include <cmath>

namespace despachos {

QString WholeLines(const QFont& font, int width, int height, const QString& text) {
    if (text.isEmpty())
        return text;
    QString laidOut = text;
    laidOut.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(laidOut, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    const QFontMetricsF metrics(font);
    const double lineHeight = metrics.ascent() + metrics.descent();
    layout.beginLayout();
    double y = -metrics.leading();
    int cut = -1;
    for (int index = 0;; ++index) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(std::max(0, width));
        y = std::ceil(y + metrics.leading());
        if (index > 0 && y + lineHeight > height) {
            cut = line.textStart();
            break;
        }
        y += lineHeight;
    }
    layout.endLayout();
    if (cut < 0)
        return text;
    while (cut > 0 && (laidOut.at(cut - 1).isSpace() || laidOut.at(cut - 1) == QChar::LineSeparator))
        --cut;
    return text.left(cut);
}

} // namespace despachos
