#pragma once

// Shapes a short text in one face with HarfBuzz, as Qt's text layout shapes it (the same shaper,
// face and features), for the PDF writer's common case: Latin letters, digits and signs that the
// report face has, on one line. Text that needs more (fallback faces, line breaks, tabs, other
// scripts) goes through QTextLayout.

#include <QRawFont>
#include <QStringView>
#include <vector>

struct hb_font_t;
struct hb_buffer_t;

namespace despachos {

class PlainShaper {
public:
    explicit PlainShaper(const QRawFont& face);
    ~PlainShaper();
    PlainShaper(const PlainShaper&) = delete;
    PlainShaper& operator=(const PlainShaper&) = delete;

    // A glyph and where it stands, in font units from the start of the text (y grows down);
    // `cluster` is the position in the text of the first character it stands for.
    struct Glyph {
        quint32 glyph = 0;
        double x = 0;
        double y = 0;
        double advance = 0;
        int cluster = 0;
    };
    void shape(QStringView text, std::vector<Glyph>* glyphs) const;

private:
    QRawFont m_face;
    hb_font_t* m_font = nullptr;
    hb_buffer_t* m_buffer = nullptr;
};

} // namespace despachos
