/*
 * Paints the grids' check boxes itself. The delegate first lets the style paint the whole cell. It
 * then paints its own box over the style's indicator rectangle, filled with the cell's background
 * as the style painted it and stroked in the colour TextColorOn picks for that background.
 * cellBackground works that background out from the option's state. DrawCheckMark does the drawing
 * and can also be called on its own.
 */
#include "widgets/CheckMarks.h"

#include "widgets/DbColor.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>

namespace despachos {

namespace {

// The colour the style paints the cell with: the selection, the cell's own colour, or the
// theme's base.
QColor cellBackground(const QStyleOptionViewItem& option) {
    // Disabled comes before Active, so an enabled cell in an inactive window reads the Inactive
    // colours and a disabled one always reads Disabled.
    const QPalette::ColorGroup group = !(option.state & QStyle::State_Enabled) ? QPalette::Disabled
                                       : (option.state & QStyle::State_Active) ? QPalette::Active
                                                                               : QPalette::Inactive;
    if (option.state & QStyle::State_Selected)
        return option.palette.color(group, QPalette::Highlight);
    // A background brush filled in from the model replaces the base; only its colour is used, so a
    // pattern or gradient comes down to one colour.
    if (option.backgroundBrush.style() != Qt::NoBrush)
        return option.backgroundBrush.color();
    const bool alternate = option.features & QStyleOptionViewItem::Alternate;
    return option.palette.color(group, alternate ? QPalette::AlternateBase : QPalette::Base);
}

} // namespace

void DrawCheckMark(QPainter* painter, const QRect& area, const QColor& background, Qt::CheckState state) {
    // The box is never smaller than 9 px, even when the area is smaller.
    const int side = qMax(9, qMin(area.width(), area.height()));
    const QRectF box(area.center().x() - side / 2.0 + 0.5, area.center().y() - side / 2.0 + 0.5, side - 1,
                     side - 1);
    const QColor ink = TextColorOn(background);
    // The stroke grows with the box: a side of 18 gives 2, and any side under 13.5 stays at 1.5.
    const qreal line = qMax(1.5, side / 9.0);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillRect(area, background);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(ink, line));
    // Inset by half the pen so the frame's stroke lies inside the box instead of straddling its
    // edge.
    painter->drawRect(box.adjusted(line / 2, line / 2, -line / 2, -line / 2));
    // The mark sits 22% of the side in from each edge; a side of 18 leaves about 4 px on each
    // side.
    const QRectF inside = box.adjusted(side * 0.22, side * 0.22, -side * 0.22, -side * 0.22);
    painter->setPen(QPen(ink, qMax(2.0, side / 6.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    if (state == Qt::Checked) {
        QPainterPath tick;
        // The tick starts a little below mid-height on the left, dips to the bottom at 40% of the
        // width and rises to the top right corner.
        tick.moveTo(inside.left(), inside.top() + inside.height() * 0.55);
        tick.lineTo(inside.left() + inside.width() * 0.4, inside.bottom());
        tick.lineTo(inside.right(), inside.top());
        painter->drawPath(tick);
    } else if (state == Qt::PartiallyChecked) {
        painter->drawLine(QPointF(inside.left(), inside.center().y()),
                          QPointF(inside.right(), inside.center().y()));
    }
    painter->restore();
}

void CheckMarkDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    // A cell without a check indicator is painted by the style alone.
    if (!(cell.features & QStyleOptionViewItem::HasCheckIndicator)) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // The style lays the cell out and paints it, its own box included; the box is then painted
    // over where the style put it, which is also where a click toggles it.
    QStyledItemDelegate::paint(painter, option, index);
    const QWidget* view = option.widget;
    // Without a widget in the option, the application's style gives the rectangle.
    const QStyle* style = view ? view->style() : QApplication::style();
    const QRect area = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &cell, view);
    // `cell` is used rather than `option` because it carries the check state and background brush
    // that initStyleOption read from the model.
    DrawCheckMark(painter, area, cellBackground(cell), cell.checkState);
}

} // namespace despachos
