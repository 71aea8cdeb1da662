#pragma once

// What a box of fixed height shows of a wrapped text: the lines that fit in it whole, the last of
// them ending with "…" when the text goes on. A line that would stand partly below the box is
// not drawn at all, on the screen, on paper or in a PDF's text, so that what a reader sees and
// what is copied from the file are the same lines, and both say that something was left out.

#include <QFont>
#include <QString>

namespace despachos {

// The start of `text` that makes the lines fitting whole in `height`, broken at `width` as the
// renderers break them (word wrap; every line starts on a whole unit after the font's leading),
// followed by "…" when the text is cut. The ellipsis stands on the last line shown: words of that
// line (or letters of a word wider than the line) give way to it. The blanks or line end where the
// text is cut are left out. The whole text when it fits; its first line at least, for a box lower
// than one line. A text it gives back is given back unchanged (in a box at least as wide as
// the ellipsis), so that the preview and the PDF draw what the layout kept.
QString WholeLines(const QFont& font, int width, int height, const QString& text);

} // namespace despachos
