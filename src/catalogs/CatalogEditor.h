#pragma once

// A catalogue's data window stated as a table: how the window looks, its fields (each names its
// control, the record's column it shows and the value it gives the save, once) and its two calls.
//
//     frmCat_MotivosRetornoData::frmCat_MotivosRetornoData()
//         : CatalogEditor({.name = u"frmCat_MotivosRetornoData"_s, .title = u"Motivos de Retorno"_s,
//                          .answer = SaveAnswer::ErrorText},
//                         {{.caption = u"Codigo:"_s, .control = Control::Code, .name = u"idMotivoRetorno"_s},
//                          {.caption = u"Motivo:"_s, .control = Control::Text, .name = u"MotivoRetorno"_s,
//                          ...},
//                          {.caption = u"Activo:"_s, .control = Control::Check, .name = u"Estado"_s}},
//                         {MotivosRetornoCalls::Reason, save});
//
// The form is cleared for a new record and loaded for a handed-over one by the field kinds alone;
// the checks of the save are the minimum lengths, in the table's order, then the dates.

#include "catalogs/CatalogWindows.h"
#include "widgets/DropDown.h"
#include "widgets/KeyFilters.h"

#include <QList>
#include <QString>
#include <QVariantHash>
#include <functional>
#include <optional>

class QFormLayout;
class QLineEdit;

namespace despachos {

class MaskedDateBox;

// The shortest text a field accepts, and what a shorter one is told.
struct MinimumLength {
    int shortest = 0;
    QString refusal;
    bool trimmed = true; // spaces at either end do not count
};

// The entries of a keyed drop-down: one per row of `call`, shown as column `shown`, keeping
// column `key`, after a first blank entry without a key. The save gets the chosen key as its
// text, or as a qint64 (0 for none) for ids. A record's key that the list does not offer is shown
// as its own entry, read from the record's column `recordShown` (the key itself when empty).
struct CatalogChoices {
    std::function<QString()> call;
    QString shown;
    QString key;
    ListKey type = ListKey::Text;
    QString recordShown = {};
};

// One field of a catalogue editor. `name` names the control, the column of the record it shows
// and the value it gives the save call.
struct CatalogField {
    enum class Control {
        Code,   // the record's code, shown, never typed
        Text,   // a text box
        Lines,  // a text of several lines; Tab leaves it
        Number, // a number box aligned right with its `unit` after it; a loaded number shown as `format`
        Date,   // a masked date box, which must hold a valid date to be saved
        Check,  // a check box shown checked for "A"
        Choice, // a keyed drop-down of `choices`; the record's column and the save hold its key
    };
    QString caption;
    Control control;
    QString name;
    int length = 0;
    std::optional<KeyRule> keyRule = {};
    std::optional<MinimumLength> minimum = {};
    // What the field shows in a new record: the code's text, a number's text, "A" for a check box
    // checked. A check box and a drop-down take it afresh at each opening and keep the last
    // record's state when the form is cleared for another one.
    QString cleared = {};
    QString unit = {};
    QString format = {};
    // Date: leaving it for another field of the form checks it, and the focus stays in it; leaving
    // by "Grabar" or "Salir", or for another window, does not.
    bool checkedOnLeaving = false;
    std::optional<CatalogChoices> choices = {};
};

// The two calls of a catalogue editor: the record to show, and its save with the values of the
// fields (texts as QString, dates as QDate, checks as bool, keys as their type), `code` 0 for a
// new record.
struct CatalogEditorCalls {
    std::function<QString(qint64 code)> record;
    std::function<QString(bool newRecord, qint64 code, const QVariantHash& values)> save;
};

class CatalogEditor : public CatalogData {
    Q_OBJECT

public:
    // The record to change, handed over by the console; none for a new record.
    void setCode(qint64 code);
    std::optional<qint64> code() const { return m_codeValue; }

protected:
    // How a field refused by its minimum length is told.
    enum class Refusal {
        Error,        // ShowError; the focus stays where it is
        ErrorInField, // a message titled "ERROR", and the focus in the field
    };

    struct Window {
        QString name;
        QString title;
        SaveAnswer answer;
        QString banner = {}; // none when empty
        bool audit = true;   // the audit panel
        // Enter and Esc move between the fields (installFormNavigation).
        bool formNavigation = false;
        // A text box's whole text is selected when it takes the focus.
        bool selectOnFocus = true;
        Refusal refusal = Refusal::Error;
        int minimumWidth = 460;
        // What a saved new record asks before the form is cleared for another one; empty: the
        // window closes after every save.
        QString anotherQuestion = {};
        MessageIcon questionIcon = MessageIcon::None;
    };

    CatalogEditor(Window window, QList<CatalogField> fields, CatalogEditorCalls calls);

    void prepare() override;
    void clearForm() override;
    void loadRecord() override;
    bool validar() override;
    QString saveCommand() override;
    QWidget* firstField() override;

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* makeControl(const CatalogField& field);
    QLineEdit* makeTextBox(const CatalogField& field);
    void addRow(QFormLayout* form, const CatalogField& field, QWidget* control);
    void clearField(const CatalogField& field, QWidget* control);
    static void showField(const CatalogField& field, QWidget* control, const RowSet& row);
    static QVariant valueOf(const CatalogField& field, const QWidget* control);
    bool checkMinimum(const CatalogField& field, QWidget* control);
    // A date box that does not hold a valid date: "Ingrese una fecha válida" and the focus stays.
    static bool checkDate(MaskedDateBox* box);
    // The focus, moving from a box that checks itself on leaving, goes to another field of the form.
    bool goesToAField(const QWidget* focus) const;

    Window m_window;
    QList<CatalogField> m_fields;
    QList<QWidget*> m_controls; // one per field
    CatalogEditorCalls m_calls;
    std::optional<qint64> m_codeValue;
};

} // namespace despachos
