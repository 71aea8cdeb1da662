#include "reports/frmRep_Estadistica.h"

#include "core/SharedImageList.h"
#include "widgets/DateBox.h"
#include "widgets/WindowParts.h"

#include <QDate>
#include <QDateEdit>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace despachos {

frmRep_Estadistica::frmRep_Estadistica(QWidget* parent) : AppWindow(parent) {
    setObjectName(QStringLiteral("frmRep_Estadistica"));
    setWindowTitle(QStringLiteral("Puntaje de Despachos"));

    De = CreateDateBox(this, QStringLiteral("De"));
    A = CreateDateBox(this, QStringLiteral("A"));
    De->setDate(QDate::currentDate());
    A->setDate(QDate::currentDate());
    Cubo = CommandButton(this, QStringLiteral("Cubo"), QStringLiteral("Cargar Cubo"));
    Exportar = new QToolButton(this);
    Exportar->setObjectName(QStringLiteral("Exportar"));
    Exportar->setToolTip(QStringLiteral("Exportar a Excel"));
    Exportar->setIcon(QIcon(QPixmap::fromImage(sharedImageList().image(SharedImageList::Chart))));
    Exportar->setIconSize(QSize(24, 24));
    Exportar->setAutoRaise(true);
    PrintPreviewButton =
        CommandButton(this, QStringLiteral("PrintPreviewButton"), QStringLiteral("Print Preview"));

    auto* period = new QHBoxLayout;
    period->setSpacing(8);
    period->addWidget(new QLabel(QStringLiteral("De:"), this));
    period->addWidget(De);
    period->addSpacing(8);
    period->addWidget(new QLabel(QStringLiteral("A:"), this));
    period->addWidget(A);
    period->addSpacing(12);
    period->addWidget(Cubo);
    period->addStretch();
    period->addWidget(Exportar);
    period->addWidget(PrintPreviewButton);

    // Where the scores will show once dispatch scoring is settled.
    auto* area = new QFrame(this);
    area->setObjectName(QStringLiteral("Area"));
    area->setFrameShape(QFrame::StyledPanel);
    area->setBackgroundRole(QPalette::Base);
    area->setAutoFillBackground(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(10);
    layout->addLayout(period);
    layout->addWidget(area, 1);

    resize(760, 480);
}

frmRep_Estadistica& frmRep_Estadistica::instance() {
    return uniqueWindow<frmRep_Estadistica>();
}

} // namespace despachos
