/*
 * Keeps the toolbar as one ordered vector: first the built-in tools and separators the constructor
 * adds, then the tools a layout adds behind one separator. Positions and identifiers both address
 * it, identifiers through a linear search that never matches a separator. Each mutation that
 * actually changes something calls the changed handler once, so the preview follows only real
 * changes.
 */
#include "printing/ReportToolbar.h"

namespace despachos {

const QString ReportToolbar::Pdf = QStringLiteral("pdf");
const QString ReportToolbar::Print = QStringLiteral("print");
const QString ReportToolbar::FirstPage = QStringLiteral("first");
const QString ReportToolbar::PreviousPage = QStringLiteral("previous");
const QString ReportToolbar::PageBox = QStringLiteral("page");
const QString ReportToolbar::NextPage = QStringLiteral("next");
const QString ReportToolbar::LastPage = QStringLiteral("last");
const QString ReportToolbar::Zoom = QStringLiteral("zoom");

ReportToolbar::ReportToolbar() {
    const auto add = [this](const QString& id, const QString& caption) {
        m_tools.push_back(Tool{id, caption, true, true, {}});
    };
    add(Pdf, QStringLiteral("Guardar PDF"));
    add(QString(), QString());
    add(Print, QStringLiteral("Imprimir"));
    add(QString(), QString());
    add(FirstPage, QStringLiteral("Primera"));
    add(PreviousPage, QStringLiteral("Anterior"));
    add(PageBox, QStringLiteral("Página"));
    add(NextPage, QStringLiteral("Siguiente"));
    add(LastPage, QStringLiteral("Última"));
    add(QString(), QString());
    add(Zoom, QStringLiteral("Zoom"));
    // Every position from here on was added by a layout; addTool uses this count to tell those
    // tools apart from built-in ones.
    m_builtInCount = int(m_tools.size());
}

const ReportToolbar::Tool* ReportToolbar::tool(int index) const {
    return index >= 0 && index < count() ? &m_tools[size_t(index)] : nullptr;
}

const ReportToolbar::Tool* ReportToolbar::tool(const QString& id) const {
    return tool(indexOf(id));
}

int ReportToolbar::indexOf(const QString& id) const {
    // An empty identifier would match every separator, so it finds nothing.
    if (id.isEmpty())
        return -1;
    for (int i = 0; i < count(); ++i) {
        if (m_tools[size_t(i)].id == id)
            return i;
    }
    return -1;
}

void ReportToolbar::setEnabled(int index, bool enabled) {
    // An out-of-range position, or no change, returns without notifying.
    if (index < 0 || index >= count() || m_tools[size_t(index)].enabled == enabled)
        return;
    m_tools[size_t(index)].enabled = enabled;
    changed();
}

void ReportToolbar::setEnabled(const QString& id, bool enabled) {
    setEnabled(indexOf(id), enabled);
}

bool ReportToolbar::isEnabled(const QString& id) const {
    const Tool* found = tool(id);
    return found && found->enabled;
}

void ReportToolbar::setVisible(const QString& id, bool visible) {
    const int index = indexOf(id);
    if (index < 0 || m_tools[size_t(index)].visible == visible)
        return;
    m_tools[size_t(index)].visible = visible;
    changed();
}

void ReportToolbar::addTool(const QString& id, const QString& caption, std::function<void()> action) {
    if (id.isEmpty())
        return;
    const int index = indexOf(id);
    // A position at or past m_builtInCount is a layout's own tool: its caption and action are
    // replaced in place, keeping its position and its enabled and visible state.
    if (index >= m_builtInCount) {
        Tool& existing = m_tools[size_t(index)];
        existing.caption = caption;
        existing.action = std::move(action);
    } else if (index < 0) {
        // Only the first added tool gets a separator before it; later ones do not, since count
        // then exceeds m_builtInCount.
        if (count() == m_builtInCount)
            m_tools.push_back(Tool{});
        m_tools.push_back(Tool{id, caption, true, true, std::move(action)});
    } else {
        return; // built-in tools keep their own actions
    }
    changed();
}

void ReportToolbar::trigger(const QString& id) const {
    const Tool* found = tool(id);
    if (!found || !found->enabled || !found->action)
        return;
    // A copy: the action may run the report again, whose start replaces this very tool.
    const std::function<void()> action = found->action;
    action();
}

void ReportToolbar::changed() const {
    // With no handler set, changes go unreported.
    if (m_changed)
        m_changed();
}

} // namespace despachos
