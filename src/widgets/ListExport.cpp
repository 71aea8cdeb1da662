#include "widgets/ListExport.h"

#include "core/UiSeam.h"
#include "printing/SheetCells.h"
#include "printing/XlsWriter.h"
#include "widgets/ColumnHeader.h"
#include "widgets/GridFilter.h"

#include <QAbstractItemView>
#include <QAction>
#include <QHeaderView>
#include <QKeySequence>
#include <QListView>
#include <QMenu>
#include <QTableView>
#include <QTreeView>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace despachos {

namespace {

// Dynamic properties of a list: the export is offered, its right button is the window's.
constexpr char Offered[] = "despachosListExport";
constexpr char RightButtonLeft[] = "despachosRightButtonLeft";

bool isRowHidden(const QAbstractItemView& list, int row) {
    if (const auto* tree = qobject_cast<const QTreeView*>(&list))
        return tree->isRowHidden(row, list.rootIndex());
    if (const auto* table = qobject_cast<const QTableView*>(&list))
        return table->isRowHidden(row);
    if (const auto* plain = qobject_cast<const QListView*>(&list))
        return plain->isRowHidden(row);
    return false;
}

// The model's rows and columns the list shows, in the order it shows them.
struct ShownCells {
    std::vector<int> rows;
    std::vector<int> columns;
};

ShownCells shownCells(const QAbstractItemView& list) {
    ShownCells shown;
    const QAbstractItemModel* model = list.model();
    if (!model)
        return shown;
    const QModelIndex root = list.rootIndex();
    if (const QHeaderView* header = columnHeaderOf(list)) {
        for (int visual = 0; visual < header->count(); ++visual) {
            const int column = header->logicalIndex(visual);
            if (!header->isSectionHidden(column))
                shown.columns.push_back(column);
        }
    } else {
        for (int column = 0; column < model->columnCount(root); ++column)
            shown.columns.push_back(column);
    }
    const int rows = model->rowCount(root);
    shown.rows.reserve(size_t(rows));
    for (int row = 0; row < rows; ++row) {
        if (!isRowHidden(list, row))
            shown.rows.push_back(row);
    }
    return shown;
}

QString shownText(const QModelIndex& cell) {
    QString text = cell.data(Qt::DisplayRole).toString();
    if (!text.isEmpty())
        return text;
    const QVariant check = cell.data(Qt::CheckStateRole);
    return check.isValid() && check.toInt() == Qt::Checked ? u"X"_s : text;
}

void offerExport(QAbstractItemView* list) {
    list->setProperty(Offered, true);
    auto* exportAction = new QAction(u"Exportar a Excel…"_s, list);
    exportAction->setObjectName(u"mnExportarExcel"_s);
    exportAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    exportAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(exportAction, &QAction::triggered, list, [list] { ExportList(list); });
    list->addAction(exportAction);
    if (list->property(RightButtonLeft).toBool())
        return;
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    // Positions come in the viewport's coordinates, as for every scroll area. The menu is made
    // when asked for and goes once it closes, so that no hidden pop-up window lives on.
    QObject::connect(list, &QWidget::customContextMenuRequested, list,
                     [list, exportAction](const QPoint& at) {
                         auto* menu = new QMenu(list);
                         menu->setObjectName(u"mnExportar"_s);
                         menu->addAction(exportAction);
                         QObject::connect(menu, &QMenu::aboutToHide, menu, &QObject::deleteLater);
                         menu->popup(list->viewport()->mapToGlobal(at));
                     });
}

} // namespace

void OfferListExport(QWidget* window) {
    const auto lists = window->findChildren<QAbstractItemView*>();
    for (QAbstractItemView* list : lists) {
        // Headers are item views too; the lists of drop-downs and completers are pop-up windows
        // of their own, and Qt names its inner views (a calendar's) "qt_...".
        if (qobject_cast<QHeaderView*>(list) || list->window() != window ||
            list->objectName().startsWith(u"qt_"_s) || list->property(Offered).toBool())
            continue;
        offerExport(list);
    }
}

void LeaveRightButton(QAbstractItemView* list) {
    list->setProperty(RightButtonLeft, true);
    // Offered already: the list asks for no context menu any more.
    if (list->property(Offered).toBool())
        list->setContextMenuPolicy(Qt::DefaultContextMenu);
}

void ExportList(QAbstractItemView* list) {
    const ShownCells shown = shownCells(*list);
    // The headings take the first row.
    if (qsizetype(shown.rows.size()) + 1 > XlsWriter::MaxRows ||
        qsizetype(shown.columns.size()) > XlsWriter::MaxColumns) {
        const QString tooBig =
            u"La lista tiene más filas o columnas de las que admite una hoja de Excel (%1 filas, %2 columnas)."_s;
        ShowError(tooBig.arg(XlsWriter::MaxRows).arg(XlsWriter::MaxColumns));
        return;
    }
    ExportToAskedFile(
        [list](const QString& path, QString* error) { return ListSheet(*list).save(path, error); });
}

XlsWriter ListSheet(const QAbstractItemView& list) {
    XlsWriter sheet;
    const QAbstractItemModel* model = list.model();
    if (!model)
        return sheet;
    const ShownCells shown = shownCells(list);
    const QModelIndex root = list.rootIndex();
    std::vector<QString> texts(shown.rows.size());
    for (size_t at = 0; at < shown.columns.size(); ++at) {
        const int column = shown.columns[at];
        // The sheet names the column; whether a filter narrows it is the grid's state, not a name.
        QString heading = model->headerData(column, Qt::Horizontal).toString();
        if (heading.startsWith(FilterMarker()))
            heading.remove(0, FilterMarker().size());
        sheet.setText(0, int(at), heading);
        for (size_t row = 0; row < shown.rows.size(); ++row)
            texts[row] = shownText(model->index(shown.rows[row], column, root));
        const CellKind kind = ShownColumnKind(texts);
        for (size_t row = 0; row < texts.size(); ++row)
            WriteShownCell(sheet, int(row) + 1, int(at), texts[row], kind);
    }
    return sheet;
}

} // namespace despachos
