#include "widgets/DropDown.h"

#include "core/DbScope.h"
#include "core/Sql.h"
#include "widgets/ControlNames.h"
#include "widgets/Tag.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QSignalBlocker>

namespace despachos {

namespace {
// All the entry's columns, the shown one included, kept with the entry.
constexpr int ColumnsRole = Qt::UserRole + 1;
// What a screen reader hears of a drop-down: its name is its caption (or the name given to it),
// its value the entry it shows. Qt's own combo box on Linux gives the shown entry as its name too,
// so that a list of centres would be announced as "DEMOSTRACION".
class DropDownAccessible : public QAccessibleWidget {
public:
    explicit DropDownAccessible(DropDown* list) : QAccessibleWidget(list, QAccessible::ComboBox) {}

    QString text(QAccessible::Text kind) const override {
        switch (kind) {
        case QAccessible::Name:
            return list()->accessibleName().isEmpty() ? CaptionOf(list()) : list()->accessibleName();
        case QAccessible::Value:
            // An entry that shows no text is heard by the name it was given.
            return list()->currentText().isEmpty()
                       ? list()->itemData(list()->currentIndex(), Qt::AccessibleTextRole).toString()
                       : list()->currentText();
        default:
            return QAccessibleWidget::text(kind);
        }
    }

    // Its entries, the list that drops down.
    int childCount() const override { return 1; }
    QAccessibleInterface* child(int index) const override {
        return index == 0 ? QAccessible::queryAccessibleInterface(list()->view()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child && child->object() == list()->view() ? 0 : -1;
    }

    QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }
    void doAction(const QString& action) override {
        if (action != showMenuAction() && action != pressAction())
            return;
        if (list()->view()->isVisible())
            list()->hidePopup();
        else
            list()->showPopup();
    }

private:
    DropDown* list() const { return static_cast<DropDown*>(widget()); }
};

QAccessibleInterface* dropDownAccessible(const QString& className, QObject* object) {
    if (className == QLatin1String(DropDown::staticMetaObject.className()))
        return new DropDownAccessible(static_cast<DropDown*>(object));
    return nullptr;
}

} // namespace

DropDown::DropDown(QWidget* parent) : QComboBox(parent) {
    static const bool described = [] {
        QAccessible::installFactory(dropDownAccessible);
        return true;
    }();
    Q_UNUSED(described)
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

void DropDown::showStored(const QString& key, const QString& text) {
    int row = findKey(key);
    if (row < 0)
        row = addEntry(text.trimmed().isEmpty() ? key : text, key);
    setCurrentIndex(row);
}

std::optional<qint64> DropDown::id(int row) const {
    return WholeNumber(key(row));
}

namespace {

QString keyOf(const RowSet& rows, const ListFill& fill) {
    if (fill.keys == ListKey::Text)
        return rows.text(fill.key);
    const std::optional<qint64> id = IntegerValue(rows.value(fill.key));
    return id ? QString::number(*id) : rows.text(fill.key);
}

} // namespace

bool FillList(DropDown* list, const ListFill& fill) {
    // Filling is not a choice: the window's handlers of a changed choice do not run.
    const QSignalBlocker blocker(list);
    list->clear();
    SetTag(list, QString());
    if (fill.blank != ListFill::Blank::None) {
        const bool all = fill.blank == ListFill::Blank::ZeroId;
        const int blank = list->addEntry(fill.blankText, all ? QStringLiteral("0") : QString());
        if (fill.blankText.isEmpty())
            list->setItemData(blank, all ? QStringLiteral("Todos") : QStringLiteral("Sin elegir"),
                              Qt::AccessibleTextRole);
    }
    const int kept = list->count();

    bool ok = false;
    {
        DbScope scope(DbScope::Cursor::Unchanged);
        RowSet rows = scope.query(fill.call);
        for (; !rows.eof(); rows.moveNext())
            list->addEntry(rows.text(fill.shown), keyOf(rows, fill));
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
