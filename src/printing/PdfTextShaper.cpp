#include "printing/PdfTextShaper.h"

#include "printing/PdfFaces.h"
#include "printing/PdfFile.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <iterator>

namespace despachos {

namespace {

constexpr qsizetype ShapedTextsKept = 4096; // for each font

PdfTextShaper::FontUse fontUseOf(const QFont& font) {
    PdfTextShaper::FontUse use;
    use.size = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * pdf::TwipsPerPoint;
    const QFontMetricsF metrics(font);
    use.ascent = metrics.ascent();
    use.descent = metrics.descent();
    use.leading = metrics.leading();
    use.bold = font.weight() >= QFont::DemiBold;
    use.italic = font.style() != QFont::StyleNormal;
    return use;
}

// The characters starting at `position`: a surrogate pair whole when it ends before `end`.
int characterSize(const QString& text, int position, int end) {
    return text.at(position).isHighSurrogate() && position + 1 < end ? 2 : 1;
}

// The stand-in's boxes of a cluster (a letter with its marks, and a dotted circle the shaper may
// put in) all look alike, and the layout gives each character of the cluster some of them: the
// cluster's characters go to its boxes one by one, in order, the last box taking any left over,
// so that no box between two others reads as nothing.
class BoxCluster {
public:
    // The next character and the boxes the layout gives it (none when a face draws it).
    void add(const QString& characters, std::vector<size_t>& boxes, std::vector<QString>& textOfGlyph) {
        std::sort(boxes.begin(), boxes.end());
        if (boxes.empty() || m_boxes.empty() || boxes.front() != m_boxes.front())
            name(textOfGlyph);
        if (boxes.empty())
            return;
        std::vector<size_t> both;
        std::set_union(m_boxes.begin(), m_boxes.end(), boxes.begin(), boxes.end(), std::back_inserter(both));
        m_boxes.swap(both);
        m_characters.append(characters);
    }

    // Names the boxes of the cluster so far, and starts the next.
    void name(std::vector<QString>& textOfGlyph) {
        for (qsizetype i = 0; i < m_characters.size(); ++i)
            textOfGlyph[m_boxes[std::min(size_t(i), m_boxes.size() - 1)]] += m_characters[i];
        m_boxes.clear();
        m_characters.clear();
    }

private:
    std::vector<size_t> m_boxes; // by place on the line
    QStringList m_characters;
};

} // namespace

PdfTextShaper::PdfTextShaper(const ReportDocument& document, PdfFaces& faces)
    : m_document(document), m_faces(faces) {}

PdfTextShaper::~PdfTextShaper() = default;

const PdfTextShaper::FontUse& PdfTextShaper::fontUse(int font) {
    while (int(m_uses.size()) <= font)
        m_uses.push_back(fontUseOf(m_document.font(int(m_uses.size()))));
    return m_uses[size_t(font)];
}

const PdfTextShaper::Shaped& PdfTextShaper::shaped(const ReportDrawItem& item, const QString& text) {
    const FontUse& use = fontUse(item.font);
    const bool wrapped = item.flags & ReportDrawItem::WordWrap;
    // Columns of a list repeat their texts: each is shaped once, for each font (and width,
    // where it wraps).
    if (text.size() > 80) {
        m_scratch = shape(item, text, use, wrapped);
        return m_scratch;
    }
    const size_t slot = size_t(item.font) * 2 + (wrapped ? 1 : 0);
    if (slot >= m_shaped.size())
        m_shaped.resize(slot + 1);
    QHash<QString, Shaped>& known = m_shaped[slot];
    const QString key = wrapped ? QString::number(item.width) + QLatin1Char('|') + text : text;
    const auto found = known.constFind(key);
    if (found != known.constEnd())
        return found.value();
    // Bounded, so that a list of a hundred thousand different invoice numbers does not keep
    // them all: the texts that repeat (names, dates) come back soon after they are let go.
    if (known.size() > ShapedTextsKept)
        known.clear();
    return known.insert(key, shape(item, text, use, wrapped)).value();
}

// One layout for each font, used again for every text in it: the font is resolved once.
QTextLayout& PdfTextShaper::layoutFor(int font) {
    if (size_t(font) >= m_layouts.size())
        m_layouts.resize(size_t(font) + 1);
    std::unique_ptr<QTextLayout>& layout = m_layouts[size_t(font)];
    if (!layout) {
        layout = std::make_unique<QTextLayout>(QString(), m_document.font(font));
        layout->setCacheEnabled(true);
    }
    return *layout;
}

PdfTextShaper::Plain& PdfTextShaper::plainFor(int font, const FontUse& use) {
    if (size_t(font) >= m_plain.size())
        m_plain.resize(size_t(font) + 1);
    Plain& plain = m_plain[size_t(font)];
    if (plain.face < 0) {
        const QRawFont raw = QRawFont::fromFont(m_document.font(font));
        plain.face = m_faces.indexOf(raw);
        plain.shaper = std::make_unique<PlainShaper>(raw);
        const FontSubset& program = m_faces.face(plain.face).program;
        plain.emboldened = use.bold && !program.isBold();
        plain.slanted = use.italic && !program.isItalic();
    }
    return plain;
}

// Latin letters, digits and signs, all in the report face: what most cells of a list hold.
// Qt's layout shapes them with the same shaper and face, as one run on one line.
bool PdfTextShaper::shapePlain(const ReportDrawItem& item, const QString& text, const FontUse& use,
                               Shaped* shaped) {
    Plain& plain = plainFor(item.font, use);
    PdfFace& face = m_faces.face(plain.face);
    for (const QChar ch : text) {
        const char16_t unit = ch.unicode();
        if (unit < 0x20 || unit >= 0x300 || unit == 0xAD || face.glyphFor(unit) == 0)
            return false;
    }
    plain.shaper->shape(text, &m_plainGlyphs);
    const double scale = use.size / face.program.unitsPerEm();
    double width = 0;
    for (size_t i = 0; i < m_plainGlyphs.size(); ++i) {
        const PlainShaper::Glyph& glyph = m_plainGlyphs[i];
        face.use(glyph.glyph);
        shaped->glyphs.push_back({plain.face, glyph.glyph, float(glyph.x * scale), float(glyph.y * scale),
                                  float(face.advance(glyph.glyph) * scale), plain.emboldened, plain.slanted});
        const int end = i + 1 < m_plainGlyphs.size() ? m_plainGlyphs[i + 1].cluster : int(text.size());
        if (end > glyph.cluster && !face.textOf.contains(glyph.glyph))
            face.textOf.insert(glyph.glyph, text.mid(glyph.cluster, end - glyph.cluster));
        // A layout's natural width ends with the last glyph that is not a blank.
        if (!text.at(glyph.cluster).isSpace())
            width = (glyph.x + glyph.advance) * scale;
    }
    shaped->lines.push_back({0, width, 0, shaped->glyphs.size()});
    shaped->height = use.ascent + use.descent;
    return true;
}

PdfTextShaper::Shaped PdfTextShaper::shape(const ReportDrawItem& item, const QString& text,
                                           const FontUse& use, bool wrapped) {
    Shaped plain;
    if (!wrapped && shapePlain(item, text, use, &plain))
        return plain;
    QString laidOut = text;
    laidOut.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout& layout = layoutFor(item.font);
    layout.setText(laidOut);
    QTextOption option;
    option.setWrapMode(wrapped ? QTextOption::WordWrap : QTextOption::ManualWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    Shaped shaped;
    double y = -use.leading;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(std::max(0, item.width));
        y = std::ceil(y + use.leading);
        shaped.lines.push_back({y, line.naturalTextWidth(), shaped.glyphs.size(), 0});
        y += use.ascent + use.descent;
    }
    layout.endLayout();
    shaped.height = std::max(0.0, y);
    for (int index = 0; index < layout.lineCount(); ++index) {
        const QTextLine line = layout.lineAt(index);
        Line& placed = shaped.lines[size_t(index)];
        int length = line.textLength();
        // The separator ending a line is not drawn.
        while (length > 0 && laidOut.at(line.textStart() + length - 1) == QChar::LineSeparator)
            --length;
        placed.first = shaped.glyphs.size();
        if (length > 0)
            addGlyphs(layout, line, length, item.font, shaped.glyphs);
        placed.count = shaped.glyphs.size() - placed.first;
    }
    return shaped;
}

PdfTextShaper::RunFace PdfTextShaper::runFace(const QRawFont& raw, int font) {
    if (FontSubset::isStandIn(raw))
        return {plainFor(font, fontUse(font)).face, true};
    return {m_faces.indexOf(raw), false};
}

void PdfTextShaper::addGlyphs(QTextLayout& layout, const QTextLine& line, int length, int font,
                              std::vector<Glyph>& glyphs) {
    const FontUse& use = fontUse(font);
    const size_t first = glyphs.size();
    const double baseline = line.y() + line.ascent();
    const QList<QGlyphRun> runs = layout.glyphRuns(line.textStart(), length);
    for (const QGlyphRun& run : runs) {
        const RunFace drawn = runFace(run.rawFont(), font);
        PdfFace& face = m_faces.face(drawn.face);
        const bool emboldened = use.bold && !face.program.isBold();
        const bool slanted = use.italic && !face.program.isItalic();
        const QList<quint32> indexes = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        for (qsizetype i = 0; i < indexes.size(); ++i) {
            // The stand-in puts a mark's box over the box before it: one box shows both.
            if (drawn.standIn && i > 0 && std::abs(positions[i].x() - positions[i - 1].x()) < use.size / 2)
                continue;
            const quint32 glyph = drawn.glyph(indexes[i]);
            const double advance =
                drawn.standIn ? use.size : face.advance(glyph) * use.size / face.program.unitsPerEm();
            glyphs.push_back({drawn.face, glyph, float(positions[i].x() - line.x()),
                              float(positions[i].y() - baseline), float(advance), emboldened, slanted,
                              drawn.standIn});
            face.use(glyph);
        }
    }
    // The runs come by face; the file gets the glyphs in the order they stand on the line.
    std::stable_sort(glyphs.begin() + qsizetype(first), glyphs.end(),
                     [](const Glyph& a, const Glyph& b) { return a.x < b.x; });
    mapCharacters(layout, line.textStart(), length, line.x(), font, glyphs, first);
}

// Tells each glyph's face which characters the glyph stands for, for the map back to the text.
// Mostly one glyph is one character of the face's own character map, in order; where that is not
// so (ligatures, characters drawn by another glyph), the layout is asked for the glyphs of each
// character.
void PdfTextShaper::mapCharacters(QTextLayout& layout, int start, int length, double lineX, int font,
                                  std::vector<Glyph>& glyphs, size_t first) {
    const int end = start + length;
    if (!mapInOrder(layout.text(), start, end, glyphs, first))
        mapByLayout(layout, start, end, lineX, font, glyphs, first);
}

// Names the glyphs when each stands for the next character in the face's own map; false, naming
// none, when they do not.
bool PdfTextShaper::mapInOrder(const QString& text, int start, int end, std::vector<Glyph>& glyphs,
                               size_t first) {
    int at = start;
    std::vector<std::pair<size_t, int>> found; // glyph, character position
    for (size_t i = first; i < glyphs.size(); ++i) {
        if (at >= end)
            return false;
        const int size = characterSize(text, at, end);
        const char32_t character = size == 2 ? QChar::surrogateToUcs4(text.at(at), text.at(at + 1))
                                             : char32_t(text.at(at).unicode());
        if (m_faces.face(glyphs[i].face).glyphFor(character) != glyphs[i].glyph)
            return false;
        found.emplace_back(i, at);
        at += size;
    }
    if (at != end)
        return false;
    for (const auto& [glyph, position] : found)
        nameGlyph(glyphs[glyph], text.mid(position, text.at(position).isHighSurrogate() ? 2 : 1));
    return true;
}

// The layout tells which glyphs draw each character; each glyph is found again among the line's
// by its face, number and place, and gets the characters in their order: a character without a
// glyph of any face gets a code of its own, the same in every run.
void PdfTextShaper::mapByLayout(QTextLayout& layout, int start, int end, double lineX, int font,
                                std::vector<Glyph>& glyphs, size_t first) {
    const QString& text = layout.text();
    std::vector<QString> textOfGlyph(glyphs.size() - first);
    const auto nearestOf = [&](int face, quint32 glyph, float x) {
        size_t nearest = glyphs.size();
        for (size_t g = first; g < glyphs.size(); ++g) {
            if (glyphs[g].face == face && glyphs[g].glyph == glyph &&
                (nearest == glyphs.size() || std::abs(glyphs[g].x - x) < std::abs(glyphs[nearest].x - x)))
                nearest = g;
        }
        return nearest;
    };
    BoxCluster cluster;
    for (int position = start; position < end;) {
        const int size = characterSize(text, position, end);
        const QString characters = text.mid(position, size);
        std::vector<size_t> boxes;
        for (const QGlyphRun& run : layout.glyphRuns(position, size)) {
            const RunFace drawn = runFace(run.rawFont(), font);
            const QList<quint32> indexes = run.glyphIndexes();
            const QList<QPointF> positions = run.positions();
            for (qsizetype i = 0; i < indexes.size(); ++i) {
                // The nearest: a part of a line is placed as if the soft hyphens before it took
                // room, which they do not on the whole line.
                const size_t nearest =
                    nearestOf(drawn.face, drawn.glyph(indexes[i]), float(positions[i].x() - lineX));
                if (nearest == glyphs.size())
                    continue;
                if (drawn.standIn)
                    boxes.push_back(nearest - first);
                else
                    textOfGlyph[nearest - first] += characters;
            }
        }
        cluster.add(characters, boxes, textOfGlyph);
        position += size;
    }
    cluster.name(textOfGlyph);
    for (size_t g = first; g < glyphs.size(); ++g) {
        if (!textOfGlyph[g - first].isEmpty() || glyphs[g].standIn)
            nameGlyph(glyphs[g], textOfGlyph[g - first]);
    }
}

// Characters no face has share the missing-character shape, each under a code of its own, so
// that each reads back as it was.
void PdfTextShaper::nameGlyph(Glyph& glyph, const QString& characters) {
    PdfFace& face = m_faces.face(glyph.face);
    if (glyph.glyph == 0)
        glyph.glyph = face.missingCode(characters, glyph.standIn);
    if (!characters.isEmpty() && !face.textOf.contains(glyph.glyph))
        face.textOf.insert(glyph.glyph, characters);
}

} // namespace despachos
