#include "widgets/TextWidth.h"

#include <QFont>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <gtest/gtest.h>

namespace despachos {
namespace {

QFont scaled(const QFont& font, qreal times) {
    QFont larger = font;
    larger.setPointSizeF(font.pointSizeF() * times);
    return larger;
}

// A box sized from its font keeps that size as its font grows (a larger system font, a larger
// scale), and gives it back as the font shrinks again.
TEST(TextWidth, BoxesFollowTheirFont) {
    QLineEdit scanner;
    QLineEdit number;
    QPlainTextEdit notes;
    KeepWidthFor(&scanner, QStringLiteral("FQ-123456"));
    KeepWidthFor(&number, QStringLiteral("00000000"), TextWidthBound::AtMost);
    KeepLinesFor(&notes, 4);
    const QFont usual = scanner.font();
    for (const qreal times : {1.0, 2.0, 1.0}) {
        for (QWidget* box :
             {static_cast<QWidget*>(&scanner), static_cast<QWidget*>(&number), static_cast<QWidget*>(&notes)})
            box->setFont(scaled(usual, times));
        const QFontMetrics metrics(scaled(usual, times));
        EXPECT_GT(scanner.minimumWidth(), metrics.horizontalAdvance(QStringLiteral("FQ-123456"))) << times;
        EXPECT_EQ(scanner.minimumWidth(), WidthFor(&scanner, QStringLiteral("FQ-123456"))) << times;
        EXPECT_EQ(number.maximumWidth(), WidthFor(&number, QStringLiteral("00000000"))) << times;
        EXPECT_GE(notes.height(), 4 * metrics.lineSpacing()) << times;
        EXPECT_EQ(notes.minimumHeight(), notes.maximumHeight()) << times;
    }
}

} // namespace
} // namespace despachos
