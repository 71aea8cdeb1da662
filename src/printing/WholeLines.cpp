#include "printing/WholeLines.h"

#include <QFontMetricsF>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>
#include <cmath>

namespace despachos {

namespace {

const QChar Ellipsis(0x2026);

// Where the lines of a text stand in a box.
struct Fit {
    qsizetype cut = -1;      // the start of the first line left out; -1 when every line fits
    qsizetype lastStart = 0; // the start of the last line shown
    bool lastWithin = true;  // the last line shown is no wider than the box
};

// `laidOut` is the text with its line ends as Qt's line separators.
Fit fitOf(const QFont& font, int width, int height, const QString& laidOut) {
    QTextLayout layout(laidOut, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    const QFontMetricsF metrics(font);
    const double lineHeight = metrics.ascent() + metrics.descent();
    layout.beginLayout();
    double y = -metrics.leading();
    Fit fit;
    for (int index = 0;; ++index) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(std::max(0, width));
        y = std::ceil(y + metrics.leading());
        if (index > 0 && y + lineHeight > height) {
            fit.cut = line.textStart();
            break;
        }
        fit.lastStart = line.textStart();
        fit.lastWithin = line.naturalTextWidth() <= std::max(0, width);
        y += lineHeight;
    }
    layout.endLayout();
    return fit;
}

bool isBreak(QChar c) {
    return c.isSpace() || c == QChar::LineSeparator;
}

// `end` moved back over the blanks and line ends before it.
qsizetype withoutBlanks(const QString& laidOut, qsizetype end) {
    while (end > 0 && isBreak(laidOut.at(end - 1)))
        --end;
    return end;
}

// Where the last line shown ends once it gives way to the ellipsis: before its last word, or
// before the last letter of a line that is a single word.
qsizetype shorter(const QString& laidOut, qsizetype lineStart, qsizetype end) {
    qsizetype blank = end - 1;
    while (blank > lineStart && !isBreak(laidOut.at(blank)))
        --blank;
    if (blank > lineStart)
        return withoutBlanks(laidOut, blank);
    QTextBoundaryFinder letters(QTextBoundaryFinder::Grapheme, laidOut);
    letters.setPosition(end);
    return std::max(lineStart, letters.toPreviousBoundary());
}

} // namespace

QString WholeLines(const QFont& font, int width, int height, const QString& text) {
    if (text.isEmpty())
        return text;
    QString laidOut = text;
    laidOut.replace(QLatin1Char('\n'), QChar::LineSeparator);
    const Fit whole = fitOf(font, width, height, laidOut);
    if (whole.cut < 0)
        return text;
    qsizetype end = withoutBlanks(laidOut, whole.cut);
    for (;;) {
        // The shown text is its own test: laid out again, it must keep to the lines shown.
        const Fit shown = fitOf(font, width, height, laidOut.left(end) + Ellipsis);
        if ((shown.cut < 0 && shown.lastWithin) || end <= whole.lastStart)
            return text.left(end) + Ellipsis;
        end = shorter(laidOut, whole.lastStart, end);
    }
}

} // namespace despachos
