#include "printing/FontSubset.h"

#include <hb-subset.h>
#include <hb.h>
#include <memory>

namespace despachos {

namespace {

// Big-endian fields; reads past the end give 0.
quint16 u16(const QByteArray& table, qsizetype at) {
    if (at < 0 || at + 2 > table.size())
        return 0;
    return quint16((quint8(table.at(at)) << 8) | quint8(table.at(at + 1)));
}

qint16 s16(const QByteArray& table, qsizetype at) {
    return qint16(u16(table, at));
}

quint32 u32(const QByteArray& table, qsizetype at) {
    return (quint32(u16(table, at)) << 16) | u16(table, at + 2);
}

// A PostScript name is printable ASCII without blanks or PDF delimiters.
QString postScriptClean(const QString& text) {
    QString clean;
    for (const QChar ch : text) {
        if (ch.unicode() > 32 && ch.unicode() < 127 && !QStringLiteral("[](){}<>/%#").contains(ch))
            clean.append(ch);
    }
    return clean;
}

// Name 6 of the naming table.
QString postScriptNameOf(const QByteArray& name) {
    const quint16 count = u16(name, 2);
    const quint16 storage = u16(name, 4);
    for (quint16 i = 0; i < count; ++i) {
        const qsizetype record = 6 + qsizetype(i) * 12;
        const quint16 platform = u16(name, record);
        const quint16 length = u16(name, record + 8);
        const qsizetype at = qsizetype(storage) + u16(name, record + 10);
        if (u16(name, record + 6) != 6 || length == 0 || at + length > name.size())
            continue;
        QString text;
        if (platform == 3 || platform == 0) {
            for (qsizetype c = 0; c + 1 < length; c += 2)
                text.append(QChar(u16(name, at + c)));
        } else if (platform == 1) {
            text = QString::fromLatin1(name.constData() + at, length);
        }
        QString clean = postScriptClean(text);
        if (!clean.isEmpty())
            return clean;
    }
    return QString();
}

// The tables a PDF reader draws the glyphs from. Layout tables stay behind: the glyphs come placed.
constexpr const char* ProgramTables[] = {"head", "hhea", "maxp", "hmtx", "loca",
                                         "glyf", "CFF ", "post", "OS/2", "cmap"};

hb_tag_t tagOf(const char* name) {
    return HB_TAG(name[0], name[1], name[2], name[3]);
}

struct FaceDeleter {
    void operator()(hb_face_t* face) const { hb_face_destroy(face); }
};
struct BlobDeleter {
    void operator()(hb_blob_t* blob) const { hb_blob_destroy(blob); }
};
struct InputDeleter {
    void operator()(hb_subset_input_t* input) const { hb_subset_input_destroy(input); }
};
using Face = std::unique_ptr<hb_face_t, FaceDeleter>;
using Blob = std::unique_ptr<hb_blob_t, BlobDeleter>;

// The face's tables, as Qt loaded them, put together as one font file for the subsetter.
Face faceOf(const QRawFont& font) {
    Face builder(hb_face_builder_create());
    for (const char* name : ProgramTables) {
        const QByteArray table = font.fontTable(name);
        if (table.isEmpty())
            continue;
        Blob blob(hb_blob_create(table.constData(), unsigned(table.size()), HB_MEMORY_MODE_DUPLICATE, nullptr,
                                 nullptr));
        hb_face_builder_add_table(builder.get(), tagOf(name), blob.get());
    }
    Blob file(hb_face_reference_blob(builder.get()));
    return Face(hb_face_create(file.get(), 0));
}

} // namespace

bool FontSubset::isStandIn(const QRawFont& font) {
    // No face maps a noncharacter; the stand-in claims every character.
    return font.isValid() && font.fontTable("head").isEmpty() && font.fontTable("cmap").isEmpty() &&
           font.supportsCharacter(QChar(0xFFFF));
}

FontSubset::FontSubset(const QRawFont& font) : m_font(font) {
    if (!font.isValid())
        return;
    if (isStandIn(font)) {
        m_identity = QStringLiteral("|stand-in|");
        return;
    }
    const QByteArray head = font.fontTable("head");
    if (head.size() < 54) {
        m_identity = font.familyName() + QLatin1Char('|') + font.styleName();
        return;
    }
    if (!font.fontTable("glyf").isEmpty() && !font.fontTable("loca").isEmpty())
        m_outlines = Outlines::TrueType;
    else if (!font.fontTable("CFF ").isEmpty())
        m_outlines = Outlines::Cff;
    // Embedding permissions: "restricted licence" (only bit 1 of the low four) and "bitmap only"
    // forbid embedding the outlines.
    const QByteArray os2 = font.fontTable("OS/2");
    const quint16 permissions = u16(os2, 8);
    m_embeddingAllowed = (permissions & 0x000F) != 0x0002 && (permissions & 0x0200) == 0;
    m_unitsPerEm = std::max<int>(16, u16(head, 18));
    m_glyphCount = u16(font.fontTable("maxp"), 4);
    m_box = QRect(QPoint(s16(head, 36), s16(head, 38)), QPoint(s16(head, 40), s16(head, 42)));
    const QByteArray hhea = font.fontTable("hhea");
    m_ascender = hhea.size() >= 8 ? s16(hhea, 4) : int(font.ascent() * m_unitsPerEm / font.pixelSize());
    m_descender = hhea.size() >= 8 ? s16(hhea, 6) : -int(font.descent() * m_unitsPerEm / font.pixelSize());
    m_italicAngle = qint32(u32(font.fontTable("post"), 4)) / 65536.0;
    m_postScriptName = postScriptNameOf(font.fontTable("name"));
    if (m_postScriptName.isEmpty())
        m_postScriptName = postScriptClean(font.familyName() + QLatin1Char('-') + font.styleName());
    m_identity = font.familyName() + QLatin1Char('|') + m_postScriptName + QLatin1Char('|') +
                 QString::number(u32(head, 8));
    const quint16 macStyle = u16(head, 44);
    m_bold = (macStyle & 1) != 0 || u16(os2, 4) >= 600;
    m_italic = (macStyle & 2) != 0 || m_italicAngle != 0;
}

QByteArray FontSubset::subset(const std::vector<quint32>& glyphs) const {
    if (!canEmbed())
        return QByteArray();
    const Face face = faceOf(m_font);
    std::unique_ptr<hb_subset_input_t, InputDeleter> input(hb_subset_input_create_or_fail());
    if (!face || !input)
        return QByteArray();
    hb_set_t* kept = hb_subset_input_glyph_set(input.get());
    for (const quint32 glyph : glyphs)
        hb_set_add(kept, glyph);
    // Glyph 0 keeps its shape, the face's box for a missing character: a character no face has
    // is then seen to be missing, on paper as on the screen, instead of leaving a blank.
    hb_subset_input_set_flags(input.get(), HB_SUBSET_FLAGS_RETAIN_GIDS | HB_SUBSET_FLAGS_NO_HINTING |
                                               HB_SUBSET_FLAGS_NOTDEF_OUTLINE);
    const Face cut(hb_subset_or_fail(face.get(), input.get()));
    if (!cut)
        return QByteArray();
    const Blob file(hb_face_reference_blob(cut.get()));
    unsigned int length = 0;
    const char* data = hb_blob_get_data(file.get(), &length);
    return QByteArray(data, qsizetype(length));
}

} // namespace despachos
