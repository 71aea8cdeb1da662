#include "widgets/WindowPlaces.h"

#include "core/SettingsFiles.h"
#include "widgets/ColumnHeader.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QGuiApplication>
#include <QHash>
#include <QHeaderView>
#include <QScreen>
#include <QSet>
#include <QSettings>
#include <QWidget>
#include <algorithm>
#include <optional>

namespace despachos {

namespace {

QString windowKey(const QWidget* window) {
    return window->objectName().isEmpty() ? QString() : QStringLiteral("windows/") + window->objectName();
}

// The saved place moved, as little as it takes, onto the screen that shows most of the window:
// a window never comes back partly off the screen (its title bar above the top, an edge past
// a screen that was unplugged). Empty when no screen shows any of it any more.
std::optional<QPoint> placeOnAScreen(const QRect& frame) {
    const QScreen* best = nullptr;
    qint64 bestArea = 0;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect seen = screen->availableGeometry().intersected(frame);
        const qint64 area = qint64{seen.width()} * seen.height();
        if (!seen.isEmpty() && area > bestArea) {
            best = screen;
            bestArea = area;
        }
    }
    if (!best)
        return std::nullopt;
    const QRect room = best->availableGeometry();
    // A window larger than the screen shows its top left corner (its title bar).
    return QPoint(std::max(room.left(), std::min(frame.left(), room.right() + 1 - frame.width())),
                  std::max(room.top(), std::min(frame.top(), room.bottom() + 1 - frame.height())));
}

// Saves the widths the user gives the columns of one list and puts them back whenever the
// program sizes those columns again.
class ColumnWidthKeeper : public QObject {
public:
    static constexpr const char* Name = "columnWidthKeeper";

    ColumnWidthKeeper(QHeaderView* header, QString key)
        : QObject(header), m_header(header), m_key(std::move(key)) {
        setObjectName(QLatin1String(Name));
        QSettings settings(UserSettingsFile(), QSettings::IniFormat);
        settings.beginGroup(m_key);
        for (const QString& column : settings.childKeys()) {
            const int width = settings.value(column).toInt();
            if (width > 0)
                m_widths.insert(column, width);
        }
        header->viewport()->installEventFilter(this);
        connect(header, &QHeaderView::sectionResized, this, &ColumnWidthKeeper::resized);
        connect(header, &QHeaderView::sectionCountChanged, this, &ColumnWidthKeeper::applyAll);
        applyAll();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            m_byHand = true;
            break;
        case QEvent::MouseButtonRelease:
            m_byHand = false;
            saveChanged();
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QString columnName(int logical) const {
        QString text =
            m_header->model()
                ? m_header->model()->headerData(logical, Qt::Horizontal, Qt::DisplayRole).toString().trimmed()
                : QString();
        if (text.isEmpty())
            return QStringLiteral("#") + QString::number(logical);
        // Group separators of the settings file.
        text.replace(u'/', u'_').replace(u'\\', u'_');
        return text;
    }

    // Only a column the user may size: not one that is fixed, stretched or hidden.
    bool sizedByHand(int logical) const {
        if (m_header->isSectionHidden(logical) ||
            m_header->sectionResizeMode(logical) != QHeaderView::Interactive)
            return false;
        return !m_header->stretchLastSection() || m_header->visualIndex(logical) != m_header->count() - 1;
    }

    void resized(int logical, int, int width) {
        if (m_applying || width <= 0 || !sizedByHand(logical))
            return;
        const QString name = columnName(logical);
        if (m_byHand) {
            m_widths.insert(name, width);
            m_changed.insert(name);
            return;
        }
        const auto kept = m_widths.constFind(name);
        if (kept != m_widths.constEnd() && *kept != width)
            apply(logical, *kept);
    }

    void applyAll() {
        for (int logical = 0; logical < m_header->count(); ++logical) {
            const auto kept = m_widths.constFind(columnName(logical));
            if (kept != m_widths.constEnd() && sizedByHand(logical) &&
                m_header->sectionSize(logical) != *kept)
                apply(logical, *kept);
        }
    }

    void apply(int logical, int width) {
        m_applying = true;
        m_header->resizeSection(logical, width);
        m_applying = false;
    }

    void saveChanged() {
        if (m_changed.isEmpty())
            return;
        QSettings settings(UserSettingsFile(), QSettings::IniFormat);
        settings.beginGroup(m_key);
        for (const QString& name : std::as_const(m_changed))
            settings.setValue(name, m_widths.value(name));
        m_changed.clear();
    }

    QHeaderView* m_header;
    QString m_key;
    QHash<QString, int> m_widths;
    QSet<QString> m_changed;
    bool m_byHand = false;
    bool m_applying = false;
};

} // namespace

bool RestoreWindowPlace(QWidget* window, bool placedByProgram) {
    const QString key = windowKey(window);
    if (key.isEmpty())
        return false;
    const QSettings settings(UserSettingsFile(), QSettings::IniFormat);
    const QSize size = settings.value(key + QStringLiteral("/size")).toSize();
    if (size.isValid() && !size.isEmpty())
        window->resize(size.expandedTo(window->minimumSize()));
    if (placedByProgram)
        return false;
    bool placed = false;
    const QVariant saved = settings.value(key + QStringLiteral("/pos"));
    if (saved.isValid()) {
        if (const auto place = placeOnAScreen(QRect(saved.toPoint(), window->frameSize()))) {
            window->move(*place);
            placed = true;
        }
    }
    if (settings.value(key + QStringLiteral("/maximized")).toBool()) {
        window->setWindowState(window->windowState() | Qt::WindowMaximized);
        placed = true;
    }
    return placed;
}

void RememberWindowPlace(const QWidget* window) {
    const QString key = windowKey(window);
    // A hidden window's place is not where the user saw it: the window system no longer frames
    // it, and its position without the frame would bring it back a title bar away.
    if (key.isEmpty() || window->isMinimized() || !window->isVisible())
        return;
    QSettings settings(UserSettingsFile(), QSettings::IniFormat);
    // A maximised window keeps the size and place it comes back to when it is restored.
    const bool maximized = window->isMaximized();
    const QRect normal = maximized ? window->normalGeometry() : QRect(window->pos(), window->size());
    // Only what moved is set: a window closed where it opened leaves the file as it was, instead
    // of a synced rewrite at every close.
    const auto keep = [&settings, &key]<typename T>(const QString& name, const T& value) {
        const QString path = key + u'/' + name;
        const QVariant stored = settings.value(path);
        if (!stored.isValid() || stored.value<T>() != value)
            settings.setValue(path, value);
    };
    keep(QStringLiteral("size"), normal.size());
    keep(QStringLiteral("pos"), normal.topLeft());
    keep(QStringLiteral("maximized"), maximized);
}

void KeepColumnWidths(QWidget* window) {
    const QString key = windowKey(window);
    if (key.isEmpty())
        return;
    const auto views = window->findChildren<QAbstractItemView*>();
    for (QAbstractItemView* view : views) {
        QHeaderView* header = columnHeaderOf(*view);
        if (!header || view->objectName().isEmpty() ||
            header->findChild<QObject*>(QLatin1String(ColumnWidthKeeper::Name), Qt::FindDirectChildrenOnly))
            continue;
        new ColumnWidthKeeper(header, key + QStringLiteral("/columns/") + view->objectName());
    }
}

} // namespace despachos
