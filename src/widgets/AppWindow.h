#pragma once

// The base of every window of the program. Windows are shown without modality; modality is
// made by hand: a window opens a child with openChild(), which disables it until the child
// closes, however it closes; the opener is then enabled, activated and focused again.
//
// A window with a child open does not close, whether the child keeps it disabled or works beside
// it (ChildMode::KeepOpenerEnabled): the child is brought to the front instead, so that no child
// outlives the window it works for. A window that waits for another window of the program (a
// child, a lookup, a report preview) does not close by the user's hand either (the title bar's
// close box, the window manager's keys): what it waits for is brought to the front. The
// program's own code may still close it.
//
// A window keeps its size, its place and its lists' column widths from one run to the next in
// the user's settings (WindowPlaces.h), by its object name, and opens within the screen at any
// scale, its controls in a part that scrolls where they need more room (WindowFit.h). Its lists and grids
// export to Excel with Ctrl+E (ListExport.h).
//
// A window "becomes active" (onActivated) when it takes over from another window of the
// program: when it is first shown, when it comes back after its child closes, when the main
// menu is shown again. A message box or question of its own closing, or the user coming back
// from another program, is not a take-over: lists are not reloaded and marks are not lost. A
// take-over that comes while the program waits for the database (DbWait.h) is put off until the
// wait is over, so that no list reloads in the middle of a command.
//
//     class frmMov_DespachosCon : public AppWindow {
//         void onActivated() override { listar(); }      // fresh rows after every take-over
//         void nuevo() { openChild(&frmMov_DespachosNew::instance()); }
//     };
//     menu.openChild(&console, ChildMode::HideOpener);    // the console shows the menu again

#include <QPointer>
#include <QWidget>

namespace despachos {

enum class ChildMode {
    DisableOpener,     // the opener stays on screen, disabled until the child closes
    HideOpener,        // the opener hides itself (the main menu); the child shows it again
    KeepOpenerEnabled, // the opener stays usable; the child still gives it the focus back
};

class AppWindow : public QWidget {
    Q_OBJECT

public:
    explicit AppWindow(QWidget* parent = nullptr);
    ~AppWindow() override;

    // Disables (or hides) this window and shows `child`, raised and active. When the child
    // closes, by any way, this window is enabled again (shown again for HideOpener), activated
    // and focused on the control that had the focus. Opening a child that is already open
    // only brings it to the front. A child opened for the first time, without a place kept from
    // an earlier run, opens below this window's header (what lies above its first list, or its
    // banner), so that the record it works on stays in sight.
    void openChild(AppWindow* child, ChildMode mode = ChildMode::DisableOpener);

    // The window this one gives the focus back to when it closes; nullptr when none.
    AppWindow* opener() const { return m_opener; }

    // Lets `successor` give the opener back instead of this window (a creation window that
    // closes and leaves the record's window open in its place), and shows it. Call it before
    // closing, or from onClosing().
    void passOpenerTo(AppWindow* successor);

    // Enables this window, shows it if it is hidden, brings it to the front and gives it the
    // focus; a take-over unless it already was the program's active window. For code that gave
    // a window back by other means than openChild (the end of a report preview).
    void reactivate();

    // Disables this window while `other` (a report preview, a dialog shown without openChild) is
    // on screen; the user's close of this window brings `other` to the front instead. The wait
    // ends with reactivate(), or when `other` is gone.
    void waitFor(QWidget* other);

    // The program places this window itself (centred on the screen or on its opener): its saved
    // size comes back, its saved place does not.
    void setPlacedByProgram(bool placed) { m_placedByProgram = placed; }
    // Gives the window the size (and place) it had when it last closed, in this run or an
    // earlier one (WindowPlaces.h), and fits it to the screen (WindowFit.h). Done before the
    // window is first shown; a window that places itself calls it first, so that it places
    // itself at its remembered size.
    void restorePlace();

    // The window the user is sent to while this one waits: the innermost open child, or what
    // that child (or this window) waits for; nullptr when this window waits for nothing.
    QWidget* awaitedWindow() const;

signals:
    // The window has agreed to close (onClosing said yes) and is about to disappear.
    void closed();

protected:
    // The window is being opened: shown for the first time, or again after it was closed (not
    // when it comes back from a child, from the task bar or from being hidden as an opener).
    // Where a window starts afresh; runs before its take-over.
    virtual void onOpening() {}
    // The window took over from another window of the program (see above).
    virtual void onActivated() {}
    // The close rules of the window, run before the opener is given back; false keeps the
    // window open. Not called when the program is ending.
    virtual bool onClosing() { return true; }

    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    friend class ActivationTracker;

    // Makes this window the program's active one; onActivated() unless it already was.
    void takeOver();
    // Activated and focused again after its child closed.
    void comeBack();
    // Moves `child` below this window's header, on the screen (see openChild).
    void placeBelowHeader(AppWindow* child) const;
    // Hands the opener back: enabled (and shown again), then activated once this window is gone.
    void giveBackOpener();
    // The innermost child open over this window, or nullptr.
    AppWindow* frontChild() const;
    // The child open beside this window (opened with KeepOpenerEnabled), or nullptr.
    AppWindow* childBeside() const;

    QPointer<AppWindow> m_opener;
    ChildMode m_openedAs = ChildMode::DisableOpener;
    // The child that keeps this window disabled or hidden.
    QPointer<AppWindow> m_child;
    // The last child opened beside this window, which leaves it enabled.
    QPointer<AppWindow> m_childBeside;
    // A window other than a child that keeps this one disabled (waitFor).
    QPointer<QWidget> m_awaited;
    // Where the focus was when the child opened: disabling a window takes its focus away.
    QPointer<QWidget> m_focusBeforeChild;
    // Opened and not closed since.
    bool m_opened = false;
    bool m_placedByProgram = false;
    // Its remembered size and place are applied (once per window object).
    bool m_placeRestored = false;
    // It was given a place: its own from an earlier run, or one below its first opener's header.
    bool m_placed = false;
    // Its lists keep the column widths the user gave them (from its first show on).
    bool m_widthsKept = false;
    // Fitted to the screen with the frame the window system gave it (once per window object).
    bool m_framedFit = false;
};

// The window of the program the user works in: the active one, or the one that was active last
// (while the user answers a message box or works in another program), or the last one shown
// where the window system activates none (no window manager); nullptr when none is on screen.
QWidget* CurrentProgramWindow();

// The program's one window of a kind, created on first use and reused afterwards (made anew if
// it has been deleted):
//
//     frmMov_DespachosCon& frmMov_DespachosCon::instance() { return uniqueWindow<frmMov_DespachosCon>(); }
template <class Window> Window& uniqueWindow() {
    static QPointer<Window> window;
    if (!window)
        window = new Window;
    return *window;
}

} // namespace despachos
