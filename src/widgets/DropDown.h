#pragma once

// The drop-down list with hidden columns: each entry shows one text and keeps a key (and, when
// a window needs them, more texts) out of sight. Column 0 is the shown text, column 1 the key.
// Choosing an entry and copying its key into the Tag is the window's own business:
//
//     FillList(reason, {.call = MotivosRetornoCalls::ActiveReasons(), .shown = u"MotivoRetorno"_s,
//                       .key = u"IdMotivoRetorno"_s, .keys = ListKey::Id});
//     connect(reason, &QComboBox::activated, this, [this] { SetTagId(reason, reason->currentId()); });

#include <QComboBox>
#include <QString>
#include <QStringList>
#include <optional>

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
    // The key of the entry at `row` as the id it is; none for a key that is no whole number.
    std::optional<qint64> id(int row) const;
    std::optional<qint64> currentId() const { return id(currentIndex()); }
    // Chooses the first entry with this key; nothing is chosen when none has it (false).
    bool setCurrentKey(const QString& key);
    // The position of the first entry with this key, or -1.
    int findKey(const QString& key) const;
    // Shows a stored value: chooses the first entry with `key`, or, when the list offers none, an
    // entry of its own added at the end, showing `text` (the key itself when there is none), so
    // that the value is seen as it is stored and goes back unchanged unless the user picks
    // another. The next FillList takes it away with the rest.
    void showStored(const QString& key, const QString& text);
};

// What a list's keys are.
enum class ListKey {
    Text, // kept as the database gives them (a series code)
    Id,   // whole numbers, kept as such whatever form the driver gives them in
};

// How FillList fills a list: one entry per row of `call`, in the order returned, shown as column
// `shown` with column `key` as its key.
struct ListFill {
    QString call;
    QString shown;
    QString key;
    ListKey keys = ListKey::Text;
    // A first entry before the rows: none, one without a key, or one with the id 0 (a list of
    // centres with "centre 0", all of them).
    enum class Blank { None, NoKey, ZeroId };
    Blank blank = Blank::None;
    // A blank entry without text shows nothing: a screen reader hears "Todos" for the id 0 (every
    // centre) and "Sin elegir" for no key.
    QString blankText = {};
};

// Fills `list` as `fill` says. The list, its text and its Tag are emptied first; nothing is chosen
// afterwards. Opens and closes the main connection itself. A database failure has been shown by
// the gateway: false, and the list keeps only the blank entry, if any.
bool FillList(DropDown* list, const ListFill& fill);

} // namespace despachos
