#pragma once

// The tools of a report's preview toolbar, kept by the report so that its layout can reach them
// in its events (disable printing, add an "Excel" button) whether or not a preview shows it.
// The preview builds its toolbar from this list and follows every change.
//
// Built-in tools by position: 0 "Guardar PDF", 1 separator, 2 "Imprimir", 3 separator,
// 4 first page, 5 previous page, 6 page box, 7 next page, 8 last page, 9 separator, 10 zoom.
// Tools a layout adds follow, after a separator.

#include <QString>
#include <functional>
#include <vector>

namespace despachos {

class ReportToolbar {
public:
    // Identifiers of the built-in tools.
    static const QString Pdf;
    static const QString Print;
    static const QString FirstPage;
    static const QString PreviousPage;
    static const QString PageBox;
    static const QString NextPage;
    static const QString LastPage;
    static const QString Zoom;
    static constexpr int PrintIndex = 2;

    struct Tool {
        QString id; // empty for a separator
        QString caption;
        bool enabled = true;
        bool visible = true;
        std::function<void()> action; // tools added by a layout; the preview handles built-in ones
        bool isSeparator() const { return id.isEmpty(); }
    };

    ReportToolbar();

    int count() const { return int(m_tools.size()); }
    const std::vector<Tool>& tools() const { return m_tools; }
    // nullptr for an unknown position or identifier.
    const Tool* tool(int index) const;
    const Tool* tool(const QString& id) const;

    void setEnabled(int index, bool enabled);
    void setEnabled(const QString& id, bool enabled);
    bool isEnabled(const QString& id) const;
    void setVisible(const QString& id, bool visible);

    // Adds a button at the end; a tool with the same identifier is replaced in place, so a
    // layout that adds its button at every run start keeps one button.
    void addTool(const QString& id, const QString& caption, std::function<void()> action);
    // Runs the action of a tool a layout added (the preview calls this on a click).
    void trigger(const QString& id) const;

    // Told about every change (the preview showing this toolbar).
    void setChangedHandler(std::function<void()> handler) { m_changed = std::move(handler); }

private:
    void changed() const;
    int indexOf(const QString& id) const;

    std::vector<Tool> m_tools;
    int m_builtInCount = 0;
    std::function<void()> m_changed;
};

} // namespace despachos
