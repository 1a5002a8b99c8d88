#include <X11/Xlib.h>

#include <cstdlib>
#include <initializer_list>

namespace
{
/** A bare Xvfb has no window manager, so the atoms a window manager would have made
    do not exist yet. The framework asks for them "only if they exist" and then sets
    window properties with a null atom, which the server refuses (BadAtom) and Xlib
    answers by ending the program. Made here, before the framework opens the display,
    over a connection kept open for the whole run so the server does not reset.
*/
class WindowManagerAtoms
{
public:
    WindowManagerAtoms()
    {
        if (std::getenv ("DISPLAY") == nullptr || (display = XOpenDisplay (nullptr)) == nullptr)
            return;

        for (const auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "WM_CHANGE_STATE", "WM_STATE",
                                  "_NET_WM_PING", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL",
                                  "_NET_WM_WINDOW_TYPE_COMBO", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN",
                                  "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_ABOVE", "_NET_WM_ALLOWED_ACTIONS",
                                  "_MOTIF_WM_HINTS", "_NET_FRAME_EXTENTS" })
            XInternAtom (display, name, False);

        XSync (display, False);
    }

    ~WindowManagerAtoms()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }

private:
    Display* display = nullptr;
};

const WindowManagerAtoms atoms;
} // namespace
