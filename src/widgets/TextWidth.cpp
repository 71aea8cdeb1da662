#include "widgets/TextWidth.h"

#include <QEvent>
#include <QFontMetrics>
#include <QString>
#include <QWidget>

namespace despachos {

namespace {

// Sets the box's bound from its sample now and whenever its font changes.
class TextWidthKeeper : public QObject {
public:
    TextWidthKeeper(QWidget* box, QString sample, TextWidthBound bound)
        : QObject(box), m_box(box), m_sample(std::move(sample)), m_bound(bound) {
        box->installEventFilter(this);
        apply();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_box && event->type() == QEvent::FontChange)
            apply();
        return QObject::eventFilter(watched, event);
    }

private:
    void apply() {
        const int width = WidthFor(m_box, m_sample);
        if (m_bound == TextWidthBound::AtLeast)
            m_box->setMinimumWidth(width);
        else
            m_box->setMaximumWidth(width);
    }

    QWidget* m_box;
    QString m_sample;
    TextWidthBound m_bound;
};

} // namespace

int WidthFor(const QWidget* box, const QString& sample) {
    const QFontMetrics metrics = box->fontMetrics();
    // The frame, the inner margins and the cursor: about two characters of the same font.
    return metrics.horizontalAdvance(sample) + 2 * metrics.averageCharWidth() + 4;
}

void KeepWidthFor(QWidget* box, const QString& sample, TextWidthBound bound) {
    if (box)
        new TextWidthKeeper(box, sample, bound);
}

} // namespace despachos
