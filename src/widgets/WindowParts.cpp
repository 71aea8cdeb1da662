/*
 * Builds the shared controls and layouts that windows are assembled from. Each factory creates a
 * widget with the given parent, gives it an object name where one is passed, and returns it for
 * the caller to place. InvoiceHead combines ValueLabel and AddFormRow into a grid that the caller
 * keeps extending with AddFormRow. FormLayout then stacks an optional banner, that grid and a
 * ButtonRow into the window's top-level layout.
 */
#include "widgets/WindowParts.h"

#include "widgets/ControlNames.h"
#include "widgets/KeyFilters.h"

#include <QAccessible>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace despachos {

QPushButton* CommandButton(QWidget* parent, const QString& name, const QString& caption) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    // Without this, a button in a dialog becomes the default whenever it takes the focus, and
    // Enter anywhere in the dialog presses it; what Enter does here is left to setPressedByEnter.
    button->setAutoDefault(false);
    setPressedByEnter(button);
    return button;
}

QHBoxLayout* ButtonRow(const QList<QWidget*>& leading, const QList<QWidget*>& trailing) {
    auto* row = new QHBoxLayout;
    for (QWidget* widget : leading)
        row->addWidget(widget);
    // The stretch takes all the spare width, so `leading` stays packed at the left and `trailing`
    // at the right however wide the window is; with both lists empty, the row holds only the
    // stretch.
    row->addStretch();
    for (QWidget* widget : trailing)
        row->addWidget(widget);
    return row;
}

QLabel* ValueLabel(QWidget* parent, const QString& name) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    // Data from the database is shown as it is: markup in a description is text, not formatting.
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Selectable by the mouse but no stop of the focus: nothing in it can be changed, and a
    // caption over it must not send an Alt key to it.
    label->setFocusPolicy(Qt::NoFocus);
    // A copy of the label's own font is changed and set back, so the family and size follow the
    // window and only the weight differs.
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

InvoiceFormHead InvoiceHead(QWidget* window) {
    InvoiceFormHead head;
    head.Serie = ValueLabel(window, QStringLiteral("Serie"));
    head.Numero = ValueLabel(window, QStringLiteral("Numero"));
    head.Cliente = ValueLabel(window, QStringLiteral("Cliente"));
    // Serie and Numero share one grid cell through a row of their own; the stretch keeps them
    // together at the left instead of spreading them across the column.
    auto* invoice = new QHBoxLayout;
    invoice->addWidget(head.Serie);
    invoice->addWidget(head.Numero);
    invoice->addStretch();
    // Row 0 is filled by hand because its field is a layout, which AddFormRow cannot take; after
    // it, rowCount is 1, so AddFormRow puts Cliente in row 1.
    head.fields = new QGridLayout;
    head.fields->addWidget(new QLabel(QStringLiteral("Factura:"), window), 0, 0);
    head.fields->addLayout(invoice, 0, 1);
    AddFormRow(head.fields, QStringLiteral("Cliente:"), head.Cliente);
    return head;
}

void AddFormRow(QGridLayout* fields, const QString& caption, QWidget* field) {
    // The new row goes under the last one used: after InvoiceHead's two rows, rowCount is 2 and
    // the field lands in row 2.
    const int row = fields->rowCount();
    const Qt::Alignment captionAlignment =
        qobject_cast<QPlainTextEdit*>(field) ? Qt::AlignTop : Qt::Alignment();
    // `field` must not be null, since its parent is read here; the caption gets the same parent as
    // the field.
    fields->addWidget(Caption(field->parentWidget(), caption, field), row, 0, captionAlignment);
    fields->addWidget(field, row, 1);
}

QLineEdit* CapitalsBox(QWidget* parent, const QString& name, int maxLength) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setMaxLength(maxLength);
    installKeyRule(box, KeyRule::UpperCase);
    installSelectAllOnFocus(box);
    return box;
}

QPlainTextEdit* NotesBox(QWidget* parent, const QString& name, bool capitals) {
    auto* box = new QPlainTextEdit(parent);
    box->setObjectName(name);
    // Without this, Tab would type a tab character into the notes and never move the focus on.
    box->setTabChangesFocus(true);
    if (capitals)
        installKeyRule(box, KeyRule::UpperCase);
    return box;
}

void FormLayout(QWidget* window, QWidget* banner, QGridLayout* fields, QHBoxLayout* buttons) {
    // Given the window, this becomes the window's top-level layout; Qt installs no second layout
    // on a widget that already has one, so this is called once per window.
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(12, 12, 12, 12);
    if (banner)
        layout->addWidget(banner);
    // Stretch 1 gives the fields all the height left over beyond what the banner and buttons need;
    // those two keep stretch 0.
    layout->addLayout(fields, 1);
    layout->addLayout(buttons);
}

void ShowStatus(QStatusBar* bar, const QString& text) {
    bar->showMessage(text);
    // Both events are sent after showMessage, so the name they announce is already the new
    // message; NameChanged goes first, then the Alert.
    QAccessibleEvent named(bar, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&named);
    QAccessibleEvent alert(bar, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}

void MakePasswordBox(QLineEdit* box) {
    box->setEchoMode(QLineEdit::Password);
    // The platform's mask character (often a bullet) would differ from what users know.
    box->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
}

QLabel* Banner(QWidget* parent, const QString& text) {
    auto* banner = new QLabel(text, parent);
    banner->setObjectName(QStringLiteral("lblBanner"));
    banner->setTextFormat(Qt::PlainText);
    QFont font = banner->font();
    font.setBold(true);
    // The size is 1.4 times the inherited point size: for example, 9 pt becomes 12.6 pt.
    font.setPointSizeF(font.pointSizeF() * 1.4);
    banner->setFont(font);
    // A QLabel paints no background of its own; without this, the palette's Window colour set
    // below would not show.
    banner->setAutoFillBackground(true);
    QPalette palette = banner->palette();
    palette.setColor(QPalette::Window, QColor(0, 64, 128));
    palette.setColor(QPalette::WindowText, Qt::white);
    banner->setPalette(palette);
    // The 36 px minimum keeps the band's height when the text is short; the layout can still make
    // it taller for the larger font.
    banner->setMinimumHeight(36);
    return banner;
}

} // namespace despachos
