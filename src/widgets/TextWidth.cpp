#include "widgets/TextWidth.h"

#include <QEvent>
#include <QFontMetrics>
#include <QString>
#include <QWidget>
#include <functional>

namespace despachos {

namespace {

// Sizes the box from its font now and whenever its font changes.
class FontSizeKeeper : public QObject {
public:
    FontSizeKeeper(QWidget* box, std::function<void(QWidget*)> size)
        : QObject(box), m_box(box), m_size(std::move(size)) {
        box->installEventFilter(this);
        m_size(box);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_box && event->type() == QEvent::FontChange)
            m_size(m_box);
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* m_box;
    std::function<void(QWidget*)> m_size;
};

} // namespace

int WidthFor(const QWidget* box, const QString& sample) {
    const QFontMetrics metrics = box->fontMetrics();
    // The frame, the inner margins and the cursor: about two characters of the same font.
    return metrics.horizontalAdvance(sample) + 2 * metrics.averageCharWidth() + 4;
}

void KeepWidthFor(QWidget* box, const QString& sample, TextWidthBound bound) {
    if (!box)
        return;
    new FontSizeKeeper(box, [sample, bound](QWidget* sized) {
        const int width = WidthFor(sized, sample);
        if (bound == TextWidthBound::AtLeast)
            sized->setMinimumWidth(width);
        else
            sized->setMaximumWidth(width);
    });
}

void KeepLinesFor(QWidget* box, int lines) {
    if (!box)
        return;
    new FontSizeKeeper(box, [lines](QWidget* sized) {
        // The frame and the document's margins: about half a line above and below.
        sized->setFixedHeight(sized->fontMetrics().lineSpacing() * (lines + 1));
    });
}

} // namespace despachos
