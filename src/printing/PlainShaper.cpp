/*
 * Lets HarfBuzz read a QRawFont's tables straight from Qt and shapes a text with it, in font
 * units, using one HarfBuzz font and one reused buffer. The constructor builds the face and font
 * once; each shape() call refills the buffer, shapes it as left-to-right Latin and turns the
 * result into glyphs placed along a running pen.
 */
#include "printing/PlainShaper.h"

#include <QByteArray>
#include <hb.h>

namespace despachos {

namespace {

// The face's tables as Qt loaded them, handed to HarfBuzz as it asks for them.
hb_blob_t* tableOf(hb_face_t*, hb_tag_t tag, void* face) {
    // The tag packs four characters with the first in the top byte; they are unpacked in that
    // order into the NUL-terminated name fontTable() takes.
    const char name[5] = {char(tag >> 24), char((tag >> 16) & 0xFF), char((tag >> 8) & 0xFF),
                          char(tag & 0xFF), '\0'};
    // The table lives on the heap and the blob owns it: HarfBuzz calls the deleter when it drops
    // the blob, so the bytes stay valid for as long as it reads them.
    auto* table = new QByteArray(static_cast<const QRawFont*>(face)->fontTable(name));
    return hb_blob_create(table->constData(), unsigned(table->size()), HB_MEMORY_MODE_READONLY, table,
                          [](void* data) { delete static_cast<QByteArray*>(data); });
}

} // namespace

PlainShaper::PlainShaper(const QRawFont& face) : m_face(face) {
    // The user data points at the member m_face, so it stays valid for as long as this shaper
    // does; copying is deleted so no copy carries a stale pointer.
    hb_face_t* hbFace = hb_face_create_for_tables(tableOf, &m_face, nullptr);
    const int unitsPerEm = int(m_face.unitsPerEm());
    hb_face_set_upem(hbFace, unsigned(unitsPerEm));
    m_font = hb_font_create(hbFace);
    // The font keeps its own reference to the face, so only this one is dropped here.
    hb_face_destroy(hbFace);
    // A scale equal to units per em makes offsets and advances come back in font units.
    hb_font_set_scale(m_font, unitsPerEm, unitsPerEm);
    m_buffer = hb_buffer_create();
}

PlainShaper::~PlainShaper() {
    hb_buffer_destroy(m_buffer);
    hb_font_destroy(m_font);
}

void PlainShaper::shape(QStringView text, std::vector<Glyph>* glyphs) const {
    glyphs->clear();
    hb_buffer_clear_contents(m_buffer);
    hb_buffer_add_utf16(m_buffer, reinterpret_cast<const uint16_t*>(text.utf16()), int(text.size()), 0,
                        int(text.size()));
    hb_buffer_set_direction(m_buffer, HB_DIRECTION_LTR);
    hb_buffer_set_script(m_buffer, HB_SCRIPT_LATIN);
    hb_shape(m_font, m_buffer, nullptr, 0);
    unsigned int count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(m_buffer, &count);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(m_buffer, &count);
    double pen = 0;
    for (unsigned int i = 0; i < count; ++i) {
        // HarfBuzz's y grows up, so it is negated. For example, with advances 500 and 600 the
        // second glyph gets x = 500 + its x offset.
        glyphs->push_back({infos[i].codepoint, pen + positions[i].x_offset, -double(positions[i].y_offset),
                           double(positions[i].x_advance), int(infos[i].cluster)});
        pen += positions[i].x_advance;
    }
}

} // namespace despachos
