#pragma once

// The masked date box of the catalogue forms: digits typed into "##-##-####" (day, month, year),
// "__-__-____" when empty. Away from the focus a valid date shows as "dd-MMM-yyyy"; an invalid
// or incomplete one stays as typed, so that the user sees what is wrong.
//
//     Nacimiento = new MaskedDateBox(this, "Nacimiento");
//     if (!Nacimiento->date().isValid()) ...

#include <QDate>
#include <QLineEdit>

namespace despachos {

class MaskedDateBox : public QLineEdit {
    Q_OBJECT

public:
    MaskedDateBox(QWidget* parent, const QString& name);

    // The date typed, or an invalid date when the box is empty or does not hold one.
    QDate date() const;
    void setDate(const QDate& date);
    // Back to "__-__-____".
    void clearDate();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void showMasked(const QString& digits);
    void showDisplay();
    QString m_typed; // the content as "dd-MM-yyyy" with blanks as "_"
};

} // namespace despachos
