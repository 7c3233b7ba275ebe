#pragma once

#include <QByteArray>

// A settings file in German whose one entity of 3,000 characters is used in one element as
// often as asked: under the document readers' limit for one entity, a file of 310 KB (100,000
// uses) took them 36 s and 2.4 GB, and one of 3 MB ended in std::bad_alloc.
inline QByteArray entitySettings(int uses)
{
    return "<!DOCTYPE ide [\n<!ENTITY e \"" + QByteArray(3000, 'x') + "\">\n]>\n<MainWindow CONFIGVERSION=\"1\">\n"
           + " <Language LANGUAGE=\"Deutsch\"/>\n <Paths>" + QByteArray("&e;").repeated(uses) + "</Paths>\n</MainWindow>\n";
}
