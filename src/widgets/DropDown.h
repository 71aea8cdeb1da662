#pragma once

// The drop-down list with hidden columns: each entry shows one text and keeps a key (and, when
// a window needs them, more texts) out of sight. Column 0 is the shown text, column 1 the key.
// Choosing an entry and copying its key into the Tag is the window's own business:
//
//     FillList(idCD, "CentroDespacho", "idCD", DespachosCDCalls::CentreList(), true, "N", "");
//     connect(idCD, &QComboBox::activated, this, [this] { SetTag(idCD, idCD->currentKey()); listar(); });

#include <QComboBox>
#include <QString>
#include <QStringList>

namespace despachos {

class DropDown : public QComboBox {
    Q_OBJECT

public:
    explicit DropDown(QWidget* parent = nullptr);

    // Adds an entry at the end; returns its position.
    int addEntry(const QString& text, const QString& key);
    // An entry with several columns: the first is shown, the second is its key.
    int addEntry(const QStringList& columns);

    // Column `n` of the entry at `row`; empty text outside the list or the entry's columns.
    QString column(int row, int n) const;
    QString key(int row) const { return column(row, 1); }
    // The chosen entry's key; empty when nothing is chosen.
    QString currentKey() const { return key(currentIndex()); }
    // Chooses the first entry with this key; nothing is chosen when none has it (false).
    bool setCurrentKey(const QString& key);
    // The position of the first entry with this key, or -1.
    int findKey(const QString& key) const;
};

// Fills `list` from the rows of `commandText`: one entry per row, in the order returned, shown as
// `displayColumn` with `keyColumn` as its key. The list, its text and its Tag are emptied first;
// with `addBlank` a first entry shown as `blankText` is added, whose key is "0" when `blankKind` is
// "N" and empty otherwise. Nothing is chosen afterwards. Opens and closes the main connection
// itself. A database failure has been shown by the gateway: false, and the list keeps only the
// blank entry, if any.
bool FillList(DropDown* list, const QString& displayColumn, const QString& keyColumn,
              const QString& commandText, bool addBlank, const QString& blankKind, const QString& blankText);

} // namespace despachos
