/*
 * Tests how a window gives mnemonic letters and accessible names to its controls. Form builds a
 * grid of caption rows with AddFormRow, a Cancelar button and an uncaptioned list, and captionOf
 * finds the label whose buddy is a given field. The tests show the window before checking letters,
 * focus by Alt+letter, and the accessible name, value and parts of drop-downs and value labels.
 * The last test checks that TextColorOn picks a text colour readable on a spread of backgrounds,
 * using ContrastRatio.
 */
#include "widgets/ControlNames.h"

#include "WidgetsTestSupport.h"
#include "widgets/AppWindow.h"
#include "widgets/DbColor.h"
#include "widgets/DropDown.h"
#include "widgets/WindowParts.h"

#include <QAccessible>
#include <QCheckBox>
#include <QGridLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace despachos::test {
namespace {

// A form: "Centro:" over a drop-down, "Cliente:" and "Ciudad:" over boxes, "CCC:" whose letter is
// taken by then, a check box without text of its own, a "Cancelar" button and a list.
struct Form {
    // Each AddFormRow call puts a caption label in front of its field with the field as buddy; the
    // button and the list go on new rows with no caption.
    Form() {
        window.setObjectName(QStringLiteral("Form"));
        window.setWindowTitle(QStringLiteral("Clientes"));
        centre = new DropDown(&window);
        centre->addEntry(QStringLiteral("DEMOSTRACION"), QStringLiteral("1"));
        centre->setCurrentIndex(0);
        customer = new QLineEdit(&window);
        city = new QLineEdit(&window);
        ccc = new QLineEdit(&window);
        active = new QCheckBox(&window);
        // The button's own "&Cancelar" takes C ahead of every caption, which is what forces the
        // captions below onto other letters.
        cancel = CommandButton(&window, QStringLiteral("cCancelar"), QStringLiteral("&Cancelar"));
        list = new QTreeWidget(&window);
        auto* fields = new QGridLayout(&window);
        AddFormRow(fields, QStringLiteral("Centro:"), centre);
        AddFormRow(fields, QStringLiteral("Cliente:"), customer);
        AddFormRow(fields, QStringLiteral("Ciudad:"), city);
        AddFormRow(fields, QStringLiteral("CCC:"), ccc);
        AddFormRow(fields, QStringLiteral("Activo:"), active);
        fields->addWidget(cancel, fields->rowCount(), 0);
        fields->addWidget(list, fields->rowCount(), 0);
    }

    // Returns the first label whose buddy is the field, or null when the field has no caption.
    QLabel* captionOf(QWidget* field) const {
        for (QLabel* label : window.findChildren<QLabel*>()) {
            if (label->buddy() == field)
                return label;
        }
        return nullptr;
    }

    static QString accessibleName(QWidget* control) {
        return QAccessible::queryAccessibleInterface(control)->text(QAccessible::Name);
    }

    AppWindow window;
    DropDown* centre = nullptr;
    QLineEdit* customer = nullptr;
    QLineEdit* city = nullptr;
    QLineEdit* ccc = nullptr;
    QCheckBox* active = nullptr;
    QPushButton* cancel = nullptr;
    QTreeWidget* list = nullptr;
};

// Traced: Centro has C taken, so it gets e; Cliente gets l; Ciudad gets i; CCC has only C and gets
// none; Activo gets A.
TEST(ControlNames, CaptionsNameTheirFieldsWithALetterOfTheirOwn) {
    Form form;
    ASSERT_TRUE(showActive(&form.window));
    // "C" is the button's: each caption takes the first of its letters still free.
    const struct {
        QWidget* field;
        QString caption;
        QString name;
    } cases[] = {
        {form.centre, "C&entro:", "Centro:"}, {form.customer, "C&liente:", "Cliente:"},
        {form.city, "C&iudad:", "Ciudad:"},   {form.ccc, "CCC:", "CCC:"},
        {form.active, "&Activo:", "Activo:"},
    };
    for (const auto& expected : cases) {
        QLabel* caption = form.captionOf(expected.field);
        ASSERT_NE(caption, nullptr) << expected.name.toStdString();
        EXPECT_EQ(caption->text(), expected.caption);
        // The field's accessible name is its caption without the ampersand.
        EXPECT_EQ(Form::accessibleName(expected.field), expected.name);
    }
    // A list without a caption is named for what its window shows.
    EXPECT_EQ(Form::accessibleName(form.list), "Clientes");
}

TEST(ControlNames, AltWithTheCaptionsLetterFocusesItsField) {
    Form form;
    ASSERT_TRUE(showActive(&form.window));
    form.customer->setFocus();
    QTest::keyClick(&form.window, Qt::Key_I, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), form.city);
    QTest::keyClick(&form.window, Qt::Key_A, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), form.active);
}

TEST(ControlNames, ADropDownIsNamedByItsCaptionAndShowsItsEntryAsItsValue) {
    Form form;
    ASSERT_TRUE(showActive(&form.window));
    QAccessibleInterface* centre = QAccessible::queryAccessibleInterface(form.centre);
    EXPECT_EQ(centre->role(), QAccessible::ComboBox);
    EXPECT_EQ(centre->text(QAccessible::Name), "Centro:");
    EXPECT_EQ(centre->text(QAccessible::Value), "DEMOSTRACION");
    // A name given to it wins over the caption.
    form.centre->setAccessibleName(QStringLiteral("Centro de despacho"));
    EXPECT_EQ(centre->text(QAccessible::Name), "Centro de despacho");
    // Its entries are its one part.
    ASSERT_EQ(centre->childCount(), 1);
    EXPECT_EQ(centre->child(0)->object(), form.centre->view());
}

// Buttons take their letters before captions do, without a change to what they show; a value
// shown beside its caption takes no letter and no focus, and is named by what it shows.
TEST(ControlNames, ButtonsTakeTheirOwnLettersAndValuesNone) {
    // The buttons are added after the captions, yet still claim their letters first.
    AppWindow window;
    window.setWindowTitle(QStringLiteral("Pilotos"));
    QLabel* code = ValueLabel(&window, QStringLiteral("IdPiloto"));
    code->setText(QStringLiteral("Auto..."));
    auto* series = new QLineEdit(&window);
    auto* fields = new QGridLayout(&window);
    AddFormRow(fields, QStringLiteral("CODIGO:"), code);
    AddFormRow(fields, QStringLiteral("SERIE DE RECIBOS:"), series);
    const struct {
        QString caption;
        QString shown;
    } buttons[] = {{"Grabar", "&Grabar"},
                   {"Salir", "&Salir"},
                   {"Salida", "S&alida"},
                   {"Pesos && Medidas", "Pesos && Medidas"},
                   {"...", "..."}};
    QList<QPushButton*> made;
    for (const auto& button : buttons) {
        made.append(CommandButton(&window, button.caption, button.caption));
        fields->addWidget(made.last(), fields->rowCount(), 0);
    }
    auto* picture = CommandButton(&window, QStringLiteral("cFoto"), QString());
    fields->addWidget(picture, fields->rowCount(), 0);
    ASSERT_TRUE(showActive(&window));

    for (qsizetype at = 0; at < made.size(); ++at)
        EXPECT_EQ(made[at]->text(), buttons[at].shown);
    EXPECT_TRUE(picture->text().isEmpty());
    EXPECT_EQ(Form::accessibleName(made[1]), "Salir");
    // The mnemonic read back from the shown text is Alt+S.
    EXPECT_EQ(QKeySequence::mnemonic(made[1]->text()), QKeySequence(Qt::ALT | Qt::Key_S));

    const auto captionOf = [&](QWidget* field) {
        for (QLabel* label : window.findChildren<QLabel*>()) {
            if (label->buddy() == field)
                return label->text();
        }
        return QString();
    };
    EXPECT_EQ(captionOf(code), "CODIGO:");
    // S is held by the Salir button, so the caption falls to its next letter, E.
    EXPECT_EQ(captionOf(series), "S&ERIE DE RECIBOS:");
    // The value label beside CODIGO: takes no focus. Its name is its own text and its description
    // is the caption, and the name follows each change of text.
    EXPECT_EQ(code->focusPolicy(), Qt::NoFocus);
    QAccessibleInterface* value = QAccessible::queryAccessibleInterface(code);
    EXPECT_EQ(value->text(QAccessible::Name), "Auto...");
    EXPECT_EQ(value->text(QAccessible::Description), "CODIGO:");
    code->setText(QStringLiteral("4"));
    EXPECT_EQ(value->text(QAccessible::Name), "4");
}

TEST(ControlNames, TextOnAnyBackgroundReadsAtLeastFourAndAHalfToOne) {
    // The extremes, the mid greys where black and white come closest, pastels and dark colours.
    const QColor backgrounds[] = {Qt::white,
                                  Qt::black,
                                  QColor(118, 118, 118),
                                  QColor(119, 119, 119),
                                  QColor(255, 255, 192),
                                  QColor(192, 255, 192),
                                  QColor(255, 0, 0),
                                  QColor(0, 0, 255),
                                  QColor(0, 128, 0),
                                  QColor(53, 53, 53)};
    for (const QColor& background : backgrounds) {
        // Each background's hex name is printed on failure, so it is clear which colour fell
        // short.
        EXPECT_GE(ContrastRatio(background, TextColorOn(background)), 4.5) << background.name().toStdString();
    }
    // The ratio runs from 1 for identical colours to 21 for black against white.
    EXPECT_NEAR(ContrastRatio(Qt::black, Qt::white), 21.0, 1e-9);
    EXPECT_NEAR(ContrastRatio(QColor(255, 255, 192), QColor(255, 255, 192)), 1.0, 1e-9);
}

} // namespace
} // namespace despachos::test
