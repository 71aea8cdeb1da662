#pragma once

// Boxes as wide as a sample of what they hold, or as high as some lines of it, measured in their
// own font: under a larger system font or at a larger scale the box grows with its text, where a
// size in pixels would leave it too narrow to show a whole invoice number, or a note's lines cut.
// The size follows the font when it changes later.
//
//     KeepWidthFor(tEscanear, u"WWW-00000000"_s);                       // never narrower
//     KeepWidthFor(Correlativo, u"000000"_s, TextWidthBound::AtMost);    // never wider
//     KeepLinesFor(Notas, 4);                                           // four lines high

class QString;
class QWidget;

namespace despachos {

enum class TextWidthBound { AtLeast, AtMost };

void KeepWidthFor(QWidget* box, const QString& sample, TextWidthBound bound = TextWidthBound::AtLeast);

// Makes a text area `lines` lines of its font high.
void KeepLinesFor(QWidget* box, int lines);

// The width `box` needs to show `sample` whole in its current font, its frame and margins included.
int WidthFor(const QWidget* box, const QString& sample);

} // namespace despachos
