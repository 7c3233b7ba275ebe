#pragma once

#include <QLatin1String>
#include <QObject>

// The child of this type and name; a test that cannot find it stops at once and names it,
// rather than failing later on a null pointer.
template <typename T>
T *namedChild(QObject &parent, const char *name)
{
    auto *found = parent.findChild<T *>(QLatin1String(name));
    if (!found)
        qFatal("no child named %s", name);
    return found;
}
