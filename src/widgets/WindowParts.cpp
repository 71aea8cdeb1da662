#include "widgets/WindowParts.h"

#include "widgets/KeyFilters.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace despachos {

QPushButton* CommandButton(QWidget* parent, const QString& name, const QString& caption) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    setPressedByEnter(button);
    return button;
}

QHBoxLayout* ButtonRow(const QList<QWidget*>& leading, const QList<QWidget*>& trailing) {
    auto* row = new QHBoxLayout;
    for (QWidget* widget : leading)
        row->addWidget(widget);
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
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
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
    font.setPointSizeF(font.pointSizeF() * 1.4);
    banner->setFont(font);
    banner->setAutoFillBackground(true);
    QPalette palette = banner->palette();
    palette.setColor(QPalette::Window, QColor(0, 64, 128));
    palette.setColor(QPalette::WindowText, Qt::white);
    banner->setPalette(palette);
    banner->setMinimumHeight(36);
    return banner;
}

} // namespace despachos
