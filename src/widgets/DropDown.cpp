#include "widgets/DropDown.h"

#include "core/DbScope.h"
#include "widgets/Tag.h"

#include <QSignalBlocker>

namespace despachos {

namespace {
// All the entry's columns, the shown one included, kept with the entry.
constexpr int ColumnsRole = Qt::UserRole + 1;
} // namespace

DropDown::DropDown(QWidget* parent) : QComboBox(parent) {
    setEditable(false);
    setInsertPolicy(QComboBox::NoInsert);
}

int DropDown::addEntry(const QString& text, const QString& key) {
    return addEntry(QStringList{text, key});
}

int DropDown::addEntry(const QStringList& columns) {
    const int row = count();
    addItem(columns.value(0));
    setItemData(row, columns, ColumnsRole);
    // Keeps the key where QComboBox::findData and currentData look for it.
    setItemData(row, columns.value(1), Qt::UserRole);
    return row;
}

QString DropDown::column(int row, int n) const {
    if (row < 0 || row >= count())
        return {};
    return itemData(row, ColumnsRole).toStringList().value(n);
}

int DropDown::findKey(const QString& key) const {
    for (int row = 0; row < count(); ++row) {
        if (column(row, 1) == key)
            return row;
    }
    return -1;
}

bool DropDown::setCurrentKey(const QString& key) {
    const int row = findKey(key);
    setCurrentIndex(row);
    return row >= 0;
}

bool FillList(DropDown* list, const QString& displayColumn, const QString& keyColumn,
              const QString& commandText, bool addBlank, const QString& blankKind, const QString& blankText) {
    // Filling is not a choice: the window's handlers of a changed choice do not run.
    const QSignalBlocker blocker(list);
    list->clear();
    SetTag(list, QString());
    if (addBlank)
        list->addEntry(blankText, blankKind == QLatin1String("N") ? QStringLiteral("0") : QString());
    const int kept = list->count();

    bool ok = false;
    {
        DbScope scope(DbScope::Cursor::Unchanged);
        RowSet rows = scope.query(commandText);
        for (; !rows.eof(); rows.moveNext())
            list->addEntry(rows.text(displayColumn), rows.text(keyColumn));
        ok = rows.ok();
    }
    if (!ok) {
        while (list->count() > kept)
            list->removeItem(list->count() - 1);
    }
    // A list that gets its first entry chooses it by itself.
    list->setCurrentIndex(-1);
    return ok;
}

} // namespace despachos
