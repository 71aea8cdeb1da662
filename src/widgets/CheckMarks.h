#pragma once

// The check boxes of the program's grids, drawn by the program rather than by the style. A style
// draws its box in the theme's colours whatever colour the row has been given, so a tick on a
// coloured row can all but vanish under a dark theme, and under a high-contrast theme a ticked box
// may look exactly like an unticked one. Here the box and its tick are drawn in black or white,
// whichever reads on the cell as it is painted (its own colour, the selection or the theme's
// base), at least 4.5:1; a ticked box holds a tick and an unticked one is empty, so the two
// differ in shape as well as in colour.
//
//     grid->setItemDelegate(new CheckMarkDelegate(grid));

#include <QStyledItemDelegate>

class QColor;
class QPainter;
class QRect;

namespace despachos {

class CheckMarkDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};

// Draws a check box of `state` centred in `area`, over `background`.
void DrawCheckMark(QPainter* painter, const QRect& area, const QColor& background, Qt::CheckState state);

} // namespace despachos
