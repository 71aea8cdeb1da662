#pragma once

// The faces a PDF's pages draw glyphs from, and their embedding: each face keeps the glyphs the
// pages used, what characters each glyph stands for (the map back to the text) and its advances;
// at the end of the file it is cut to those glyphs (FontSubset) and written as a Type 0 font
// with its widths and its ToUnicode map. The glyphs keep their numbers in the embedded subset,
// so a glyph's number is also its code in the pages' strings.
//
//     PdfFaces faces;
//     PdfFace& face = faces.face(faces.indexOf(QRawFont::fromFont(font)));
//     face.use(glyph);
//     face.textOf.insert(glyph, "A");
//     ... later, once every page is written:
//     face.writeTo(file);

#include "printing/FontSubset.h"

#include <QByteArray>
#include <QHash>
#include <QRawFont>
#include <QString>
#include <memory>
#include <utility>
#include <vector>

namespace despachos {

class PdfFile;

// One face the pages drew glyphs from: the report face in one of its styles, or a face Qt's font
// fallback took for characters the report face lacks.
struct PdfFace {
    QRawFont raw; // at one em per pixel: advances and outlines in font units
    FontSubset program;
    bool embedded = false;
    QByteArray name; // resource name
    int object = 0;
    std::vector<float> advances;     // by glyph, font units; negative until looked up
    std::vector<qint32> glyphOfChar; // by UTF-16 unit, -1 until looked up
    std::vector<bool> used;          // by glyph
    QHash<quint32, QString> textOf;  // by glyph: the characters it stands for, as first met
    // Characters without a glyph, and whether their box takes an em -> their code past the glyphs.
    QHash<std::pair<QString, bool>, quint32> missing;
    std::vector<bool> missingEm; // by code past the glyphs: the code takes one em

    // Codes past the face's glyphs stand for its missing-character shape (glyph 0), each reading
    // back as its characters (none for a box that stands for no text of its own). `em` gives the
    // code the room of one em, as Qt's stand-in for a script no face covers lays out its boxes,
    // instead of the shape's own advance. Only faces with TrueType outlines can map codes so, the
    // others keep glyph 0 for every such character.
    quint32 missingCode(const QString& characters, bool em = false);
    // The glyph a code draws.
    quint32 glyphOf(quint32 code) const { return code < quint32(program.glyphCount()) ? code : 0; }
    // The face's glyph for a character, 0 when it has none.
    quint32 glyphFor(char32_t character);
    // The advance of a code's glyph, in font units.
    double advance(quint32 code);
    void use(quint32 glyph);
    // The codes the pages used, glyph numbers first and then those of missing characters.
    std::vector<quint32> usedCodes() const;

    // Writes the face cut to the glyphs used as the object reserved for it. False when the
    // subsetter could not cut the face: the pages then refer to a font that is not there, and the
    // file is not written.
    bool writeTo(PdfFile& file);

private:
    quint32 lookUp(char32_t character) const;
};

// The faces met so far, in order of first use.
class PdfFaces {
public:
    // The face a raw font draws with, added at its first use; the same face in another size is
    // the same face.
    int indexOf(const QRawFont& raw);

    PdfFace& face(int index) { return *m_faces[size_t(index)]; }
    int count() const { return int(m_faces.size()); }

private:
    std::vector<std::unique_ptr<PdfFace>> m_faces;
    QHash<QString, int> m_keys;
    std::vector<std::pair<QRawFont, int>> m_recent;
};

} // namespace despachos
