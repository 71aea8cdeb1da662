#pragma once

// The date pickers of the windows (the reprint, the reports): "dd-MMM-yyyy" with English month
// abbreviations whatever the machine's locale, with a calendar to pick from.

#include <QString>

class QDateEdit;
class QWidget;

namespace despachos {

QDateEdit* CreateDateBox(QWidget* parent, const QString& name);

} // namespace despachos
