/*
 * Holds the preprocessor's messages in English and German and hands them out as one list in a
 * single language. The caller picks the language once and then looks texts up by their
 * PreprocessorText value, so the table, the enum and the list must share one order. Many entries
 * are fragments that the directive handlers join with a name or keyword.
 */
#include "preprocessor/PreprocessorTexts.h"

namespace {

struct TextPair
{
    const char *english;
    const char *german;
};

// A new text must go in at the same position as its enum value: a missing row shifts the later
// messages and leaves null pointers at the end, without a compile error. Spaces at the edges of a
// text belong to it, since callers add none: "#ELSE" plus the PpWithoutIfdef text reads "#ELSE
// without #IFDEF\#IFNDEF before". The 65536 in the line length message repeats
// PreprocessorMaxLineLength and has to change with it.
const TextPair texts[PpTextCount] = {
    {"OK", "OK"},
    {"Error", "Fehler"},
    {"Error: ", "Fehler: "},
    {"Warning", "Warnung"},
    {"Warning: ", "Warnung: "},
    {"Maximum number of warnings reached.", "Maximale Anzahl an Warnungen erreicht."},
    {"Path ", "Pfad "},
    {"User break", "Benutzerabbruch"},
    {"Invalid preproccessing directive", "Ungültige Präprozessoranweisung"},
    {"Invalid define name: ", "Define-Name ungültig: "},
    {"Invalid define name", "Define-Name ungültig"},
    {"Maximum device number exceeded: ", "Maximale Gerätenummer überschritten: "},
    {"Unterminated #comment / #cm", "Nicht abgeschlossenes #comment / #cm"},
    {"Unterminated #ifdef", "Nicht abgeschlossenes #ifdef"},
    {"Can't open ", "Kann nicht geöffnet werden "},
    {"Can't open file ", "Kann nicht geöffnet werden "},
    {"Compiler accepts only orv-files", "Compiler akzeptiert nur orv-Dateien"},
    {"Filename is missing", "Dateiname fehlt"},
    {"Missing argument after ", "Fehlendes Argument nach "},
    {"Too many arguments after ", "Zu viele Argumente nach "},
    {"Maximum nesting level for include files exceeded", "Maximale Schachtelungstiefe für Include-Dateien überschritten"},
    {"No such file or directory: ", "Datei oder Verzeichnis existiert nicht: "},
    {"Ignoring redefinition of ", "Ignorieren der erneuten Definition von "},
    {"Recursion detected for #define", "Rekursion erkannt für #define"},
    {" is not defined", " is nicht definiert"},
    {"#ENDCOMMENT / #ENDCM without #COMMENT / #CM before", "#ENDCOMMENT / #ENDCM ohne #COMMENT / #CM zuvor"},
    {" :Path needs to be in quotes", " :Pfad muss in Anführungszeichen stehen"},
    {"Cannot go up so far from ORV file: ", "Nicht erreichbar"},
    {"Cannot go up so far from actual file: ", "Nicht erreichbar"},
    {" is not valid or does not exist", " ist ungültig oder existiert nicht"},
    {" doesn't exist", " existiert nicht"},
    {" needs exaclty 1 parameter", " braucht genau 1 Parameter"},
    {"False #ELIF sequence", "Falsche #ELIF Reihenfolge"},
    {"False #ELSE sequence", "Falsche #ELSE Reihenfolge"},
    {" without #IFDEF\\#IFNDEF before", " ohne #IFDEF\\#IFNDEF zuvor"},
    {"This filename is not unique", "Dateiname ist nicht eindeutig"},
    {"This file is already included", "Datei bereits inkludiert"},
    {"Can not create/write temp file ", "Temp-Datei kann nicht erstellt/überschrieben werden "},
    {"Line too long; maximum length is 65536 characters", "Zeile zu lang; maximale Länge ist 65536 Zeichen"},
    {"File contains binary data", "Datei enthält Binärdaten"},
    {"Not a regular file (a named pipe or a device): ", "Keine reguläre Datei (eine benannte Pipe oder ein Gerät): "},
};

} // namespace

QStringList preprocessorTexts(int language)
{
    QStringList list;
    list.reserve(PpTextCount);
    // Appending in table order makes each list index equal to its enum value. The literals are
    // decoded as UTF-8, so this source must stay in that encoding for the German umlauts to come
    // out right.
    for (const TextPair &pair : texts)
        list.append(QString::fromUtf8(language == 42 ? pair.german : pair.english));
    return list;
}
