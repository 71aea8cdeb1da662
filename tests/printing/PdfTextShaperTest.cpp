#include "printing/PdfTextShaper.h"

#include "HostTool.h"
#include "printing/PdfFaces.h"
#include "printing/ReportFace.h"

#include <QFont>
#include <QTextLayout>
#include <cmath>
#include <gtest/gtest.h>

namespace despachos {
namespace {

// A document of one page whose items are shaped one by one, each in the report face at 9 points
// (180 twips) unless it says otherwise.
class Shaping : public ::testing::Test {
protected:
    Shaping() {
        m_document.reset(QPageSize::Letter, QPageLayout::Portrait);
        m_document.beginPage();
    }

    ReportDrawItem item(const QString& text, int width = 9000, quint16 flags = 0, bool bold = false) {
        QFont font(ReportFace::family());
        font.setPixelSize(180);
        font.setBold(bold);
        ReportDrawItem item;
        item.font = quint8(m_document.fontIndex(font));
        item.width = width;
        item.height = 2000;
        item.flags = flags;
        m_document.setText(item, text);
        return item;
    }

    const PdfTextShaper::Shaped& shape(const ReportDrawItem& item) {
        return m_shaper.shaped(item, m_document.text(item));
    }

    // What a line's glyphs read back as, through their faces' map to the characters.
    QString readBack(const PdfTextShaper::Shaped& shaped, const PdfTextShaper::Line& line) {
        QString text;
        for (size_t i = line.first; i < line.first + line.count; ++i) {
            const PdfTextShaper::Glyph& glyph = shaped.glyphs[i];
            text += m_faces.face(glyph.face).textOf.value(glyph.glyph);
        }
        return text;
    }

    ReportDocument m_document;
    PdfFaces m_faces;
    PdfTextShaper m_shaper{m_document, m_faces};
};

// Where Qt's layout puts each of its glyphs, left to right.
std::vector<float> glyphPositions(const QTextLayout& layout) {
    std::vector<float> positions;
    for (const QGlyphRun& run : layout.glyphRuns()) {
        for (const QPointF& position : run.positions())
            positions.push_back(float(position.x()));
    }
    return positions;
}

TEST_F(Shaping, PlainTextStandsWhereQtsLayoutPutsIt) {
    // The plain path (HarfBuzz directly) against Qt's own layout of the same text and font.
    if (test::underWine())
        GTEST_SKIP() << "Qt's layout through the offscreen plug-in's font engine under wine puts every glyph "
                        "on a whole pixel, where HarfBuzz's advances are unrounded";
    for (const QString& text : {QStringLiteral("AVATAR Tío 1,234.50"), QStringLiteral("WAVE, To. Yo; fi ffl"),
                                QStringLiteral("  blancos delante")}) {
        const ReportDrawItem plain = item(text);
        const PdfTextShaper::Shaped& shaped = shape(plain);
        ASSERT_EQ(shaped.lines.size(), 1U) << text.toStdString();
        QTextLayout layout(text, m_document.font(plain.font));
        layout.beginLayout();
        QTextLine line = layout.createLine();
        line.setLineWidth(plain.width);
        layout.endLayout();
        EXPECT_NEAR(shaped.lines[0].width, line.naturalTextWidth(), 0.5) << text.toStdString();
        const std::vector<float> expected = glyphPositions(layout);
        ASSERT_EQ(shaped.glyphs.size(), expected.size()) << text.toStdString();
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_NEAR(shaped.glyphs[i].x, expected[i], 0.5) << text.toStdString() << " glyph " << i;
        EXPECT_EQ(readBack(shaped, shaped.lines[0]), text);
    }
}

TEST_F(Shaping, WrappedTextBreaksIntoWholeLinesWithinTheWidth) {
    const QString text = QStringLiteral("ENTREGAR EN BODEGA TRASERA ANTES DE LAS DIEZ\nLLAMAR AL LLEGAR");
    const ReportDrawItem wrapped = item(text, 2500, ReportDrawItem::WordWrap);
    const PdfTextShaper::Shaped& shaped = shape(wrapped);
    const PdfTextShaper::FontUse& use = m_shaper.fontUse(wrapped.font);
    ASSERT_GE(shaped.lines.size(), 4U);
    QStringList lines;
    for (size_t i = 0; i < shaped.lines.size(); ++i) {
        const PdfTextShaper::Line& line = shaped.lines[i];
        EXPECT_LE(line.width, wrapped.width + 0.5);
        if (i > 0) {
            // Each line starts on a whole twip after the leading, as QPainter::drawText puts it.
            const PdfTextShaper::Line& before = shaped.lines[i - 1];
            EXPECT_DOUBLE_EQ(line.top, std::ceil(before.top + use.ascent + use.descent + use.leading));
            EXPECT_EQ(line.first, before.first + before.count);
        }
        lines << readBack(shaped, line).trimmed();
    }
    EXPECT_EQ(lines.join(' '), QString(text).replace('\n', ' '));
    EXPECT_EQ(lines.last(), QStringLiteral("LLAMAR AL LLEGAR")) << "the line break starts a line";
    EXPECT_DOUBLE_EQ(shaped.height, shaped.lines.back().top + use.ascent + use.descent);
}

TEST_F(Shaping, EveryCharacterKeepsItsOwnCodeWhateverFaceDrawsIt) {
    // Characters of both planes, some that only a fallback face draws and some that no face may
    // have: each reads back as itself, and two different ones never share a code.
    const QStringList texts = {QStringLiteral("東京 😀"), QStringLiteral("A東京B"),
                               QStringLiteral("Clave \U0001D11E\U0001D122 fin"),
                               QStringLiteral("😀 東京 𝄞 京東"), QStringLiteral("Ñandú ½ €")};
    QHash<QPair<int, quint32>, QString> seen;
    for (const QString& text : texts) {
        const PdfTextShaper::Shaped& shaped = shape(item(text));
        ASSERT_EQ(shaped.lines.size(), 1U);
        EXPECT_EQ(readBack(shaped, shaped.lines[0]), text);
        for (const PdfTextShaper::Glyph& glyph : shaped.glyphs) {
            const QString characters = m_faces.face(glyph.face).textOf.value(glyph.glyph);
            const auto key = qMakePair(glyph.face, glyph.glyph);
            EXPECT_EQ(seen.value(key, characters), characters) << text.toStdString();
            seen.insert(key, characters);
        }
    }
}

TEST_F(Shaping, TheSameTextGetsTheSameCodesInAnotherRun) {
    // The codes of missing characters follow the order they are met in, not a hash's order.
    const QString text = QStringLiteral("東京 😀 \U0001D11E\U0001D122");
    const auto codesOf = [&text](ReportDocument& document) {
        PdfFaces faces;
        PdfTextShaper shaper(document, faces);
        QFont font(ReportFace::family());
        font.setPixelSize(180);
        ReportDrawItem item;
        item.font = quint8(document.fontIndex(font));
        item.width = 9000;
        document.setText(item, text);
        std::vector<std::pair<int, quint32>> codes;
        for (const PdfTextShaper::Glyph& glyph : shaper.shaped(item, text).glyphs)
            codes.emplace_back(glyph.face, glyph.glyph);
        return codes;
    };
    const auto first = codesOf(m_document);
    for (int run = 0; run < 5; ++run) {
        ReportDocument other;
        other.reset(QPageSize::Letter, QPageLayout::Portrait);
        other.beginPage();
        EXPECT_EQ(codesOf(other), first) << "run " << run;
    }
}

TEST_F(Shaping, GlyphsAreMarkedUsedInTheirFaceForTheSubset) {
    const PdfTextShaper::Shaped& shaped = shape(item(QStringLiteral("Ruta 12")));
    ASSERT_FALSE(shaped.glyphs.empty());
    for (const PdfTextShaper::Glyph& glyph : shaped.glyphs) {
        const std::vector<quint32> used = m_faces.face(glyph.face).usedCodes();
        EXPECT_NE(std::find(used.begin(), used.end(), glyph.glyph), used.end()) << glyph.glyph;
    }
    // A style the face has is not imitated: the bold face draws bold text.
    const PdfTextShaper::Shaped& bold = shape(item(QStringLiteral("Ruta 12"), 9000, 0, true));
    ASSERT_FALSE(bold.glyphs.empty());
    EXPECT_FALSE(bold.glyphs[0].emboldened);
    EXPECT_NE(bold.glyphs[0].face, shaped.glyphs[0].face);
}

} // namespace
} // namespace despachos
