#pragma once

// The header over the columns of a list or grid, where the columns' widths, order and hiding are
// kept: a tree view's header, a table view's horizontal one.
//
//     if (QHeaderView* header = columnHeaderOf(*lvData))
//         header->isSectionHidden(0);

class QAbstractItemView;
class QHeaderView;

namespace despachos {

// nullptr for a view without column headers (a plain list).
QHeaderView* columnHeaderOf(const QAbstractItemView& view);

} // namespace despachos
