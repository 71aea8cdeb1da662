#pragma once

// Boxes as wide as a sample of what they hold, measured in their own font: under a larger system
// font or at a larger scale the box grows with its text, where a width in pixels would leave it
// too narrow to show a whole invoice number. The width follows the font when it changes later.
//
//     KeepWidthFor(tEscanear, u"WWW-00000000"_s);                       // never narrower
//     KeepWidthFor(Correlativo, u"000000"_s, TextWidthBound::AtMost);    // never wider

class QString;
class QWidget;

namespace despachos {

enum class TextWidthBound { AtLeast, AtMost };

void KeepWidthFor(QWidget* box, const QString& sample, TextWidthBound bound = TextWidthBound::AtLeast);

// The width `box` needs to show `sample` whole in its current font, its frame and margins included.
int WidthFor(const QWidget* box, const QString& sample);

} // namespace despachos
