#pragma once

#include "ScreenPictures.h"
#include "app/AppConstants.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

// The environment's program as a user meets it on a real X server: its windows found by their
// titles, photographed, given keys and closed the way a window manager closes them.
namespace XWindows {

// The settings file the started program keeps under the data folder it is given.
inline QString settingsFileUnder(const QString &dataHome)
{
    return dataHome + '/' + AppConstants::organisationFolderName + '/' + AppConstants::applicationName + ' '
           + AppConstants::applicationVersion.left(3) + QStringLiteral("/ide.xml");
}

// Whether a window manager has announced itself on the display's root window.
inline bool windowManagerRuns(Display *display)
{
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char *data = nullptr;
    const bool found = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                                          &format, &count, &after, &data)
                           == Success
                       && data && count == 1;
    if (data)
        XFree(data);
    return found;
}

// Closes the test's connection to the display, then ends the window manager the test started.
inline void endWindowManager(Display *&display, QProcess &windowManager)
{
    if (display)
        XCloseDisplay(display);
    display = nullptr;
    windowManager.terminate();
    if (!windowManager.waitForFinished(30000))
        windowManager.kill();
}

inline QString windowName(Display *display, Window window)
{
    const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char *data = nullptr;
    QString name;
    if (XGetWindowProperty(display, window, netName, 0, 1024, False, utf8, &type, &format, &count, &after, &data)
            == Success
        && data) {
        name = QString::fromUtf8(reinterpret_cast<const char *>(data), int(count));
        XFree(data);
    }
    return name;
}

// Which windows a search by title takes: any, or only those shown on the screen.
enum class Mapped {
    Any,
    Viewable
};

inline bool isViewable(Display *display, Window window)
{
    XWindowAttributes attributes;
    return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
}

inline Window findWindow(Display *display, Window parent, const QString &title, Mapped mapped = Mapped::Any)
{
    Window root = 0;
    Window up = 0;
    Window *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, parent, &root, &up, &children, &count))
        return 0;
    Window found = 0;
    for (unsigned int i = 0; i < count && !found; ++i) {
        if (windowName(display, children[i]) == title && (mapped == Mapped::Any || isViewable(display, children[i])))
            found = children[i];
        else
            found = findWindow(display, children[i], title, mapped);
    }
    if (children)
        XFree(children);
    return found;
}

// A client message about the window, of the type and with the first datum, sent to the receiver.
inline void sendClientMessage(Display *display, Window receiver, Window window, const char *type, long datum,
                              long eventMask)
{
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, type, False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = datum;
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, receiver, False, eventMask, &event);
    XFlush(display);
}

inline void sendClose(Display *display, Window window)
{
    sendClientMessage(display, window, window, "WM_PROTOCOLS", long(XInternAtom(display, "WM_DELETE_WINDOW", False)),
                      NoEventMask);
}

// Asks the window manager to give the window the focus, as a task bar does.
inline void activate(Display *display, Window window)
{
    sendClientMessage(display, DefaultRootWindow(display), window, "_NET_ACTIVE_WINDOW", 2,
                      SubstructureRedirectMask | SubstructureNotifyMask);
}

// The environment of an OrvanIDE child with its own home, settings folder and socket folder,
// on the real X server the test runs under.
inline QProcessEnvironment windowedEnvironment(const QTemporaryDir &home, const QString &dataHome)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    return environment;
}

// The top-level window with this title once it appears; 0 when it never does.
inline Window waitForWindow(Display *display, const QString &title, Mapped mapped = Mapped::Any)
{
    QDeadlineTimer deadline(60000);
    Window window = 0;
    while ((window = findWindow(display, DefaultRootWindow(display), title, mapped)) == 0 && !deadline.hasExpired())
        QTest::qWait(50);
    return window;
}

// Whether the shown window with this title goes away in time.
inline bool waitUntilGone(Display *display, const QString &title)
{
    QDeadlineTimer deadline(60000);
    while (findWindow(display, DefaultRootWindow(display), title, Mapped::Viewable) != 0) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(50);
    }
    return true;
}

// The window's picture, taken once it shows more than its background; null when it never does.
inline QImage settledShot(Window window)
{
    QDeadlineTimer deadline(60000);
    for (;;) {
        const QImage shot = QGuiApplication::primaryScreen()->grabWindow(window).toImage();
        if (colourCount(shot) > 20)
            return shot;
        if (deadline.hasExpired())
            return QImage();
        QTest::qWait(50);
    }
}

// A key press and release as the X server delivers them, with the modifiers in the state, after
// giving the window the focus.
inline void pressKey(Display *display, Window window, KeySym key, unsigned int state = 0)
{
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    XEvent event = {};
    event.xkey.display = display;
    event.xkey.window = window;
    event.xkey.root = DefaultRootWindow(display);
    event.xkey.time = CurrentTime;
    event.xkey.x = 1;
    event.xkey.y = 1;
    event.xkey.state = state;
    event.xkey.same_screen = True;
    event.xkey.keycode = XKeysymToKeycode(display, key);
    for (const int type : {KeyPress, KeyRelease}) {
        event.xkey.type = type;
        XSendEvent(display, window, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &event);
    }
    XFlush(display);
}

// Types the text key by key as a keyboard would: a character that lies on a key's shifted level
// comes with Shift held, a line break is the Return key.
inline void typeText(Display *display, Window window, const QString &text)
{
    for (const QChar c : text) {
        const KeySym symbol = c == QLatin1Char('\n') ? XK_Return : KeySym(c.unicode());
        const KeyCode code = XKeysymToKeycode(display, symbol);
        const bool shifted = XkbKeycodeToKeysym(display, code, 0, 0) != symbol;
        pressKey(display, window, symbol, shifted ? ShiftMask : 0);
    }
}

} // namespace XWindows
