/*
 * Builds a named date picker with a calendar pop-up whose month abbreviations stay English.
 */
#include "widgets/DateBox.h"

#include <QDateEdit>
#include <QLocale>

namespace despachos {

QDateEdit* CreateDateBox(QWidget* parent, const QString& name) {
    auto* box = new QDateEdit(parent);
    box->setObjectName(name);
    // A fixed locale, not the system's.
    box->setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    box->setDisplayFormat(QStringLiteral("dd-MMM-yyyy"));
    box->setCalendarPopup(true);
    return box;
}

} // namespace despachos
