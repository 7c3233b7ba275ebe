<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>AboutDialog</name>
    <message>
        <source>About</source>
        <translation>Über</translation>
    </message>
    <message>
        <source>License</source>
        <translation>Lizenz</translation>
    </message>
    <message>
        <source>Product</source>
        <translation>Produkt</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>Version</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Kopieren</translation>
    </message>
    <message>
        <source>Versions</source>
        <translation>Versionen</translation>
    </message>
    <message>
        <source>File %1 not found</source>
        <translation>Datei %1 nicht gefunden</translation>
    </message>
</context>
<context>
    <name>AboutDialogIde</name>
    <message>
        <source>System</source>
        <translation>System</translation>
    </message>
    <message>
        <source>Loading...</source>
        <translation>Wird geladen...</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
</context>
<context>
    <name>BmpSizeDialog</name>
    <message>
        <source>Bitmap dimensions</source>
        <translation>Bitmap-Größe</translation>
    </message>
    <message>
        <source>Please enter bitmap size in pixels</source>
        <translation>Bitte die Größe der Bitmap in Pixeln eingeben</translation>
    </message>
    <message>
        <source>Width:</source>
        <translation>Breite:</translation>
    </message>
    <message>
        <source>Height:</source>
        <translation>Höhe:</translation>
    </message>
</context>
<context>
    <name>EraseModeDialog</name>
    <message>
        <source>Erase flash</source>
        <translation>Flash löschen</translation>
    </message>
    <message>
        <source>Erase complete flash or only used sectors? </source>
        <translation>Gesamten Flash oder nur benutzte Sektoren löschen? </translation>
    </message>
    <message>
        <source>Complete</source>
        <translation>Komplett</translation>
    </message>
    <message>
        <source>Used sectors</source>
        <translation>Benutzte Sektoren</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>ErrorCodes</name>
    <message>
        <source>No error occurred.</source>
        <translation>Es ist kein Fehler aufgetreten.</translation>
    </message>
    <message>
        <source>ERROR: Orvan is busy!</source>
        <translation>FEHLER: Orvan ist beschäftigt!</translation>
    </message>
    <message>
        <source>Unknown baudrate!</source>
        <translation>Unbekannte Baudrate!</translation>
    </message>
    <message>
        <source>Downloadspeed not supported!</source>
        <translation>Download-Geschwindigkeit wird nicht unterstützt!</translation>
    </message>
    <message>
        <source>ERROR: ReadFile!</source>
        <translation>FEHLER: Datei lesen!</translation>
    </message>
    <message>
        <source>ERROR: CommandListHandler!</source>
        <translation>FEHLER: Befehlslisten-Verarbeitung!</translation>
    </message>
    <message>
        <source>ERROR: No Statemachine!</source>
        <translation>FEHLER: Keine Zustandsmaschine!</translation>
    </message>
    <message>
        <source>Flash Write-Error</source>
        <translation>Flash-Schreibfehler</translation>
    </message>
    <message>
        <source>ERROR: Port is used elsewhere!</source>
        <translation>FEHLER: Port wird anderweitig verwendet!</translation>
    </message>
    <message>
        <source>sm: No more retries, command abort</source>
        <translation>sm: Keine weiteren Wiederholungen, Befehl abgebrochen</translation>
    </message>
    <message>
        <source>ERROR: No ACK</source>
        <translation>FEHLER: Keine Bestätigung (ACK)</translation>
    </message>
    <message>
        <source>ERROR: set/reset download speed failed!</source>
        <translation>FEHLER: Setzen/Zurücksetzen der Download-Geschwindigkeit fehlgeschlagen!</translation>
    </message>
    <message>
        <source>Unknown command in state WAITQUITTANCE!</source>
        <translation>Unbekannter Befehl im Zustand WAITQUITTANCE!</translation>
    </message>
    <message>
        <source>ERROR: Reset is NOT completed!</source>
        <translation>FEHLER: Reset ist NICHT abgeschlossen!</translation>
    </message>
    <message>
        <source>ERROR: download is finished with errors, CRC does NOT match!</source>
        <translation>FEHLER: Download mit Fehlern beendet, CRC stimmt NICHT!</translation>
    </message>
    <message>
        <source>ERROR: Going to INAKTIVE state!</source>
        <translation>FEHLER: Wechsel in den Zustand INAKTIVE!</translation>
    </message>
    <message>
        <source>ERROR: Executing command failed!</source>
        <translation>FEHLER: Ausführen des Befehls fehlgeschlagen!</translation>
    </message>
    <message>
        <source>ERROR: Erase mode is not supported!</source>
        <translation>FEHLER: Löschmodus wird nicht unterstützt!</translation>
    </message>
    <message>
        <source>ERROR: CLOSEPORT</source>
        <translation>FEHLER: CLOSEPORT</translation>
    </message>
    <message>
        <source>ERROR: OPENPORT</source>
        <translation>FEHLER: OPENPORT</translation>
    </message>
    <message>
        <source>ERROR: SENDACK</source>
        <translation>FEHLER: SENDACK</translation>
    </message>
    <message>
        <source>ERROR: BAUDRATE</source>
        <translation>FEHLER: BAUDRATE</translation>
    </message>
    <message>
        <source>ERROR: DATABITS</source>
        <translation>FEHLER: DATABITS</translation>
    </message>
    <message>
        <source>ERROR: STOPBITS</source>
        <translation>FEHLER: STOPBITS</translation>
    </message>
    <message>
        <source>ERROR: PARITY</source>
        <translation>FEHLER: PARITY</translation>
    </message>
    <message>
        <source>ERROR: FLOWCONTROL</source>
        <translation>FEHLER: FLOWCONTROL</translation>
    </message>
    <message>
        <source>ERROR: Read file failed!</source>
        <translation>FEHLER: Lesen der Datei fehlgeschlagen!</translation>
    </message>
    <message>
        <source>ERROR: File checksum is wrong!</source>
        <translation>FEHLER: Prüfsumme der Datei ist falsch!</translation>
    </message>
    <message>
        <source>ERROR: Loading file failed!</source>
        <translation>FEHLER: Laden der Datei fehlgeschlagen!</translation>
    </message>
    <message>
        <source>ERROR: Orvan type is different to file type!</source>
        <translation>FEHLER: Orvan-Typ weicht vom Dateityp ab!</translation>
    </message>
    <message>
        <source>ERROR: Open OrvanFile failed!</source>
        <translation>FEHLER: Öffnen der Orvan-Datei fehlgeschlagen!</translation>
    </message>
    <message>
        <source>ERROR: Program too large for Orvan Flash!</source>
        <translation>FEHLER: Programm zu groß für den Orvan-Flash!</translation>
    </message>
    <message>
        <source>ERROR: Program needs more RAM than Orvan has!</source>
        <translation>FEHLER: Programm benötigt mehr RAM als der Orvan hat!</translation>
    </message>
    <message>
        <source>ERROR: Program Target Ram is larger than Orvan has!</source>
        <translation>FEHLER: Ziel-RAM des Programms ist größer als der RAM des Orvan!</translation>
    </message>
    <message>
        <source>ERROR: Program and Orvan have different flash sector sizes!</source>
        <translation>FEHLER: Programm und Orvan haben unterschiedliche Flash-Sektorgrößen!</translation>
    </message>
    <message>
        <source>ERROR: Orvan FLASH sector size is 0!</source>
        <translation>FEHLER: Orvan-FLASH-Sektorgröße ist 0!</translation>
    </message>
    <message>
        <source>Error: Unknown error</source>
        <translation>Fehler: Unbekannter Fehler</translation>
    </message>
    <message>
        <source>BASIC program is running</source>
        <translation>BASIC-Programm läuft</translation>
    </message>
    <message>
        <source>BASIC program not running</source>
        <translation>BASIC-Programm läuft nicht</translation>
    </message>
    <message>
        <source>faultive / invalid parameter</source>
        <translation>fehlerhafter / ungültiger Parameter</translation>
    </message>
    <message>
        <source>parameter value: Over-/Underflow</source>
        <translation>Parameterwert: Über-/Unterlauf</translation>
    </message>
    <message>
        <source>invalid number of parameters</source>
        <translation>ungültige Anzahl von Parametern</translation>
    </message>
    <message>
        <source>requested command not available</source>
        <translation>angeforderter Befehl nicht verfügbar</translation>
    </message>
    <message>
        <source>requested subcommand not available</source>
        <translation>angeforderter Unterbefehl nicht verfügbar</translation>
    </message>
    <message>
        <source>requested function not available</source>
        <translation>angeforderte Funktion nicht verfügbar</translation>
    </message>
    <message>
        <source>requested parameter not available</source>
        <translation>angeforderter Parameter nicht verfügbar</translation>
    </message>
    <message>
        <source>requested I/O option not available</source>
        <translation>angeforderte I/O-Option nicht verfügbar</translation>
    </message>
    <message>
        <source>not enough RAM available</source>
        <translation>nicht genug RAM verfügbar</translation>
    </message>
    <message>
        <source>not enough FLASH available</source>
        <translation>nicht genug FLASH verfügbar</translation>
    </message>
    <message>
        <source>no FLASH available (possibly only EPROM)</source>
        <translation>kein FLASH verfügbar (evtl. nur EPROM)</translation>
    </message>
    <message>
        <source>unknown type of FLASH</source>
        <translation>unbekannter FLASH-Typ</translation>
    </message>
    <message>
        <source>FLASH is BUSY at this moment !</source>
        <translation>FLASH ist im Moment BESCHÄFTIGT !</translation>
    </message>
    <message>
        <source>FLASH write error !</source>
        <translation>FLASH-Schreibfehler !</translation>
    </message>
    <message>
        <source>context: Funktion may not ... now</source>
        <translation>Kontext: Funktion darf jetzt nicht ...</translation>
    </message>
    <message>
        <source>no BREAK point saved</source>
        <translation>kein BREAK-Punkt gespeichert</translation>
    </message>
    <message>
        <source>no command possible, diagnosis running</source>
        <translation>kein Befehl möglich, Diagnose läuft</translation>
    </message>
    <message>
        <source>illegal command</source>
        <translation>unzulässiger Befehl</translation>
    </message>
    <message>
        <source>illegal flag in command</source>
        <translation>unzulässiges Flag im Befehl</translation>
    </message>
    <message>
        <source>table full (too many break points --&gt; max. 31)</source>
        <translation>Tabelle voll (zu viele Haltepunkte --&gt; max. 31)</translation>
    </message>
    <message>
        <source>no (valid) BASIC program in FLASH</source>
        <translation>kein (gültiges) BASIC-Programm im FLASH</translation>
    </message>
    <message>
        <source>error in D-command, STOPPED !!</source>
        <translation>Fehler im D-Befehl, GESTOPPT !!</translation>
    </message>
    <message>
        <source>ID code missing or faultive</source>
        <translation>ID-Code fehlt oder fehlerhaft</translation>
    </message>
    <message>
        <source>bad token record in D-command</source>
        <translation>fehlerhafter Token-Datensatz im D-Befehl</translation>
    </message>
    <message>
        <source>bad record length</source>
        <translation>fehlerhafte Datensatzlänge</translation>
    </message>
    <message>
        <source>RAM address error !</source>
        <translation>RAM-Adressfehler !</translation>
    </message>
    <message>
        <source>requested process no. not available</source>
        <translation>angeforderte Prozessnr. nicht verfügbar</translation>
    </message>
    <message>
        <source>no valid authorisation</source>
        <translation>keine gültige Berechtigung</translation>
    </message>
    <message>
        <source>FLASH is not erased !!!</source>
        <translation>FLASH ist nicht gelöscht !!!</translation>
    </message>
    <message>
        <source>record no. not ok !</source>
        <translation>Datensatznr. nicht in Ordnung !</translation>
    </message>
    <message>
        <source>external command error</source>
        <translation>externer Befehlsfehler</translation>
    </message>
    <message>
        <source>unknown module error %1</source>
        <translation>unbekannter Modulfehler %1</translation>
    </message>
    <message>
        <source>ERROR: OrvanFile is not a regular file!</source>
        <translation>FEHLER: Die Orvan-Datei ist keine reguläre Datei!</translation>
    </message>
</context>
<context>
    <name>FileContentsWriter</name>
    <message>
        <source>The folder takes no new file, and no copy of the old contents could be made in &quot;%1&quot; before writing in place: %2</source>
        <translation>Der Ordner nimmt keine neue Datei auf, und vor dem Schreiben an Ort und Stelle ließ sich in „%1“ keine Kopie des alten Inhalts anlegen: %2</translation>
    </message>
    <message>
        <source>%1; the old contents of the file are kept in &quot;%2&quot;</source>
        <translation>%1; der alte Inhalt der Datei ist in „%2“ aufbewahrt</translation>
    </message>
</context>
<context>
    <name>FilePropertiesDialog</name>
    <message>
        <source>Properties of %1</source>
        <translation>Eigenschaften von %1</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Name:</translation>
    </message>
    <message>
        <source>Folder:</source>
        <translation>Ordner:</translation>
    </message>
    <message>
        <source>Size:</source>
        <translation>Größe:</translation>
    </message>
    <message>
        <source>The file does not exist.</source>
        <translation>Die Datei existiert nicht.</translation>
    </message>
    <message>
        <source>%1 (%2 bytes)</source>
        <translation>%1 (%2 Bytes)</translation>
    </message>
    <message>
        <source>Modified:</source>
        <translation>Geändert:</translation>
    </message>
    <message>
        <source>Created:</source>
        <translation>Erstellt:</translation>
    </message>
    <message>
        <source>unknown</source>
        <translation>unbekannt</translation>
    </message>
    <message>
        <source>Owner:</source>
        <translation>Besitzer:</translation>
    </message>
    <message>
        <source>Permissions:</source>
        <translation>Berechtigungen:</translation>
    </message>
    <message>
        <source>(read-only)</source>
        <translation>(schreibgeschützt)</translation>
    </message>
</context>
<context>
    <name>FlashSectorMap</name>
    <message>
        <source>%1 KByte</source>
        <translation>%1 KByte</translation>
    </message>
    <message>
        <source>%1 Byte</source>
        <translation>%1 Byte</translation>
    </message>
    <message>
        <source>erased</source>
        <translation>gelöscht</translation>
    </message>
    <message>
        <source>not erased</source>
        <translation>nicht gelöscht</translation>
    </message>
    <message>
        <source>unknown</source>
        <translation>unbekannt</translation>
    </message>
    <message>
        <source>%1, sector %2
%3
%4</source>
        <translation>%1, Sektor %2
%3
%4</translation>
    </message>
    <message>
        <source>%1, sector %2
Offset 0x%3 - 0x%4
%5
%6

Click shows this sector in the flash memory view</source>
        <translation>%1, Sektor %2
Offset 0x%3 - 0x%4
%5
%6

Ein Klick zeigt diesen Sektor in der Flash-Speicheransicht</translation>
    </message>
</context>
<context>
    <name>GlobalSettingsDialog</name>
    <message>
        <source>Options</source>
        <translation>Optionen</translation>
    </message>
    <message>
        <source>ComPort:</source>
        <translation>COM-Port:</translation>
    </message>
    <message>
        <source>Download speed</source>
        <translation>Download-Geschwindigkeit</translation>
    </message>
    <message>
        <source>normal</source>
        <translation>normal</translation>
    </message>
    <message>
        <source>fast</source>
        <translation>schnell</translation>
    </message>
    <message>
        <source>ultrafast</source>
        <translation>ultraschnell</translation>
    </message>
    <message>
        <source>Security code:</source>
        <translation>Sicherheitscode:</translation>
    </message>
    <message>
        <source>Font name:</source>
        <translation>Schriftart:</translation>
    </message>
    <message>
        <source>Font size:</source>
        <translation>Schriftgröße:</translation>
    </message>
    <message>
        <source>Import / Export</source>
        <translation>Import / Export</translation>
    </message>
    <message>
        <source>The settings can be written into a file and be taken over on another workstation or with a new version.</source>
        <translation>Die Einstellungen können in eine Datei geschrieben und an einem anderen Arbeitsplatz oder mit einer neuen Version übernommen werden.</translation>
    </message>
    <message>
        <source>Export settings...</source>
        <translation>Einstellungen exportieren...</translation>
    </message>
    <message>
        <source>Import settings...</source>
        <translation>Einstellungen importieren...</translation>
    </message>
    <message>
        <source>Changes in this window are used only after &quot;OK&quot;. Imported settings are active after a restart and replace the current ones.</source>
        <translation>Änderungen in diesem Fenster werden erst nach „OK“ verwendet. Importierte Einstellungen sind nach einem Neustart aktiv und ersetzen die aktuellen.</translation>
    </message>
    <message>
        <source>Appearance</source>
        <translation>Erscheinungsbild</translation>
    </message>
    <message>
        <source>Every appearance has its own syntax colours, see &quot;Colors&quot;.</source>
        <translation>Jedes Erscheinungsbild hat eigene Syntaxfarben, siehe „Farben“.</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Sprache</translation>
    </message>
    <message>
        <source>Tab size:</source>
        <translation>Tabulatorbreite:</translation>
    </message>
    <message>
        <source>Tab key function</source>
        <translation>Funktion der Tabulatortaste</translation>
    </message>
    <message>
        <source>Insert tab</source>
        <translation>Tabulator einfügen</translation>
    </message>
    <message>
        <source>Insert spaces</source>
        <translation>Leerzeichen einfügen</translation>
    </message>
    <message>
        <source>File will be saved in the same encoding as it was opened!</source>
        <translation>Die Datei wird in derselben Kodierung gespeichert, in der sie geöffnet wurde!</translation>
    </message>
    <message>
        <source>Loading files</source>
        <translation>Dateien laden</translation>
    </message>
    <message>
        <source>Character encoding:</source>
        <translation>Zeichenkodierung:</translation>
    </message>
    <message>
        <source>Syntax highlighting</source>
        <translation>Syntaxhervorhebung</translation>
    </message>
    <message>
        <source>Show line numbers</source>
        <translation>Zeilennummern anzeigen</translation>
    </message>
    <message>
        <source>Show line break characters</source>
        <translation>Zeilenumbruchzeichen anzeigen</translation>
    </message>
    <message>
        <source>Auto-indent</source>
        <translation>Automatisch einrücken</translation>
    </message>
    <message>
        <source>Auto-remove trailing spaces</source>
        <translation>Leerzeichen am Zeilenende automatisch entfernen</translation>
    </message>
    <message>
        <source>Text color</source>
        <translation>Textfarbe</translation>
    </message>
    <message>
        <source>Background color</source>
        <translation>Hintergrundfarbe</translation>
    </message>
    <message>
        <source>Style:</source>
        <translation>Stil:</translation>
    </message>
    <message>
        <source>Wordmarker color</source>
        <translation>Farbe der Wortmarkierung</translation>
    </message>
    <message>
        <source>The quick brown fox jumps over the lazy dog.</source>
        <translation>Franz jagt im komplett verwahrlosten Taxi quer durch Bayern.</translation>
    </message>
    <message>
        <source>Indent line comments</source>
        <translation>Zeilenkommentare einrücken</translation>
    </message>
    <message>
        <source>Indent block comments</source>
        <translation>Blockkommentare einrücken</translation>
    </message>
    <message>
        <source>Indent preprocessor instructions</source>
        <translation>Präprozessoranweisungen einrücken</translation>
    </message>
    <message>
        <source>Number of whitespaces per indent</source>
        <translation>Anzahl Leerzeichen je Einrückung</translation>
    </message>
    <message>
        <source>Save all files before compilation</source>
        <translation>Alle Dateien vor dem Kompilieren speichern</translation>
    </message>
    <message>
        <source>Output files</source>
        <translation>Ausgabedateien</translation>
    </message>
    <message>
        <source>File for Orvan Downloader (*.ovu; *.o2u; *.o3u; *.o4u; *.opu)</source>
        <translation>Datei für den Orvan Downloader (*.ovu; *.o2u; *.o3u; *.o4u; *.opu)</translation>
    </message>
    <message>
        <source>Downloader</source>
        <translation>Downloader</translation>
    </message>
    <message>
        <source>File for Remote Loading with Tessaro (*.ovc; *.o2c; *.o3c; *.o4c; *.opc)</source>
        <translation>Datei für das Fernladen mit Tessaro (*.ovc; *.o2c; *.o3c; *.o4c; *.opc)</translation>
    </message>
    <message>
        <source>Tessaro</source>
        <translation>Tessaro</translation>
    </message>
    <message>
        <source>Compile without module</source>
        <translation>Kompilieren ohne Modul</translation>
    </message>
    <message>
        <source>Orvan type:</source>
        <translation>Orvan-Typ:</translation>
    </message>
    <message>
        <source>Read Flash and RAM size from connected Orvan</source>
        <translation>Flash- und RAM-Größe aus dem angeschlossenen Orvan lesen</translation>
    </message>
    <message>
        <source>Auto</source>
        <translation>Auto</translation>
    </message>
    <message>
        <source>Orvan generation:</source>
        <translation>Orvan-Generation:</translation>
    </message>
    <message>
        <source>Program flash size:</source>
        <translation>Programm-Flash-Größe:</translation>
    </message>
    <message>
        <source>Data flash size:</source>
        <translation>Daten-Flash-Größe:</translation>
    </message>
    <message>
        <source>RAM size:</source>
        <translation>RAM-Größe:</translation>
    </message>
    <message>
        <source>Max. Errors:</source>
        <translation>Max. Fehler:</translation>
    </message>
    <message>
        <source>Max. Warnings:</source>
        <translation>Max. Warnungen:</translation>
    </message>
    <message>
        <source>Include files:</source>
        <translation>Include-Dateien:</translation>
    </message>
    <message>
        <source>(one path per line)</source>
        <translation>(ein Pfad pro Zeile)</translation>
    </message>
    <message>
        <source>FLASH files:</source>
        <translation>FLASH-Dateien:</translation>
    </message>
    <message>
        <source>Device drivers:</source>
        <translation>Gerätetreiber:</translation>
    </message>
    <message>
        <source>System files:</source>
        <translation>Systemdateien:</translation>
    </message>
    <message>
        <source>Stop program on runtime errors</source>
        <translation>Programm bei Laufzeitfehlern anhalten</translation>
    </message>
    <message>
        <source>Refresh watches every step / break</source>
        <translation>Überwachte Ausdrücke bei jedem Schritt / Halt aktualisieren</translation>
    </message>
    <message>
        <source>Print line number</source>
        <translation>Zeilennummern drucken</translation>
    </message>
    <message>
        <source>Header:</source>
        <translation>Kopfzeile:</translation>
    </message>
    <message>
        <source>Footer:</source>
        <translation>Fußzeile:</translation>
    </message>
    <message>
        <source>Margins:</source>
        <translation>Ränder:</translation>
    </message>
    <message>
        <source>mm</source>
        <translation>mm</translation>
    </message>
    <message>
        <source>Compiler</source>
        <translation>Compiler</translation>
    </message>
    <message>
        <source>Communication</source>
        <translation>Kommunikation</translation>
    </message>
    <message>
        <source>Editor</source>
        <translation>Editor</translation>
    </message>
    <message>
        <source>Fonts</source>
        <translation>Schriften</translation>
    </message>
    <message>
        <source>Colors</source>
        <translation>Farben</translation>
    </message>
    <message>
        <source>Auto-Indent</source>
        <translation>Auto-Einrückung</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>Drucken</translation>
    </message>
    <message>
        <source>Max. Errors / Warnings</source>
        <translation>Max. Fehler / Warnungen</translation>
    </message>
    <message>
        <source>Debug</source>
        <translation>Debuggen</translation>
    </message>
    <message>
        <source>Include &amp; FLASH directories</source>
        <translation>Include- &amp; FLASH-Verzeichnisse</translation>
    </message>
    <message>
        <source>Drivers &amp; system directories</source>
        <translation>Treiber- &amp; Systemverzeichnisse</translation>
    </message>
    <message>
        <source>General</source>
        <translation>Allgemein</translation>
    </message>
    <message>
        <source>path of this OrvanIDE (&quot;%1&quot;)</source>
        <translation>Pfad dieser OrvanIDE („%1“)</translation>
    </message>
    <message>
        <source>Compile will be stopped, when this number of errors is reached.</source>
        <translation>Das Kompilieren wird angehalten, wenn diese Anzahl an Fehlern erreicht ist.</translation>
    </message>
    <message>
        <source>Compile will be stopped, when this number of warnings is reached.</source>
        <translation>Das Kompilieren wird angehalten, wenn diese Anzahl an Warnungen erreicht ist.</translation>
    </message>
    <message>
        <source>Light</source>
        <translation>Hell</translation>
    </message>
    <message>
        <source>Dark</source>
        <translation>Dunkel</translation>
    </message>
    <message>
        <source>System</source>
        <translation>System</translation>
    </message>
    <message>
        <source>Normal</source>
        <translation>Normal</translation>
    </message>
    <message>
        <source>Bold</source>
        <translation>Fett</translation>
    </message>
    <message>
        <source>Italic</source>
        <translation>Kursiv</translation>
    </message>
    <message>
        <source>Set the Download speed. For fast and ultrafast baudrates, the hardware must support it. When the Download fails because of hardware incompatibility, the Orvan module must be resetted manually!</source>
        <translation>Die Download-Geschwindigkeit einstellen. Schnelle und ultraschnelle Baudraten muss die Hardware unterstützen. Schlägt der Download wegen inkompatibler Hardware fehl, muss das Orvan-Modul von Hand zurückgesetzt werden!</translation>
    </message>
    <message>
        <source> WARNING !</source>
        <translation> WARNUNG !</translation>
    </message>
    <message>
        <source>Include files path could not be found: &quot;%1&quot;</source>
        <translation>Pfad für Include-Dateien nicht gefunden: „%1“</translation>
    </message>
    <message>
        <source>Device drivers path could not be found: &quot;%1&quot;</source>
        <translation>Pfad für Gerätetreiber nicht gefunden: „%1“</translation>
    </message>
    <message>
        <source>FLASH files path could not be found: &quot;%1&quot;</source>
        <translation>Pfad für FLASH-Dateien nicht gefunden: „%1“</translation>
    </message>
    <message>
        <source>System files path could not be found: &quot;%1&quot;</source>
        <translation>Pfad für Systemdateien nicht gefunden: „%1“</translation>
    </message>
    <message>
        <source>Do not show</source>
        <translation>Nicht anzeigen</translation>
    </message>
    <message>
        <source>Left</source>
        <translation>Links</translation>
    </message>
    <message>
        <source>Center</source>
        <translation>Mitte</translation>
    </message>
    <message>
        <source>Right</source>
        <translation>Rechts</translation>
    </message>
    <message>
        <source>Narrow</source>
        <translation>Schmal</translation>
    </message>
    <message>
        <source>Medium</source>
        <translation>Mittel</translation>
    </message>
    <message>
        <source>Wide</source>
        <translation>Breit</translation>
    </message>
    <message>
        <source>Custom</source>
        <translation>Benutzerdefiniert</translation>
    </message>
</context>
<context>
    <name>GoToWindow</name>
    <message>
        <source>Go to</source>
        <translation>Gehe zu</translation>
    </message>
    <message>
        <source>You are here:</source>
        <translation>Sie sind hier:</translation>
    </message>
    <message>
        <source>You want to go:</source>
        <translation>Gewünschtes Ziel:</translation>
    </message>
    <message>
        <source>Go</source>
        <translation>Los</translation>
    </message>
    <message>
        <source>Line</source>
        <translation>Zeile</translation>
    </message>
    <message>
        <source>Offset</source>
        <translation>Versatz</translation>
    </message>
    <message>
        <source>Go Up</source>
        <translation>Nach oben</translation>
    </message>
    <message>
        <source>Go Down</source>
        <translation>Nach unten</translation>
    </message>
    <message>
        <source>You can&apos;t go further than:</source>
        <translation>Höchstens möglich:</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>upwards: %1 downwards: %2</source>
        <translation>nach oben: %1 nach unten: %2</translation>
    </message>
</context>
<context>
    <name>MakefileWriter</name>
    <message>
        <source>the name of the source file holds a line break or another control character</source>
        <translation>der Name der Quelldatei enthält einen Zeilenumbruch oder ein anderes Steuerzeichen</translation>
    </message>
    <message>
        <source>it is not a regular file</source>
        <translation>es ist keine reguläre Datei</translation>
    </message>
</context>
<context>
    <name>MemoryViewer</name>
    <message>
        <source>Save in file...</source>
        <translation>In Datei speichern...</translation>
    </message>
    <message>
        <source>Reload</source>
        <translation>Neu lesen</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>Alles auswählen</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Kopieren</translation>
    </message>
    <message>
        <source>Binary (*.bin)</source>
        <translation>Binär (*.bin)</translation>
    </message>
    <message>
        <source>Cannot open file %1</source>
        <translation>Datei %1 kann nicht geöffnet werden</translation>
    </message>
    <message>
        <source>Cannot write file %1</source>
        <translation>Datei %1 kann nicht geschrieben werden</translation>
    </message>
    <message>
        <source>The bitmap needs a width and a height greater than 0.</source>
        <translation>Die Bitmap braucht eine Breite und eine Höhe größer als 0.</translation>
    </message>
    <message>
        <source>A bitmap of %1 x %2 pixels needs %3 bytes, but the block holds only %4 bytes.</source>
        <translation>Eine Bitmap von %1 x %2 Pixeln braucht %3 Bytes, der Block enthält aber nur %4 Bytes.</translation>
    </message>
</context>
<context>
    <name>OrvanEditor</name>
    <message>
        <source>Evaluate expression</source>
        <translation>Ausdruck auswerten</translation>
    </message>
    <message>
        <source>Add to watch</source>
        <translation>Zur Überwachung hinzufügen</translation>
    </message>
    <message>
        <source>Evaluate string</source>
        <translation>Zeichenkette auswerten</translation>
    </message>
    <message>
        <source>Toggle breakpoint</source>
        <translation>Haltepunkt umschalten</translation>
    </message>
    <message>
        <source>Enable breakpoint</source>
        <translation>Haltepunkt aktivieren</translation>
    </message>
    <message>
        <source>Set pass count...</source>
        <translation>Durchlaufzähler setzen...</translation>
    </message>
    <message>
        <source>Disable breakpoint</source>
        <translation>Haltepunkt deaktivieren</translation>
    </message>
</context>
<context>
    <name>OrvanIDE</name>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>&amp;Recent files</source>
        <translation>&amp;Zuletzt geöffnete Dateien</translation>
    </message>
    <message>
        <source>&amp;Add to project view</source>
        <translation>Zur &amp;Projektansicht hinzufügen</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Bearbeiten</translation>
    </message>
    <message>
        <source>&amp;Line endings</source>
        <translation>&amp;Zeilenenden</translation>
    </message>
    <message>
        <source>&amp;Search</source>
        <translation>&amp;Suchen</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>&amp;Ansicht</translation>
    </message>
    <message>
        <source>&amp;Debug</source>
        <translation>Debu&amp;ggen</translation>
    </message>
    <message>
        <source>&amp;Orvan</source>
        <translation>&amp;Orvan</translation>
    </message>
    <message>
        <source>Se&amp;ttings</source>
        <translation>&amp;Einstellungen</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>&amp;ALT</source>
        <translation>A&amp;LT</translation>
    </message>
    <message>
        <source>&amp;New file</source>
        <translation>&amp;Neue Datei</translation>
    </message>
    <message>
        <source>&amp;Open file</source>
        <translation>Datei ö&amp;ffnen</translation>
    </message>
    <message>
        <source>&amp;Save file</source>
        <translation>Datei &amp;speichern</translation>
    </message>
    <message>
        <source>Sa&amp;ve as</source>
        <translation>Speichern &amp;unter</translation>
    </message>
    <message>
        <source>Save a&amp;ll files</source>
        <translation>&amp;Alle Dateien speichern</translation>
    </message>
    <message>
        <source>&amp;Close file</source>
        <translation>Datei sch&amp;ließen</translation>
    </message>
    <message>
        <source>Clos&amp;e all files</source>
        <translation>Alle Dateien sc&amp;hließen</translation>
    </message>
    <message>
        <source>&amp;Print</source>
        <translation>&amp;Drucken</translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>&amp;Add currently used file</source>
        <translation>&amp;Aktuelle Datei hinzufügen</translation>
    </message>
    <message>
        <source>Add a&amp;ll opened files</source>
        <translation>Alle geö&amp;ffneten Dateien hinzufügen</translation>
    </message>
    <message>
        <source>Add &amp;file...</source>
        <translation>&amp;Datei hinzufügen...</translation>
    </message>
    <message>
        <source>&amp;Undo</source>
        <translation>&amp;Rückgängig</translation>
    </message>
    <message>
        <source>&amp;Redo</source>
        <translation>&amp;Wiederherstellen</translation>
    </message>
    <message>
        <source>Cu&amp;t</source>
        <translation>&amp;Ausschneiden</translation>
    </message>
    <message>
        <source>&amp;Copy</source>
        <translation>&amp;Kopieren</translation>
    </message>
    <message>
        <source>&amp;Paste</source>
        <translation>&amp;Einfügen</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>&amp;Löschen</translation>
    </message>
    <message>
        <source>Select &amp;All</source>
        <translation>Alles a&amp;uswählen</translation>
    </message>
    <message>
        <source>Auto &amp;Indent</source>
        <translation>Automatisch e&amp;inrücken</translation>
    </message>
    <message>
        <source>Remove trailing &amp;spaces</source>
        <translation>Leerzeichen am Zeilenende en&amp;tfernen</translation>
    </message>
    <message>
        <source>Convert to &amp;Windows (CR+LF)</source>
        <translation>In &amp;Windows-Format umwandeln (CR+LF)</translation>
    </message>
    <message>
        <source>Convert to &amp;Linux (LF)</source>
        <translation>In &amp;Linux-Format umwandeln (LF)</translation>
    </message>
    <message>
        <source>Convert to &amp;Mac (CR)</source>
        <translation>In &amp;Mac-Format umwandeln (CR)</translation>
    </message>
    <message>
        <source>&amp;Find...</source>
        <translation>&amp;Suchen...</translation>
    </message>
    <message>
        <source>Find &amp;Next</source>
        <translation>&amp;Weitersuchen</translation>
    </message>
    <message>
        <source>Find &amp;Previous</source>
        <translation>&amp;Rückwärts suchen</translation>
    </message>
    <message>
        <source>&amp;Replace...</source>
        <translation>&amp;Ersetzen...</translation>
    </message>
    <message>
        <source>&amp;Go to...</source>
        <translation>&amp;Gehe zu...</translation>
    </message>
    <message>
        <source>&amp;Info / Debug</source>
        <translation>&amp;Info / Debuggen</translation>
    </message>
    <message>
        <source>&amp;Compile</source>
        <translation>&amp;Kompilieren</translation>
    </message>
    <message>
        <source>&amp;Search results</source>
        <translation>&amp;Suchergebnisse</translation>
    </message>
    <message>
        <source>&amp;Project</source>
        <translation>&amp;Projekt</translation>
    </message>
    <message>
        <source>&amp;Quick watch</source>
        <translation>S&amp;chnellüberwachung</translation>
    </message>
    <message>
        <source>&amp;Watch</source>
        <translation>Über&amp;wachung</translation>
    </message>
    <message>
        <source>&amp;Breakpoints</source>
        <translation>&amp;Haltepunkte</translation>
    </message>
    <message>
        <source>&amp;Flash memory</source>
        <translation>&amp;Flash-Speicher</translation>
    </message>
    <message>
        <source>Flash s&amp;ectors</source>
        <translation>Flash-S&amp;ektoren</translation>
    </message>
    <message>
        <source>E&amp;valuate string</source>
        <translation>&amp;Zeichenkette auswerten</translation>
    </message>
    <message>
        <source>C&amp;ode Navigator</source>
        <translation>C&amp;ode-Navigator</translation>
    </message>
    <message>
        <source>&amp;Start debug session</source>
        <translation>Debug-Sitzung &amp;starten</translation>
    </message>
    <message>
        <source>&amp;Attach to running system</source>
        <translation>Mit &amp;laufendem System verbinden</translation>
    </message>
    <message>
        <source>St&amp;op debug session</source>
        <translation>Debug-Sitzung &amp;beenden</translation>
    </message>
    <message>
        <source>&amp;Run</source>
        <translation>&amp;Ausführen</translation>
    </message>
    <message>
        <source>Run to &amp;cursor</source>
        <translation>Bis zum &amp;Cursor ausführen</translation>
    </message>
    <message>
        <source>Step &amp;in task</source>
        <translation>Einzelschritt im &amp;Task</translation>
    </message>
    <message>
        <source>Step o&amp;ver</source>
        <translation>&amp;Prozedurschritt</translation>
    </message>
    <message>
        <source>Ste&amp;p</source>
        <translation>&amp;Einzelschritt</translation>
    </message>
    <message>
        <source>Pa&amp;use</source>
        <translation>Pa&amp;use</translation>
    </message>
    <message>
        <source>R&amp;eset</source>
        <translation>&amp;Reset</translation>
    </message>
    <message>
        <source>Res&amp;tart</source>
        <translation>&amp;Neu starten</translation>
    </message>
    <message>
        <source>Evaluate e&amp;xpression</source>
        <translation>Ausdruck aus&amp;werten</translation>
    </message>
    <message>
        <source>Add to &amp;watch</source>
        <translation>Zur Überwachung &amp;hinzufügen</translation>
    </message>
    <message>
        <source>Evaluate strin&amp;g</source>
        <translation>&amp;Zeichenkette auswerten</translation>
    </message>
    <message>
        <source>A&amp;llow interrupts while debugging</source>
        <translation>&amp;Interrupts beim Debuggen zulassen</translation>
    </message>
    <message>
        <source>Toggle &amp;breakpoint</source>
        <translation>Haltepunkt u&amp;mschalten</translation>
    </message>
    <message>
        <source>&amp;Delete all breakpoints</source>
        <translation>Alle Haltepun&amp;kte löschen</translation>
    </message>
    <message>
        <source>E&amp;nable all breakpoints</source>
        <translation>Alle Haltepunkte akti&amp;vieren</translation>
    </message>
    <message>
        <source>Disable all brea&amp;kpoints</source>
        <translation>Alle Haltepunkte &amp;deaktivieren</translation>
    </message>
    <message>
        <source>Orvan &amp;status</source>
        <translation>Orvan-&amp;Status</translation>
    </message>
    <message>
        <source>&amp;Download OVU</source>
        <translation>&amp;OVU-Download</translation>
    </message>
    <message>
        <source>&amp;Abort download</source>
        <translation>&amp;Download abbrechen</translation>
    </message>
    <message>
        <source>&amp;Erase flash</source>
        <translation>&amp;Flash löschen</translation>
    </message>
    <message>
        <source>Compile &amp;without module</source>
        <translation>Ohne &amp;Modul kompilieren</translation>
    </message>
    <message>
        <source>A&amp;bort compile</source>
        <translation>Kompilieren a&amp;bbrechen</translation>
    </message>
    <message>
        <source>Co&amp;nnect</source>
        <translation>&amp;Verbinden</translation>
    </message>
    <message>
        <source>&amp;Options</source>
        <translation>&amp;Optionen</translation>
    </message>
    <message>
        <source>&amp;Context help</source>
        <translation>&amp;Kontexthilfe</translation>
    </message>
    <message>
        <source>&amp;About OrvanIDE</source>
        <translation>Ü&amp;ber OrvanIDE</translation>
    </message>
    <message>
        <source>&amp;Download program</source>
        <translation>&amp;Programm-Download</translation>
    </message>
    <message>
        <source>Compile &amp;Message</source>
        <translation>&amp;Compilermeldung</translation>
    </message>
    <message>
        <source>&amp;show right DockWindow</source>
        <translation>&amp;rechtes Dock-Fenster anzeigen</translation>
    </message>
    <message>
        <source>&amp;Update orv file in project view</source>
        <translation>&amp;orv-Datei in der Projektansicht aktualisieren</translation>
    </message>
    <message>
        <source>Disco&amp;nnect</source>
        <translation>&amp;Trennen</translation>
    </message>
    <message>
        <source>&amp;Clear list</source>
        <translation>&amp;Liste leeren</translation>
    </message>
    <message>
        <source>&amp;Add &quot;%1&quot;</source>
        <translation>„%1“ &amp;hinzufügen</translation>
    </message>
    <message>
        <source>OrvanIDE</source>
        <translation>OrvanIDE</translation>
    </message>
    <message>
        <source>Add to project view</source>
        <translation>Zur Projektansicht hinzufügen</translation>
    </message>
    <message>
        <source>Toolbar</source>
        <translation>Werkzeugleiste</translation>
    </message>
    <message>
        <source>Debug Session Toolbar</source>
        <translation>Werkzeugleiste Debug-Sitzung</translation>
    </message>
    <message>
        <source>Ctrl+N</source>
        <translation>Ctrl+N</translation>
    </message>
    <message>
        <source>Open file</source>
        <translation>Datei öffnen</translation>
    </message>
    <message>
        <source>Ctrl+O</source>
        <translation>Ctrl+O</translation>
    </message>
    <message>
        <source>Save file</source>
        <translation>Datei speichern</translation>
    </message>
    <message>
        <source>Ctrl+S</source>
        <translation>Ctrl+S</translation>
    </message>
    <message>
        <source>Ctrl+Alt+S</source>
        <translation>Ctrl+Alt+S</translation>
    </message>
    <message>
        <source>Ctrl+Shift+S</source>
        <translation>Ctrl+Shift+S</translation>
    </message>
    <message>
        <source>Ctrl+P</source>
        <translation>Ctrl+P</translation>
    </message>
    <message>
        <source>Ctrl+Z</source>
        <translation>Ctrl+Z</translation>
    </message>
    <message>
        <source>Ctrl+Y</source>
        <translation>Ctrl+Y</translation>
    </message>
    <message>
        <source>Ctrl+X</source>
        <translation>Ctrl+X</translation>
    </message>
    <message>
        <source>Ctrl+C</source>
        <translation>Ctrl+C</translation>
    </message>
    <message>
        <source>Ctrl+V</source>
        <translation>Ctrl+V</translation>
    </message>
    <message>
        <source>Del</source>
        <translation>Del</translation>
    </message>
    <message>
        <source>Ctrl+A</source>
        <translation>Ctrl+A</translation>
    </message>
    <message>
        <source>Convert to Windows (CR+LF)</source>
        <translation>In Windows-Format umwandeln (CR+LF)</translation>
    </message>
    <message>
        <source>Ctrl+F</source>
        <translation>Ctrl+F</translation>
    </message>
    <message>
        <source>F3</source>
        <translation>F3</translation>
    </message>
    <message>
        <source>Shift+F3</source>
        <translation>Shift+F3</translation>
    </message>
    <message>
        <source>Ctrl+H</source>
        <translation>Ctrl+H</translation>
    </message>
    <message>
        <source>Ctrl+G</source>
        <translation>Ctrl+G</translation>
    </message>
    <message>
        <source>Info / Debug</source>
        <translation>Info / Debuggen</translation>
    </message>
    <message>
        <source>Search results</source>
        <translation>Suchergebnisse</translation>
    </message>
    <message>
        <source>Project</source>
        <translation>Projekt</translation>
    </message>
    <message>
        <source>Quick watch</source>
        <translation>Schnellüberwachung</translation>
    </message>
    <message>
        <source>Watch</source>
        <translation>Überwachung</translation>
    </message>
    <message>
        <source>Breakpoints</source>
        <translation>Haltepunkte</translation>
    </message>
    <message>
        <source>Flash memory</source>
        <translation>Flash-Speicher</translation>
    </message>
    <message>
        <source>Flash sectors</source>
        <translation>Flash-Sektoren</translation>
    </message>
    <message>
        <source>Evaluate string</source>
        <translation>Zeichenkette auswerten</translation>
    </message>
    <message>
        <source>Code Navigator</source>
        <translation>Code-Navigator</translation>
    </message>
    <message>
        <source>Ctrl+D</source>
        <translation>Ctrl+D</translation>
    </message>
    <message>
        <source>Attach to running system</source>
        <translation>Mit laufendem System verbinden</translation>
    </message>
    <message>
        <source>Start a debug session without download and without reset, if the module contains this program</source>
        <translation>Startet eine Debug-Sitzung ohne Download und ohne Reset, sofern das Modul dieses Programm enthält</translation>
    </message>
    <message>
        <source>Ctrl+Shift+D</source>
        <translation>Ctrl+Shift+D</translation>
    </message>
    <message>
        <source>F5</source>
        <translation>F5</translation>
    </message>
    <message>
        <source>F6</source>
        <translation>F6</translation>
    </message>
    <message>
        <source>F7</source>
        <translation>F7</translation>
    </message>
    <message>
        <source>F8</source>
        <translation>F8</translation>
    </message>
    <message>
        <source>Alt+F5</source>
        <translation>Alt+F5</translation>
    </message>
    <message>
        <source>The module runs its BASIC interrupt tasks while it is in debug mode, so breakpoints inside an INTTASK are reached</source>
        <translation>Das Modul führt seine BASIC-Interrupt-Tasks auch im Debug-Modus aus, sodass Haltepunkte innerhalb eines INTTASK erreicht werden</translation>
    </message>
    <message>
        <source>F2</source>
        <translation>F2</translation>
    </message>
    <message>
        <source>Ctrl+M</source>
        <translation>Ctrl+M</translation>
    </message>
    <message>
        <source>F4</source>
        <translation>F4</translation>
    </message>
    <message>
        <source>Ctrl+F4</source>
        <translation>Ctrl+F4</translation>
    </message>
    <message>
        <source>F1</source>
        <translation>F1</translation>
    </message>
    <message>
        <source>Ctrl+L</source>
        <translation>Ctrl+L</translation>
    </message>
    <message>
        <source>DebugInfo</source>
        <translation>Debug-Info</translation>
    </message>
    <message>
        <source>Compile log</source>
        <translation>Kompilierprotokoll</translation>
    </message>
    <message>
        <source>Orvan busy.</source>
        <translation>Orvan ist beschäftigt.</translation>
    </message>
    <message>
        <source>Orvan module doesn&apos;t support (ultra-)fast download mode.
Using normal download mode.</source>
        <translation>Das Orvan-Modul unterstützt den (ultra-)schnellen Download-Modus nicht.
Der normale Download-Modus wird verwendet.</translation>
    </message>
    <message>
        <source>Orvan module doesn&apos;t support ultrafast download mode.
Using fast download mode.</source>
        <translation>Das Orvan-Modul unterstützt den ultraschnellen Download-Modus nicht.
Der schnelle Download-Modus wird verwendet.</translation>
    </message>
    <message>
        <source>Error: Wrong security code.</source>
        <translation>Fehler: Falscher Sicherheitscode.</translation>
    </message>
    <message>
        <source>Error: Timeout during download</source>
        <translation>Fehler: Zeitüberschreitung beim Download</translation>
    </message>
    <message>
        <source>Compiling done. (%1)</source>
        <translation>Kompilieren abgeschlossen. (%1)</translation>
    </message>
    <message>
        <source>Error: Timeout during erase. (%1)</source>
        <translation>Fehler: Zeitüberschreitung beim Löschen. (%1)</translation>
    </message>
    <message>
        <source>Erase flash finished.</source>
        <translation>Flash-Speicher gelöscht.</translation>
    </message>
    <message>
        <source>Error loading file &quot;%1&quot;</source>
        <translation>Fehler beim Laden der Datei „%1“</translation>
    </message>
    <message>
        <source>Getting Orvan status...</source>
        <translation>Orvan-Status wird abgefragt...</translation>
    </message>
    <message>
        <source>Resetting Orvan...</source>
        <translation>Orvan-Reset wird ausgeführt...</translation>
    </message>
    <message>
        <source>The following files have unsaved changes:</source>
        <translation>Die folgenden Dateien enthalten ungespeicherte Änderungen:</translation>
    </message>
    <message>
        <source>File %1 has been modified. Save before closing?</source>
        <translation>Die Datei %1 wurde geändert. Vor dem Schließen speichern?</translation>
    </message>
    <message>
        <source>Saving file &quot;%1&quot; failed. 
Close without saving or cancel and keep editor?</source>
        <translation>Das Speichern der Datei „%1“ ist fehlgeschlagen. 
Ohne Speichern schließen oder abbrechen und den Editor behalten?</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Error saving files</source>
        <translation>Fehler beim Speichern der Dateien</translation>
    </message>
    <message>
        <source>The following files could not be saved:</source>
        <translation>Die folgenden Dateien konnten nicht gespeichert werden:</translation>
    </message>
    <message>
        <source>Orvan BASIC IDE started.</source>
        <translation>Orvan-BASIC-IDE gestartet.</translation>
    </message>
    <message>
        <source>Orv files (*.orv);; Inc files (*.inc);; All Orv files (*.orv *.inc);; All files (*.*)</source>
        <translation>Orv-Dateien (*.orv);; Inc-Dateien (*.inc);; Alle Orv-Dateien (*.orv *.inc);; Alle Dateien (*.*)</translation>
    </message>
    <message>
        <source>Save File</source>
        <translation>Datei speichern</translation>
    </message>
    <message>
        <source>Orv files (*.orv)</source>
        <translation>Orv-Dateien (*.orv)</translation>
    </message>
    <message>
        <source>Open Files</source>
        <translation>Dateien öffnen</translation>
    </message>
    <message>
        <source>Loading file &quot;%1&quot; failed.</source>
        <translation>Das Laden der Datei „%1“ ist fehlgeschlagen.</translation>
    </message>
    <message>
        <source>Save file &quot;%1&quot; failed.</source>
        <translation>Das Speichern der Datei „%1“ ist fehlgeschlagen.</translation>
    </message>
    <message>
        <source>It is a folder, not a file.</source>
        <translation>Es handelt sich um einen Ordner, nicht um eine Datei.</translation>
    </message>
    <message>
        <source>The file is too large for the editor (%1 MB; at most %2 MB).</source>
        <translation>Die Datei ist zu groß für den Editor (%1 MB; höchstens %2 MB).</translation>
    </message>
    <message>
        <source>The file does not exist.</source>
        <translation>Die Datei existiert nicht.</translation>
    </message>
    <message>
        <source>Loading file &quot;%1&quot; ...</source>
        <translation>Datei „%1“ wird geladen ...</translation>
    </message>
    <message>
        <source>The file holds binary data (NUL bytes) that the editor cannot keep.</source>
        <translation>Die Datei enthält Binärdaten (NUL-Bytes), die der Editor nicht erhalten kann.</translation>
    </message>
    <message>
        <source>File &quot;%1&quot; is not valid UTF-8; it was opened as ISO 8859-1 (Latin1).</source>
        <translation>Die Datei „%1“ ist kein gültiges UTF-8; sie wurde als ISO 8859-1 (Latin1) geöffnet.</translation>
    </message>
    <message>
        <source>File &quot;%1&quot; has mixed line ends; they are kept as they are.</source>
        <translation>Die Datei „%1“ enthält gemischte Zeilenenden; sie bleiben unverändert erhalten.</translation>
    </message>
    <message>
        <source>Finished loading file &quot;%1&quot;.</source>
        <translation>Die Datei „%1“ wurde vollständig geladen.</translation>
    </message>
    <message>
        <source>The file &quot;%1&quot; is written in ISO 8859-1 (Latin1), which cannot hold these characters: %2
Save it in UTF-8 instead?</source>
        <translation>Die Datei „%1“ ist in ISO 8859-1 (Latin1) gespeichert, das diese Zeichen nicht darstellen kann: %2
Stattdessen in UTF-8 speichern?</translation>
    </message>
    <message>
        <source>File %1 can&apos;t be opened.
This file will be deleted from &quot;Recent files&quot;.</source>
        <translation>Die Datei %1 kann nicht geöffnet werden.
Sie wird aus „Zuletzt geöffnete Dateien“ entfernt.</translation>
    </message>
    <message>
        <source>No ComPort!</source>
        <translation>Kein COM-Port!</translation>
    </message>
    <message>
        <source>  Lines: %1 </source>
        <translation>  Zeilen: %1 </translation>
    </message>
    <message>
        <source>  Lines: </source>
        <translation>  Zeilen: </translation>
    </message>
    <message>
        <source>  Ln:   Col: </source>
        <translation>  Z:   Sp: </translation>
    </message>
    <message>
        <source>  Ln: %1   Col: %2 </source>
        <translation>  Z: %1   Sp: %2 </translation>
    </message>
    <message>
        <source>  Sel: | </source>
        <translation>  Ausw.: | </translation>
    </message>
    <message>
        <source>  Sel: %1 | %2 </source>
        <translation>  Ausw.: %1 | %2 </translation>
    </message>
    <message>
        <source>  OVR </source>
        <translation>  ÜB </translation>
    </message>
    <message>
        <source>  INS </source>
        <translation>  EINF </translation>
    </message>
    <message>
        <source>Close all except this</source>
        <translation>Alle außer dieser schließen</translation>
    </message>
    <message>
        <source>Close all to the left</source>
        <translation>Alle links davon schließen</translation>
    </message>
    <message>
        <source>Close all to the right</source>
        <translation>Alle rechts davon schließen</translation>
    </message>
    <message>
        <source>Move to the second view</source>
        <translation>In die zweite Ansicht verschieben</translation>
    </message>
    <message>
        <source>Reload file</source>
        <translation>Datei neu laden</translation>
    </message>
    <message>
        <source>Add to code navigator</source>
        <translation>Zum Code-Navigator hinzufügen</translation>
    </message>
    <message>
        <source>Copy filename to clipboard</source>
        <translation>Dateinamen in die Zwischenablage kopieren</translation>
    </message>
    <message>
        <source>Copy file path to clipboard</source>
        <translation>Dateipfad in die Zwischenablage kopieren</translation>
    </message>
    <message>
        <source>Copy full file path to clipboard</source>
        <translation>Vollständigen Dateipfad in die Zwischenablage kopieren</translation>
    </message>
    <message>
        <source>Open folder in explorer</source>
        <translation>Ordner im Dateimanager öffnen</translation>
    </message>
    <message>
        <source>File properties</source>
        <translation>Dateieigenschaften</translation>
    </message>
    <message>
        <source>Move back to the first view</source>
        <translation>Zurück in die erste Ansicht verschieben</translation>
    </message>
    <message>
        <source>Loading &quot;%1&quot;</source>
        <translation>„%1“ wird geladen</translation>
    </message>
    <message>
        <source>Reloading file &quot;%1&quot; failed; the editor keeps its text.</source>
        <translation>Die Datei „%1“ konnte nicht neu geladen werden; der Editor behält seinen Text.</translation>
    </message>
    <message>
        <source>Print could not be processed.</source>
        <translation>Der Druck konnte nicht verarbeitet werden.</translation>
    </message>
    <message>
        <source>The settings could not be saved; the settings file keeps its previous content.
%1</source>
        <translation>Die Einstellungen konnten nicht gespeichert werden; die Einstellungsdatei behält ihren bisherigen Inhalt.
%1</translation>
    </message>
    <message>
        <source>%1 file(s) can&apos;t be found</source>
        <translation>%1 Datei(en) nicht gefunden</translation>
    </message>
    <message>
        <source>The file might have been moved or deleted outside of
OrvanIDE:

%1

Do you want to keep it in Editor?</source>
        <translation>Die Datei wurde möglicherweise außerhalb von
OrvanIDE verschoben oder gelöscht:

%1

Möchten Sie sie im Editor behalten?</translation>
    </message>
    <message>
        <source>The unsaved file was also modified outside of OrvanIDE:

%1

Reload this file and discard editor changes?</source>
        <translation>Die ungespeicherte Datei wurde auch außerhalb von OrvanIDE geändert:

%1

Datei neu laden und die Änderungen im Editor verwerfen?</translation>
    </message>
    <message>
        <source>The file was modified outside of OrvanIDE:

%1

Reload this file?</source>
        <translation>Die Datei wurde außerhalb von OrvanIDE geändert:

%1

Datei neu laden?</translation>
    </message>
    <message>
        <source>1 file has changed - Reload?</source>
        <translation>1 Datei wurde geändert – neu laden?</translation>
    </message>
    <message>
        <source>%1 files have changed - Reload?</source>
        <translation>%1 Dateien wurden geändert – neu laden?</translation>
    </message>
    <message>
        <source>Reloading file &quot;%1&quot; failed; the editor keeps its version.</source>
        <translation>Das Neuladen der Datei „%1“ ist fehlgeschlagen; der Editor behält seine Fassung.</translation>
    </message>
    <message>
        <source>Loading files...</source>
        <translation>Dateien werden geladen...</translation>
    </message>
    <message>
        <source>Finished loading files.</source>
        <translation>Alle Dateien wurden geladen.</translation>
    </message>
    <message>
        <source>Find: &quot;%1&quot; not found!</source>
        <translation>Suchen: „%1“ nicht gefunden!</translation>
    </message>
    <message>
        <source>Find: End of document reached. &quot;%1&quot; not found!</source>
        <translation>Suchen: Ende des Dokuments erreicht. „%1“ nicht gefunden!</translation>
    </message>
    <message>
        <source>Find: Begin of document reached. &quot;%1&quot; not found!</source>
        <translation>Suchen: Anfang des Dokuments erreicht. „%1“ nicht gefunden!</translation>
    </message>
    <message>
        <source>New</source>
        <translation>Neu</translation>
    </message>
    <message>
        <source>Search: nothing to search for!</source>
        <translation>Suchen: Kein Suchbegriff angegeben!</translation>
    </message>
    <message>
        <source>Search: the project view is not open!</source>
        <translation>Suchen: Die Projektansicht ist nicht geöffnet!</translation>
    </message>
    <message>
        <source>Search: no file to search in!</source>
        <translation>Suchen: Keine Datei zum Durchsuchen!</translation>
    </message>
    <message>
        <source>Counting &quot;%1&quot; ...</source>
        <translation>„%1“ wird gezählt ...</translation>
    </message>
    <message>
        <source>Counting: canceled.</source>
        <translation>Zählen: abgebrochen.</translation>
    </message>
    <message>
        <source>Counting &quot;%1&quot;:  %2</source>
        <translation>Zählen „%1“:  %2</translation>
    </message>
    <message>
        <source>Counting &quot;%1&quot;:  %2 in %3 file(s)</source>
        <translation>Zählen „%1“:  %2 in %3 Datei(en)</translation>
    </message>
    <message>
        <source>Counting: %1 file(s) could not be read.</source>
        <translation>Zählen: %1 Datei(en) konnten nicht gelesen werden.</translation>
    </message>
    <message>
        <source>Find: canceled.</source>
        <translation>Suchen: abgebrochen.</translation>
    </message>
    <message>
        <source>Replace All: canceled.</source>
        <translation>Alle ersetzen: abgebrochen.</translation>
    </message>
    <message>
        <source>Find all: canceled.</source>
        <translation>Alle suchen: abgebrochen.</translation>
    </message>
    <message>
        <source>Find all &quot;%1&quot;:  %2</source>
        <translation>Alle suchen „%1“:  %2</translation>
    </message>
    <message>
        <source>Find all &quot;%1&quot;:  %2 in %3 file(s)</source>
        <translation>Alle suchen „%1“:  %2 in %3 Datei(en)</translation>
    </message>
    <message>
        <source>Find all: &quot;%1&quot; not found!</source>
        <translation>Alle suchen: „%1“ nicht gefunden!</translation>
    </message>
    <message>
        <source>Find all: could not read file &quot;%1&quot;.</source>
        <translation>Alle suchen: Die Datei „%1“ konnte nicht gelesen werden.</translation>
    </message>
    <message>
        <source>Find all: &quot;%1&quot; is not open anymore.</source>
        <translation>Alle suchen: „%1“ ist nicht mehr geöffnet.</translation>
    </message>
    <message>
        <source>Replace: 1 occurence was replaced.</source>
        <translation>Ersetzen: 1 Vorkommen wurde ersetzt.</translation>
    </message>
    <message>
        <source>Replace: 1 occurence was replaced. The next occurence found</source>
        <translation>Ersetzen: 1 Vorkommen wurde ersetzt. Das nächste Vorkommen wurde gefunden</translation>
    </message>
    <message>
        <source>Replace: 1 occurence was replaced. The next occurence not found</source>
        <translation>Ersetzen: 1 Vorkommen wurde ersetzt. Kein weiteres Vorkommen gefunden</translation>
    </message>
    <message>
        <source>Replace: No occurence was found</source>
        <translation>Ersetzen: Kein Vorkommen gefunden</translation>
    </message>
    <message>
        <source>Replace All: 1 occurence was replaced.</source>
        <translation>Alle ersetzen: 1 Vorkommen wurde ersetzt.</translation>
    </message>
    <message>
        <source>Replace: %1 occurences were replaced.</source>
        <translation>Ersetzen: %1 Vorkommen wurden ersetzt.</translation>
    </message>
    <message>
        <source>Replace %1 occurrence(s) in %2 file(s)?</source>
        <translation>%1 Vorkommen in %2 Datei(en) ersetzen?</translation>
    </message>
    <message>
        <source>%1 file(s) will be opened for this.</source>
        <translation>Dazu werden %1 Datei(en) geöffnet.</translation>
    </message>
    <message>
        <source>The files are changed in the editor only, you have to save them yourself.</source>
        <translation>Die Dateien werden nur im Editor geändert; speichern müssen Sie sie selbst.</translation>
    </message>
    <message>
        <source>Replace All</source>
        <translation>Alle ersetzen</translation>
    </message>
    <message>
        <source>Replace All: could not open file &quot;%1&quot;.</source>
        <translation>Alle ersetzen: Die Datei „%1“ konnte nicht geöffnet werden.</translation>
    </message>
    <message>
        <source>Replace: %1 occurences were replaced in %2 file(s).</source>
        <translation>Ersetzen: %1 Vorkommen in %2 Datei(en) ersetzt.</translation>
    </message>
    <message>
        <source>Replace All: %1 occurence(s) replaced in %2 file(s). The files are not saved yet.</source>
        <translation>Alle ersetzen: %1 Vorkommen in %2 Datei(en) ersetzt. Die Dateien sind noch nicht gespeichert.</translation>
    </message>
    <message>
        <source>Cannot open %1. Please reinstall OrvanIDE.</source>
        <translation>%1 kann nicht geöffnet werden. Bitte installieren Sie OrvanIDE neu.</translation>
    </message>
    <message>
        <source>%1 Error(s) reading %2. Please reinstall OrvanIDE.</source>
        <translation>%1 Fehler beim Lesen von %2. Bitte installieren Sie OrvanIDE neu.</translation>
    </message>
    <message>
        <source>Export settings</source>
        <translation>Einstellungen exportieren</translation>
    </message>
    <message>
        <source>OrvanIDE settings (*.xml)</source>
        <translation>OrvanIDE-Einstellungen (*.xml)</translation>
    </message>
    <message>
        <source>Also export open files and window positions</source>
        <translation>Auch geöffnete Dateien und Fensterpositionen exportieren</translation>
    </message>
    <message>
        <source>Also export COM port and security code</source>
        <translation>Auch COM-Port und Sicherheitscode exportieren</translation>
    </message>
    <message>
        <source>Import settings</source>
        <translation>Einstellungen importieren</translation>
    </message>
    <message>
        <source>OrvanIDE settings (*.xml *.ini);;All files (*.*)</source>
        <translation>OrvanIDE-Einstellungen (*.xml *.ini);;Alle Dateien (*.*)</translation>
    </message>
    <message>
        <source>Also take over open files and window positions</source>
        <translation>Auch geöffnete Dateien und Fensterpositionen übernehmen</translation>
    </message>
    <message>
        <source>Also take over COM port and security code</source>
        <translation>Auch COM-Port und Sicherheitscode übernehmen</translation>
    </message>
    <message>
        <source>Restart now</source>
        <translation>Jetzt neu starten</translation>
    </message>
    <message>
        <source>Restart later</source>
        <translation>Später neu starten</translation>
    </message>
    <message>
        <source>&quot;%1&quot; could not be started again. Please restart the IDE yourself.</source>
        <translation>„%1“ konnte nicht erneut gestartet werden. Bitte starten Sie die IDE selbst neu.</translation>
    </message>
    <message>
        <source>This is the configuration file of the IDE itself. Please choose another file.</source>
        <translation>Dies ist die Konfigurationsdatei der IDE selbst. Bitte wählen Sie eine andere Datei.</translation>
    </message>
    <message>
        <source>The settings could not be read.</source>
        <translation>Die Einstellungen konnten nicht gelesen werden.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; could not be written.</source>
        <translation>„%1“ konnte nicht geschrieben werden.</translation>
    </message>
    <message>
        <source>Settings exported to &quot;%1&quot;.</source>
        <translation>Einstellungen nach „%1“ exportiert.</translation>
    </message>
    <message>
        <source>Please finish the debug session and the compilation first.</source>
        <translation>Bitte beenden Sie zuerst die Debug-Sitzung und die Kompilierung.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; does not contain any OrvanIDE settings.</source>
        <translation>„%1“ enthält keine OrvanIDE-Einstellungen.</translation>
    </message>
    <message>
        <source>The settings could not be written.</source>
        <translation>Die Einstellungen konnten nicht geschrieben werden.</translation>
    </message>
    <message>
        <source>Settings imported from &quot;%1&quot;. They are taken over with the next start.</source>
        <translation>Einstellungen aus „%1“ importiert. Sie werden beim nächsten Start übernommen.</translation>
    </message>
    <message>
        <source>The settings were imported.
They are active after a restart of the IDE.</source>
        <translation>Die Einstellungen wurden importiert.
Sie sind nach einem Neustart der IDE wirksam.</translation>
    </message>
    <message>
        <source>The help viewer ended unexpectedly. Press F1 to start it again.</source>
        <translation>Das Hilfeprogramm wurde unerwartet beendet. Drücken Sie F1, um es erneut zu starten.</translation>
    </message>
    <message>
        <source>The help viewer &quot;%1&quot; could not be started: %2</source>
        <translation>Das Hilfeprogramm „%1“ konnte nicht gestartet werden: %2</translation>
    </message>
    <message>
        <source>The appearance was changed. Windows which are open at the moment keep their colours until they are opened again.</source>
        <translation>Das Erscheinungsbild wurde geändert. Zurzeit geöffnete Fenster behalten ihre Farben, bis sie erneut geöffnet werden.</translation>
    </message>
    <message>
        <source>Windows switched to the dark appearance.</source>
        <translation>Windows ist zum dunklen Erscheinungsbild gewechselt.</translation>
    </message>
    <message>
        <source>Windows switched to the light appearance.</source>
        <translation>Windows ist zum hellen Erscheinungsbild gewechselt.</translation>
    </message>
    <message>
        <source>The help viewer ended before it showed its window, with exit code %1.</source>
        <translation>Das Hilfeprogramm wurde mit dem Exit-Code %1 beendet, bevor es sein Fenster zeigte.</translation>
    </message>
    <message>
        <source>It printed nothing.</source>
        <translation>Es hat nichts ausgegeben.</translation>
    </message>
    <message>
        <source>It printed: %1</source>
        <translation>Es hat ausgegeben: %1</translation>
    </message>
    <message>
        <source>Updating project view: %1</source>
        <translation>Projektansicht wird aktualisiert: %1</translation>
    </message>
    <message>
        <source>The settings file &quot;%1&quot; holds no OrvanIDE settings.</source>
        <translation>Die Einstellungsdatei „%1“ enthält keine Einstellungen von OrvanIDE.</translation>
    </message>
    <message>
        <source>%1
It could not be kept aside (%2); the IDE starts with the default settings.</source>
        <translation>%1
Sie konnte nicht beiseitegelegt werden (%2); die IDE startet mit den Standardeinstellungen.</translation>
    </message>
    <message>
        <source>Error while initializing compile process: Choose a Orvan source file(orv) .</source>
        <translation>Fehler beim Vorbereiten des Kompilierens: Bitte eine Orvan-Quelldatei (orv) wählen.</translation>
    </message>
    <message>
        <source>Compile process aborted by user.</source>
        <translation>Kompilieren vom Anwender abgebrochen.</translation>
    </message>
    <message>
        <source>Initializing compile process...</source>
        <translation>Kompilieren wird vorbereitet...</translation>
    </message>
    <message>
        <source>Error while compiling: Choose a ORV file.</source>
        <translation>Fehler beim Kompilieren: Bitte eine ORV-Datei wählen.</translation>
    </message>
    <message>
        <source>Compile aborted by user.</source>
        <translation>Kompilieren vom Anwender abgebrochen.</translation>
    </message>
    <message>
        <source>Compilation</source>
        <translation>Kompilieren</translation>
    </message>
    <message>
        <source>There are unsaved files. Save all changes before compilation?</source>
        <translation>Es gibt ungespeicherte Dateien. Alle Änderungen vor dem Kompilieren speichern?</translation>
    </message>
    <message>
        <source>Save all</source>
        <translation>Alle speichern</translation>
    </message>
    <message>
        <source>Don&apos;t save</source>
        <translation>Nicht speichern</translation>
    </message>
    <message>
        <source>Compiling ORV file: </source>
        <translation>Kompiliere ORV-Datei: </translation>
    </message>
    <message>
        <source>The makefile &quot;%1&quot; could not be written: %2. Compile aborted.</source>
        <translation>Das Makefile &quot;%1&quot; konnte nicht geschrieben werden: %2. Kompilieren abgebrochen.</translation>
    </message>
    <message>
        <source>No valid system files path found. Compile aborted.</source>
        <translation>Kein gültiger Pfad für Systemdateien gefunden. Kompilieren abgebrochen.</translation>
    </message>
    <message>
        <source>Line is too long: %1 characters, the compiler processes a maximum of %2. Everything behind that is cut off without a message.</source>
        <translation>Zeile ist zu lang: %1 Zeichen, der Compiler verarbeitet höchstens %2. Alles dahinter wird ohne Meldung abgeschnitten.</translation>
    </message>
    <message>
        <source>A string constant can be continued in the next line with &quot;&amp;&quot; at the end of the line.</source>
        <translation>Eine Zeichenkettenkonstante kann mit &quot;&amp;&quot; am Zeilenende in der nächsten Zeile fortgesetzt werden.</translation>
    </message>
    <message>
        <source>Compile aborted, please shorten the lines above.</source>
        <translation>Kompilieren abgebrochen, bitte die Zeilen oben kürzen.</translation>
    </message>
    <message>
        <source>Errors: %1 , Warnings: %2</source>
        <translation>Fehler: %1 , Warnungen: %2</translation>
    </message>
    <message>
        <source>Compilation failed. (%1)</source>
        <translation>Kompilieren fehlgeschlagen. (%1)</translation>
    </message>
    <message>
        <source>%1
It was kept as &quot;%2&quot;; the IDE starts with the default settings and writes them to &quot;%3&quot;.</source>
        <translation>%1
Sie wurde als „%2“ aufbewahrt; die IDE startet mit den Standardeinstellungen und schreibt sie nach „%3“.</translation>
    </message>
    <message>
        <source> parsing error, Orvan view probably incomplete.</source>
        <translation>: Fehler beim Analysieren, Orvan-Ansicht wahrscheinlich unvollständig.</translation>
    </message>
    <message>
        <source> parsed sucessfully.</source>
        <translation> erfolgreich analysiert.</translation>
    </message>
    <message>
        <source>Finished updating project view.</source>
        <translation>Projektansicht aktualisiert.</translation>
    </message>
    <message>
        <source>Open files</source>
        <translation>Dateien öffnen</translation>
    </message>
    <message>
        <source>Only project files (*.orv) can be processed and shown in project view.</source>
        <translation>Nur Projektdateien (*.orv) können verarbeitet und in der Projektansicht gezeigt werden.</translation>
    </message>
    <message>
        <source>Could not set &quot;Stop program on runtime errors&quot; option. Please try again.</source>
        <translation>Die Option „Programm bei Laufzeitfehlern anhalten“ konnte nicht gesetzt werden. Bitte erneut versuchen.</translation>
    </message>
    <message>
        <source>Change language</source>
        <translation>Sprache ändern</translation>
    </message>
    <message>
        <source>Language was changed.
To switch to the new language, a program restart is needed.</source>
        <translation>Die Sprache wurde geändert.
Um zur neuen Sprache zu wechseln, ist ein Neustart des Programms nötig.</translation>
    </message>
    <message>
        <source>Options saved.</source>
        <translation>Optionen gespeichert.</translation>
    </message>
    <message>
        <source>Breakpoint cannot be set and changed to inactive state.</source>
        <translation>Der Haltepunkt kann nicht gesetzt werden und wurde deaktiviert.</translation>
    </message>
    <message>
        <source>Error: Clear breakpoints</source>
        <translation>Fehler: Haltepunkte löschen</translation>
    </message>
    <message>
        <source>Could not open file</source>
        <translation>Datei konnte nicht geöffnet werden</translation>
    </message>
    <message>
        <source>Could not open file &quot;%1&quot;
Delete breakpoint?
</source>
        <translation>Die Datei &quot;%1&quot; konnte nicht geöffnet werden.
Haltepunkt löschen?
</translation>
    </message>
    <message>
        <source>The breakpoints could not be sent to the module. (%1)</source>
        <translation>Die Haltepunkte konnten nicht an das Modul gesendet werden. (%1)</translation>
    </message>
    <message>
        <source>%1 breakpoint(s) cannot be set and changed to inactive state.</source>
        <translation>%1 Haltepunkt(e) können nicht gesetzt werden und wurden deaktiviert.</translation>
    </message>
    <message>
        <source>Maximum number of breakpoints reached. %1 breakpoint(s) changed to inactive state.</source>
        <translation>Höchstzahl der Haltepunkte erreicht. %1 Haltepunkt(e) wurden deaktiviert.</translation>
    </message>
    <message>
        <source>Communication error: Timeout</source>
        <translation>Kommunikationsfehler: Zeitüberschreitung</translation>
    </message>
    <message>
        <source>Communication error: Breakpoints not enabled.</source>
        <translation>Kommunikationsfehler: Haltepunkte nicht aktiviert.</translation>
    </message>
    <message>
        <source>Breakpoint pass count</source>
        <translation>Durchlaufzähler des Haltepunkts</translation>
    </message>
    <message>
        <source>Stop the program every ... times the line is passed:</source>
        <translation>Das Programm jedes ...-te Mal anhalten, wenn die Zeile durchlaufen wird:</translation>
    </message>
    <message>
        <source>Orvan1 (*.ovr)</source>
        <translation>Orvan1 (*.ovr)</translation>
    </message>
    <message>
        <source>Orvan1 (*.ovu)</source>
        <translation>Orvan1 (*.ovu)</translation>
    </message>
    <message>
        <source>Orvan2 (*.o2r)</source>
        <translation>Orvan2 (*.o2r)</translation>
    </message>
    <message>
        <source>Orvan2 (*.o2u)</source>
        <translation>Orvan2 (*.o2u)</translation>
    </message>
    <message>
        <source>OrvanSparo3V (*.o3r)</source>
        <translation>OrvanSparo3V (*.o3r)</translation>
    </message>
    <message>
        <source>OrvanSparo3V (*.o3u)</source>
        <translation>OrvanSparo3V (*.o3u)</translation>
    </message>
    <message>
        <source>Orvan4 (*.o4r)</source>
        <translation>Orvan4 (*.o4r)</translation>
    </message>
    <message>
        <source>Orvan4 (*.o4u)</source>
        <translation>Orvan4 (*.o4u)</translation>
    </message>
    <message>
        <source>OrvanPlus (*.opr)</source>
        <translation>OrvanPlus (*.opr)</translation>
    </message>
    <message>
        <source>OrvanPlus (*.opu)</source>
        <translation>OrvanPlus (*.opu)</translation>
    </message>
    <message>
        <source>Orvan1 (*.ovr);; Orvan2 (*.o2r);; OrvanSparo3V (*.o3r);; OrvanPlus (*.opr);; Orvan4 (*.o4r);; Orvan files (*.ovr *.o2r *.opr *.o3r *.o4r);; All files (*.*)</source>
        <translation>Orvan1 (*.ovr);; Orvan2 (*.o2r);; OrvanSparo3V (*.o3r);; OrvanPlus (*.opr);; Orvan4 (*.o4r);; Orvan-Dateien (*.ovr *.o2r *.opr *.o3r *.o4r);; Alle Dateien (*.*)</translation>
    </message>
    <message>
        <source>Orvan1 (*.ovu);; Orvan2 (*.o2u);; OrvanSparo3V (*.o3u);; OrvanPlus (*.opu);; Orvan4 (*.o4u);; Orvan files (*.ovu *.o2u *.opu *.o3u *.o4u);; All files (*.*)</source>
        <translation>Orvan1 (*.ovu);; Orvan2 (*.o2u);; OrvanSparo3V (*.o3u);; OrvanPlus (*.opu);; Orvan4 (*.o4u);; Orvan-Dateien (*.ovu *.o2u *.opu *.o3u *.o4u);; Alle Dateien (*.*)</translation>
    </message>
    <message>
        <source>Orvan files (*.ovr *.o2r *.opr *.o3r *.o4r)</source>
        <translation>Orvan-Dateien (*.ovr *.o2r *.opr *.o3r *.o4r)</translation>
    </message>
    <message>
        <source>Orvan files (*.ovu *.o2u *.opu *.o3u *.o4u)</source>
        <translation>Orvan-Dateien (*.ovu *.o2u *.opu *.o3u *.o4u)</translation>
    </message>
    <message>
        <source>No Orvan module detected. Please connect Orvan module.</source>
        <translation>Kein Orvan-Modul erkannt. Bitte ein Orvan-Modul anschließen.</translation>
    </message>
    <message>
        <source>Selected file was not compiled for the connected Orvan module. Download aborted.</source>
        <translation>Die gewählte Datei wurde nicht für das angeschlossene Orvan-Modul kompiliert. Download abgebrochen.</translation>
    </message>
    <message>
        <source>Download &lt;b&gt;%1&lt;/b&gt; started.</source>
        <translation>Download &lt;b&gt;%1&lt;/b&gt; gestartet.</translation>
    </message>
    <message>
        <source>Erasing flash...</source>
        <translation>Flash wird gelöscht...</translation>
    </message>
    <message>
        <source>Erasing flash</source>
        <translation>Flash wird gelöscht</translation>
    </message>
    <message>
        <source>Error: Timeout during erase</source>
        <translation>Fehler: Zeitüberschreitung beim Löschen</translation>
    </message>
    <message>
        <source>Downloading file...</source>
        <translation>Datei wird geladen...</translation>
    </message>
    <message>
        <source>Download successfully finished</source>
        <translation>Download erfolgreich beendet</translation>
    </message>
    <message>
        <source>Download aborted.</source>
        <translation>Download abgebrochen.</translation>
    </message>
    <message>
        <source>Erase flash finished</source>
        <translation>Flash-Löschen beendet</translation>
    </message>
    <message>
        <source>No </source>
        <translation>Kein </translation>
    </message>
    <message>
        <source>No Orvan connected!</source>
        <translation>Kein Orvan verbunden!</translation>
    </message>
    <message>
        <source>Connected: </source>
        <translation>Verbunden: </translation>
    </message>
    <message>
        <source>ComPort &quot;%1&quot; successfully opened.
</source>
        <translation>ComPort &quot;%1&quot; erfolgreich geöffnet.
</translation>
    </message>
    <message>
        <source>Open port</source>
        <translation>Port öffnen</translation>
    </message>
    <message>
        <source>ComPort %1 could not be opened, maybe occupied by other application.</source>
        <translation>ComPort %1 konnte nicht geöffnet werden, vielleicht wird er von einer anderen Anwendung belegt.</translation>
    </message>
    <message>
        <source>ComPort &quot;%1&quot; could not be closed.</source>
        <translation>ComPort &quot;%1&quot; konnte nicht geschlossen werden.</translation>
    </message>
    <message>
        <source>ComPort &quot;%1&quot; closed.</source>
        <translation>ComPort &quot;%1&quot; geschlossen.</translation>
    </message>
    <message>
        <source>Communication error, the debug session was ended. (%1)</source>
        <translation>Kommunikationsfehler, die Debug-Sitzung wurde beendet. (%1)</translation>
    </message>
    <message>
        <source>ComPort %1 could not be opened, maybe occupied by other application.
Do you want to save %1, retry or discard the ComPort setting and open %2 again?</source>
        <translation>ComPort %1 konnte nicht geöffnet werden, vielleicht wird er von einer anderen Anwendung belegt.
Möchten Sie %1 speichern, es erneut versuchen oder die ComPort-Einstellung verwerfen und %2 wieder öffnen?</translation>
    </message>
    <message>
        <source>Flash sectors: no orvan module connected.</source>
        <translation>Flash-Sektoren: kein Orvan-Modul verbunden.</translation>
    </message>
    <message>
        <source>Error during Orvan status. (%1)</source>
        <translation>Fehler beim Orvan-Status. (%1)</translation>
    </message>
    <message>
        <source>Flash sectors: could not read the orvan status. (%1)</source>
        <translation>Flash-Sektoren: der Orvan-Status konnte nicht gelesen werden. (%1)</translation>
    </message>
    <message>
        <source>Sector states could not be read.</source>
        <translation>Die Sektorzustände konnten nicht gelesen werden.</translation>
    </message>
    <message>
        <source>No flash information available. Please refresh.</source>
        <translation>Keine Flash-Informationen verfügbar. Bitte aktualisieren.</translation>
    </message>
    <message>
        <source>No orvan module connected.</source>
        <translation>Kein Orvan-Modul verbunden.</translation>
    </message>
    <message>
        <source>No flash information available. Please read the orvan status.</source>
        <translation>Keine Flash-Informationen verfügbar. Bitte den Orvan-Status lesen.</translation>
    </message>
    <message>
        <source>Sector states are outdated, please refresh.</source>
        <translation>Die Sektorzustände sind veraltet, bitte aktualisieren.</translation>
    </message>
    <message>
        <source>Program flash</source>
        <translation>Programm-Flash</translation>
    </message>
    <message>
        <source>Data flash</source>
        <translation>Daten-Flash</translation>
    </message>
    <message>
        <source>Flash</source>
        <translation>Flash</translation>
    </message>
    <message>
        <source>%1:  %2 of %3 sectors used</source>
        <translation>%1:  %2 von %3 Sektoren belegt</translation>
    </message>
    <message>
        <source>Type:</source>
        <translation>Typ:</translation>
    </message>
    <message>
        <source>Version:</source>
        <translation>Version:</translation>
    </message>
    <message>
        <source>RAM size:</source>
        <translation>RAM-Größe:</translation>
    </message>
    <message>
        <source>Flash size:</source>
        <translation>Flash-Größe:</translation>
    </message>
    <message>
        <source>Flash sectors:</source>
        <translation>Flash-Sektoren:</translation>
    </message>
    <message>
        <source>Flash sector size:</source>
        <translation>Flash-Sektorgröße:</translation>
    </message>
    <message>
        <source>Program flash size:</source>
        <translation>Programm-Flash-Größe:</translation>
    </message>
    <message>
        <source>Data flash size:</source>
        <translation>Daten-Flash-Größe:</translation>
    </message>
    <message>
        <source>Program flash sectors:</source>
        <translation>Programm-Flash-Sektoren:</translation>
    </message>
    <message>
        <source>Program flash sectors virtual:</source>
        <translation>Programm-Flash-Sektoren virtuell:</translation>
    </message>
    <message>
        <source>Data flash sectors:</source>
        <translation>Daten-Flash-Sektoren:</translation>
    </message>
    <message>
        <source>Data flash sectors virtual:</source>
        <translation>Daten-Flash-Sektoren virtuell:</translation>
    </message>
    <message>
        <source>Flash sector size virtual:</source>
        <translation>Flash-Sektorgröße virtuell:</translation>
    </message>
    <message>
        <source>No program</source>
        <translation>Kein Programm</translation>
    </message>
    <message>
        <source>Stopped</source>
        <translation>Angehalten</translation>
    </message>
    <message>
        <source>Running</source>
        <translation>Läuft</translation>
    </message>
    <message>
        <source>Program status:</source>
        <translation>Programmstatus:</translation>
    </message>
    <message>
        <source>Compiler version:</source>
        <translation>Compiler-Version:</translation>
    </message>
    <message>
        <source>Filename:</source>
        <translation>Dateiname:</translation>
    </message>
    <message>
        <source>Program size:</source>
        <translation>Programmgröße:</translation>
    </message>
    <message>
        <source>Compile date:</source>
        <translation>Kompilierdatum:</translation>
    </message>
    <message>
        <source>Compile time:</source>
        <translation>Kompilierzeit:</translation>
    </message>
    <message>
        <source>&lt;b&gt;&lt;u&gt;Orvan status:&lt;/u&gt;&lt;/b&gt;</source>
        <translation>&lt;b&gt;&lt;u&gt;Orvan-Status:&lt;/u&gt;&lt;/b&gt;</translation>
    </message>
    <message>
        <source>Error while initializing debug session: Choose a ORV file to start a debug session.</source>
        <translation>Fehler beim Start der Debug-Sitzung: Wählen Sie eine ORV-Datei, um eine Debug-Sitzung zu starten.</translation>
    </message>
    <message>
        <source>Initializing debug session for &lt;b&gt;%1&lt;/b&gt; ...</source>
        <translation>Debug-Sitzung für &lt;b&gt;%1&lt;/b&gt; wird vorbereitet ...</translation>
    </message>
    <message>
        <source>Unsaved editor changes</source>
        <translation>Ungespeicherte Änderungen im Editor</translation>
    </message>
    <message>
        <source>The ORV file has been modified, save before debugging?
If not, it is possible that the actual shown line is wrong.</source>
        <translation>Die ORV-Datei wurde geändert. Vor dem Debuggen speichern?
Sonst wird möglicherweise die falsche Zeile angezeigt.</translation>
    </message>
    <message>
        <source>Error while initializing debug session: No Orvan connected.</source>
        <translation>Fehler beim Start der Debug-Sitzung: Kein Orvan angeschlossen.</translation>
    </message>
    <message>
        <source>Error: Timeout during Orvan status. ( %1 )</source>
        <translation>Fehler: Zeitüberschreitung beim Orvan-Status. ( %1 )</translation>
    </message>
    <message>
        <source>Debug session aborted.</source>
        <translation>Debug-Sitzung abgebrochen.</translation>
    </message>
    <message>
        <source>Recompiling for program target RAM size</source>
        <translation>Neu übersetzen für die RAM-Größe des Zielsystems</translation>
    </message>
    <message>
        <source>The module does not contain this program.

To debug it, it has to be downloaded first. The program which is currently in the module is overwritten and stops running.

Download the program now?</source>
        <translation>Das Modul enthält dieses Programm nicht.

Zum Debuggen muss es zuerst übertragen werden. Das Programm, das sich jetzt im Modul befindet, wird überschrieben und hält an.

Programm jetzt übertragen?</translation>
    </message>
    <message>
        <source>Attach cancelled, the program in the module was not touched.</source>
        <translation>Verbinden abgebrochen, das Programm im Modul wurde nicht verändert.</translation>
    </message>
    <message>
        <source>Attach: the module contains another program, a normal debug session is started.</source>
        <translation>Verbinden: Das Modul enthält ein anderes Programm, eine normale Debug-Sitzung wird gestartet.</translation>
    </message>
    <message>
        <source>Debug session failed, the orvan could not be reset. (%1)</source>
        <translation>Debug-Sitzung fehlgeschlagen, der Orvan konnte nicht zurückgesetzt werden. (%1)</translation>
    </message>
    <message>
        <source>Debug session failed. ( _di )</source>
        <translation>Debug-Sitzung fehlgeschlagen. ( _di )</translation>
    </message>
    <message>
        <source>Debugging</source>
        <translation>Debuggen</translation>
    </message>
    <message>
        <source>Debug session started.</source>
        <translation>Debug-Sitzung gestartet.</translation>
    </message>
    <message>
        <source>There is no valid BASIC program in the module.</source>
        <translation>Im Modul befindet sich kein gültiges BASIC-Programm.</translation>
    </message>
    <message>
        <source>The BASIC program is running. Use &quot;Pause&quot; or a breakpoint to stop it.</source>
        <translation>Das BASIC-Programm läuft. Mit &quot;Pause&quot; oder einem Haltepunkt wird es angehalten.</translation>
    </message>
    <message>
        <source>Attach: the module did not report its program state. (%1)</source>
        <translation>Verbinden: Das Modul hat seinen Programmzustand nicht gemeldet. (%1)</translation>
    </message>
    <message>
        <source>Debug session stopped.</source>
        <translation>Debug-Sitzung beendet.</translation>
    </message>
    <message>
        <source>The connection to the module was lost, the debug session was ended.</source>
        <translation>Die Verbindung zum Modul ist verloren, die Debug-Sitzung wurde beendet.</translation>
    </message>
    <message>
        <source>No active debug session.</source>
        <translation>Keine aktive Debug-Sitzung.</translation>
    </message>
    <message>
        <source>The step could not be executed. (%1)</source>
        <translation>Der Schritt konnte nicht ausgeführt werden. (%1)</translation>
    </message>
    <message>
        <source>The first step could not be executed. (%1)</source>
        <translation>Der erste Schritt konnte nicht ausgeführt werden. (%1)</translation>
    </message>
    <message>
        <source>waiting for the task</source>
        <translation>wartet auf den Task</translation>
    </message>
    <message>
        <source>The step is being executed as soon as the task runs its next instruction. In an interrupt task this can take a while. &quot;Pause&quot; stops the program right away.</source>
        <translation>Der Schritt wird ausgeführt, sobald der Task seine nächste Anweisung ausführt. In einem Interrupt-Task kann das dauern. &quot;Pause&quot; hält das Programm sofort an.</translation>
    </message>
    <message>
        <source>Orvan BASIC-Program not started. (%1)</source>
        <translation>Orvan-BASIC-Programm nicht gestartet. (%1)</translation>
    </message>
    <message>
        <source>Orvan BASIC-Program is running.</source>
        <translation>Orvan-BASIC-Programm läuft.</translation>
    </message>
    <message>
        <source>The program could not be paused. (%1)</source>
        <translation>Das Programm konnte nicht angehalten werden. (%1)</translation>
    </message>
    <message>
        <source>Orvan reset failed.</source>
        <translation>Zurücksetzen des Orvan fehlgeschlagen.</translation>
    </message>
    <message>
        <source>Orvan restart failed.</source>
        <translation>Neustart des Orvan fehlgeschlagen.</translation>
    </message>
    <message>
        <source>Orvan BASIC-Program restarted.</source>
        <translation>Orvan-BASIC-Programm neu gestartet.</translation>
    </message>
    <message>
        <source>Orvan resetted.</source>
        <translation>Orvan zurückgesetzt.</translation>
    </message>
    <message>
        <source>Source file does not belong to the active project.</source>
        <translation>Die Quelldatei gehört nicht zum aktiven Projekt.</translation>
    </message>
    <message>
        <source>No executable code at the current cursor position.</source>
        <translation>An der Cursorposition steht kein ausführbarer Code.</translation>
    </message>
    <message>
        <source>Orvan BASIC-Program is paused.</source>
        <translation>Orvan-BASIC-Programm ist angehalten.</translation>
    </message>
    <message>
        <source>Breakpoint occurred.</source>
        <translation>Haltepunkt erreicht.</translation>
    </message>
    <message>
        <source>Orvan runtime error %1</source>
        <translation>Orvan-Laufzeitfehler %1</translation>
    </message>
    <message>
        <source>runtime error</source>
        <translation>Laufzeitfehler</translation>
    </message>
    <message>
        <source>Interrupts while debugging: setting could not be sent (%1).</source>
        <translation>Interrupts beim Debuggen: Einstellung konnte nicht gesendet werden (%1).</translation>
    </message>
    <message>
        <source>Interrupts while debugging: enabled.</source>
        <translation>Interrupts beim Debuggen: eingeschaltet.</translation>
    </message>
    <message>
        <source>Interrupts while debugging: disabled.</source>
        <translation>Interrupts beim Debuggen: ausgeschaltet.</translation>
    </message>
    <message>
        <source>Reading variable error: Active debug session needed.</source>
        <translation>Fehler beim Lesen der Variable: Aktive Debug-Sitzung erforderlich.</translation>
    </message>
    <message>
        <source>Reading string...</source>
        <translation>Lese String...</translation>
    </message>
    <message>
        <source>Reading flash error: Active debug session needed.</source>
        <translation>Fehler beim Lesen des Flash: Aktive Debug-Sitzung erforderlich.</translation>
    </message>
    <message>
        <source>Reading flash error: Invalid flash address.</source>
        <translation>Fehler beim Lesen des Flash: Ungültige Flash-Adresse.</translation>
    </message>
    <message>
        <source>Reading flash error: Orvan busy.</source>
        <translation>Fehler beim Lesen des Flash: Orvan ist beschäftigt.</translation>
    </message>
    <message>
        <source>Reading flash...</source>
        <translation>Lese Flash...</translation>
    </message>
    <message>
        <source>Error: Timeout during reading flash. (%1)</source>
        <translation>Fehler: Zeitüberschreitung beim Lesen des Flash. (%1)</translation>
    </message>
    <message>
        <source>Error: Timeout reading flash</source>
        <translation>Fehler: Zeitüberschreitung beim Lesen des Flash</translation>
    </message>
    <message>
        <source>Error: Timeout during reading variable. (%1)</source>
        <translation>Fehler: Zeitüberschreitung beim Lesen der Variable. (%1)</translation>
    </message>
    <message>
        <source>Error: writing flash.</source>
        <translation>Fehler: Schreiben des Flash.</translation>
    </message>
    <message>
        <source>Error: writing flash</source>
        <translation>Fehler: Schreiben des Flash</translation>
    </message>
    <message>
        <source>Error: reading flash.</source>
        <translation>Fehler: Lesen des Flash.</translation>
    </message>
    <message>
        <source>Error: reading flash</source>
        <translation>Fehler: Lesen des Flash</translation>
    </message>
    <message>
        <source>Evaluate expression: Could not find variable at the current cursor position.</source>
        <translation>Ausdruck auswerten: An der aktuellen Cursorposition wurde keine Variable gefunden.</translation>
    </message>
    <message>
        <source>Flash is already erased.</source>
        <translation>Flash-Speicher ist bereits gelöscht.</translation>
    </message>
    <message>
        <source>Flash is already erased</source>
        <translation>Flash-Speicher ist bereits gelöscht</translation>
    </message>
    <message>
        <source>Error: reading string</source>
        <translation>Fehler: Lesen des Strings</translation>
    </message>
    <message>
        <source>Starting the help viewer...</source>
        <translation>Das Hilfeprogramm wird gestartet...</translation>
    </message>
    <message>
        <source>It is not a regular file (a named pipe or a device).</source>
        <translation>Es ist keine reguläre Datei (eine benannte Pipe oder ein Gerät).</translation>
    </message>
    <message>
        <source>The module reports %1 flash sectors of %2 Byte, which no flash has: its sector information is not used.</source>
        <translation>Das Modul meldet %1 Flash-Sektoren zu %2 Byte, die kein Flash hat: seine Sektorangaben werden nicht verwendet.</translation>
    </message>
    <message>
        <source>The name of the source file &quot;%1&quot; holds a line break or another control character, which no line of the makefile can hold. Compile aborted; rename the file to compile it.</source>
        <translation>Der Name der Quelldatei &quot;%1&quot; enthält einen Zeilenumbruch oder ein anderes Steuerzeichen, das keine Zeile des Makefiles aufnehmen kann. Kompilieren abgebrochen; benennen Sie die Datei um, um sie zu kompilieren.</translation>
    </message>
    <message>
        <source>Erase flash failed. (%1)</source>
        <translation>Löschen des Flash-Speichers fehlgeschlagen. (%1)</translation>
    </message>
    <message>
        <source>Download failed. (%1)</source>
        <translation>Download fehlgeschlagen. (%1)</translation>
    </message>
</context>
<context>
    <name>OrvanQsciPrinter</name>
    <message>
        <source>en_US</source>
        <translation>de_DE</translation>
    </message>
    <message>
        <source>Page %1</source>
        <translation>Seite %1</translation>
    </message>
</context>
<context>
    <name>OrvanViewBreakpoints</name>
    <message>
        <source>Location</source>
        <translation>Position</translation>
    </message>
    <message>
        <source>Source</source>
        <translation>Quelltext</translation>
    </message>
    <message>
        <source>Pass count</source>
        <translation>Durchläufe</translation>
    </message>
    <message>
        <source>Delete breakpoint</source>
        <translation>Haltepunkt löschen</translation>
    </message>
    <message>
        <source>Delete all breakpoints</source>
        <translation>Alle Haltepunkte löschen</translation>
    </message>
    <message>
        <source>Enable breakpoint</source>
        <translation>Haltepunkt aktivieren</translation>
    </message>
    <message>
        <source>Show in editor</source>
        <translation>Im Editor anzeigen</translation>
    </message>
    <message>
        <source>Enable all breakpoints</source>
        <translation>Alle Haltepunkte aktivieren</translation>
    </message>
    <message>
        <source>Disable all breakpoints</source>
        <translation>Alle Haltepunkte deaktivieren</translation>
    </message>
    <message>
        <source>Set pass count...</source>
        <translation>Durchlaufzähler setzen...</translation>
    </message>
    <message>
        <source>The program stops every %1 times this line is passed.</source>
        <translation>Das Programm hält bei jedem %1. Durchlauf dieser Zeile an.</translation>
    </message>
    <message>
        <source>Disable breakpoint</source>
        <translation>Haltepunkt deaktivieren</translation>
    </message>
    <message>
        <source>Delete selected breakpoints</source>
        <translation>Ausgewählte Haltepunkte löschen</translation>
    </message>
    <message>
        <source>Disable selected breakpoints</source>
        <translation>Ausgewählte Haltepunkte deaktivieren</translation>
    </message>
    <message>
        <source>Enable selected breakpoints</source>
        <translation>Ausgewählte Haltepunkte aktivieren</translation>
    </message>
</context>
<context>
    <name>OrvanViewCodeNavigator</name>
    <message>
        <source>Defines</source>
        <translation>Defines</translation>
    </message>
    <message>
        <source>Global Variables</source>
        <translation>Globale Variablen</translation>
    </message>
    <message>
        <source>Tasks/Subs</source>
        <translation>Tasks/Subs</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Entfernen</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Leeren</translation>
    </message>
</context>
<context>
    <name>OrvanViewCompileLog</name>
    <message>
        <source>Copy whole line</source>
        <translation>Ganze Zeile kopieren</translation>
    </message>
    <message>
        <source>Copy message</source>
        <translation>Meldung kopieren</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>Alles auswählen</translation>
    </message>
    <message>
        <source>Show in Editor</source>
        <translation>Im Editor anzeigen</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Kopieren</translation>
    </message>
    <message>
        <source>Copy whole lines</source>
        <translation>Ganze Zeilen kopieren</translation>
    </message>
    <message>
        <source>Copy messages</source>
        <translation>Meldungen kopieren</translation>
    </message>
</context>
<context>
    <name>OrvanViewFlashSectors</name>
    <message>
        <source>Refresh</source>
        <translation>Aktualisieren</translation>
    </message>
    <message>
        <source>Read the flash sector states from the orvan module</source>
        <translation>Die Zustände der Flash-Sektoren aus dem Orvan-Modul lesen</translation>
    </message>
    <message>
        <source>No flash information available.</source>
        <translation>Keine Flash-Informationen vorhanden.</translation>
    </message>
    <message>
        <source>%1 sectors, %2 erased, %3 used</source>
        <translation>%1 Sektoren, %2 gelöscht, %3 belegt</translation>
    </message>
    <message>
        <source>sector size %1 KByte</source>
        <translation>Sektorgröße %1 KByte</translation>
    </message>
    <message>
        <source>status of %1</source>
        <translation>Stand von %1</translation>
    </message>
    <message>
        <source>erased</source>
        <translation>gelöscht</translation>
    </message>
    <message>
        <source>not erased</source>
        <translation>nicht gelöscht</translation>
    </message>
    <message>
        <source>unknown</source>
        <translation>unbekannt</translation>
    </message>
</context>
<context>
    <name>OrvanViewMemory</name>
    <message>
        <source>Length</source>
        <translation>Länge</translation>
    </message>
    <message>
        <source>Read</source>
        <translation>Lesen</translation>
    </message>
    <message>
        <source>Please choose a length greater than 0</source>
        <translation>Bitte eine Länge größer als 0 wählen</translation>
    </message>
    <message>
        <source>Abort</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Flash offset</source>
        <translation>Flash-Offset</translation>
    </message>
    <message>
        <source>The offset from the start of the flash area the module reads, as the rows show it: decimal, or hexadecimal after 0x</source>
        <translation>Der Abstand vom Anfang des Flash-Bereichs, den das Modul liest, wie ihn die Zeilen zeigen: dezimal oder hexadezimal nach 0x</translation>
    </message>
    <message>
        <source>The offset &quot;%1&quot; is not a number from 0 to 4294967295 (decimal, or hexadecimal after 0x); nothing was read.</source>
        <translation>Der Offset „%1“ ist keine Zahl von 0 bis 4294967295 (dezimal oder hexadezimal nach 0x); es wurde nichts gelesen.</translation>
    </message>
</context>
<context>
    <name>OrvanViewProject</name>
    <message>
        <source>Add &quot;%1&quot;</source>
        <translation>„%1“ hinzufügen</translation>
    </message>
    <message>
        <source>Add all</source>
        <translation>Alle hinzufügen</translation>
    </message>
    <message>
        <source>Add file...</source>
        <translation>Datei hinzufügen...</translation>
    </message>
    <message>
        <source>Refresh selected</source>
        <translation>Auswahl aktualisieren</translation>
    </message>
    <message>
        <source>Refresh All</source>
        <translation>Alle aktualisieren</translation>
    </message>
    <message>
        <source>Add to code navigator</source>
        <translation>Zum Code-Navigator hinzufügen</translation>
    </message>
    <message>
        <source>Remove selected</source>
        <translation>Auswahl entfernen</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Leeren</translation>
    </message>
    <message>
        <source>Include hierarchy</source>
        <translation>Include-Hierarchie</translation>
    </message>
    <message>
        <source>Sorted list</source>
        <translation>Sortierte Liste</translation>
    </message>
    <message>
        <source>File parsing error, Orvan view probably incomplete.</source>
        <translation>Fehler beim Analysieren der Datei, Orvan-Ansicht wahrscheinlich unvollständig.</translation>
    </message>
    <message>
        <source>Projects</source>
        <translation>Projekte</translation>
    </message>
    <message>
        <source>Open files</source>
        <translation>Dateien öffnen</translation>
    </message>
    <message>
        <source>Orv files (*.orv)</source>
        <translation>Orv-Dateien (*.orv)</translation>
    </message>
    <message>
        <source>Refresh &quot;%1&quot;</source>
        <translation>„%1“ aktualisieren</translation>
    </message>
    <message>
        <source>Remove &quot;%1&quot;</source>
        <translation>„%1“ entfernen</translation>
    </message>
    <message>
        <source>Add current file</source>
        <translation>Aktuelle Datei hinzufügen</translation>
    </message>
</context>
<context>
    <name>OrvanViewSearchResults</name>
    <message>
        <source>Copy</source>
        <translation>Kopieren</translation>
    </message>
    <message>
        <source>Remove search run</source>
        <translation>Suchlauf entfernen</translation>
    </message>
    <message>
        <source>Clear all</source>
        <translation>Alles löschen</translation>
    </message>
    <message>
        <source>Search &quot;%1&quot;: %2 hit(s) in %3</source>
        <translation>Suche „%1“: %2 Treffer in %3</translation>
    </message>
    <message>
        <source>Search &quot;%1&quot;: %2 hit(s) in %3 of %4 file(s)</source>
        <translation>Suche „%1“: %2 Treffer in %3 von %4 Datei(en)</translation>
    </message>
    <message>
        <source>- canceled</source>
        <translation>- abgebrochen</translation>
    </message>
    <message>
        <source>%1: %2 hit(s)</source>
        <translation>%1: %2 Treffer</translation>
    </message>
    <message>
        <source>- too many hits, search stopped</source>
        <translation>- zu viele Treffer, Suche beendet</translation>
    </message>
    <message>
        <source>Line %1:  %2</source>
        <translation>Zeile %1:  %2</translation>
    </message>
    <message>
        <source>- %1 file(s) could not be read</source>
        <translation>- %1 Datei(en) konnte(n) nicht gelesen werden</translation>
    </message>
</context>
<context>
    <name>OrvanViewString</name>
    <message>
        <source>Variable</source>
        <translation>Variable</translation>
    </message>
    <message>
        <source>Use max length instead of current length</source>
        <translation>Maximale statt aktueller Länge verwenden</translation>
    </message>
    <message>
        <source>use max length</source>
        <translation>max. Länge verwenden</translation>
    </message>
    <message>
        <source>Read</source>
        <translation>Lesen</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>Length</source>
        <translation>Länge</translation>
    </message>
    <message>
        <source>Evaluate whole string. Uses max or current length depending on setting above.</source>
        <translation>Ganzen String auswerten. Verwendet je nach Einstellung oben die maximale oder die aktuelle Länge.</translation>
    </message>
    <message>
        <source>whole string</source>
        <translation>ganzer String</translation>
    </message>
    <message>
        <source>current length</source>
        <translation>aktuelle Länge</translation>
    </message>
    <message>
        <source>max length</source>
        <translation>max. Länge</translation>
    </message>
    <message>
        <source>&lt;wrong variable type: byte&gt;</source>
        <translation>&lt;falscher Variablentyp: byte&gt;</translation>
    </message>
    <message>
        <source>&lt;wrong variable type: word&gt;</source>
        <translation>&lt;falscher Variablentyp: word&gt;</translation>
    </message>
    <message>
        <source>&lt;wrong variable type: long&gt;</source>
        <translation>&lt;falscher Variablentyp: long&gt;</translation>
    </message>
    <message>
        <source>&lt;wrong variable type: real&gt;</source>
        <translation>&lt;falscher Variablentyp: real&gt;</translation>
    </message>
    <message>
        <source>&lt;wrong variable type: fifo of byte&gt;</source>
        <translation>&lt;falscher Variablentyp: fifo of byte&gt;</translation>
    </message>
    <message>
        <source>&lt;wrong variable type: fifo of word&gt;</source>
        <translation>&lt;falscher Variablentyp: fifo of word&gt;</translation>
    </message>
    <message>
        <source>&lt;wrong variable type: fifo of long&gt;</source>
        <translation>&lt;falscher Variablentyp: fifo of long&gt;</translation>
    </message>
    <message>
        <source>&lt;no such value&gt;</source>
        <translation>&lt;kein solcher Wert&gt;</translation>
    </message>
    <message>
        <source>&lt;variable not initialized&gt;</source>
        <translation>&lt;Variable nicht initialisiert&gt;</translation>
    </message>
    <message>
        <source>&lt;wrong security code&gt;</source>
        <translation>&lt;falscher Sicherheitscode&gt;</translation>
    </message>
    <message>
        <source>&lt;out of bounds&gt;</source>
        <translation>&lt;außerhalb der Grenzen&gt;</translation>
    </message>
    <message>
        <source>&lt;syntax error in expression&gt;</source>
        <translation>&lt;Syntaxfehler im Ausdruck&gt;</translation>
    </message>
    <message>
        <source>&lt;undefined symbol %1&gt;</source>
        <translation>&lt;undefiniertes Symbol %1&gt;</translation>
    </message>
    <message>
        <source>&lt;unknown error&gt;</source>
        <translation>&lt;unbekannter Fehler&gt;</translation>
    </message>
    <message>
        <source>The start &quot;%1&quot; is not a decimal number from 0 to 4294967295</source>
        <translation>Der Start &quot;%1&quot; ist keine Dezimalzahl von 0 bis 4294967295</translation>
    </message>
    <message>
        <source>Please choose a length greater than 0</source>
        <translation>Bitte eine Länge größer als 0 wählen</translation>
    </message>
    <message>
        <source>Abort</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>OrvanViewTextEdit</name>
    <message>
        <source>&amp;Clear</source>
        <translation>&amp;Leeren</translation>
    </message>
    <message>
        <source>&amp;Save log...</source>
        <translation>Protokoll &amp;speichern...</translation>
    </message>
    <message>
        <source>Save log</source>
        <translation>Protokoll speichern</translation>
    </message>
    <message>
        <source>Text files (*.txt) ;; All files (*.*)</source>
        <translation>Textdateien (*.txt) ;; Alle Dateien (*.*)</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Save log &quot;%1&quot; failed.</source>
        <translation>Das Speichern des Protokolls „%1“ ist fehlgeschlagen.</translation>
    </message>
</context>
<context>
    <name>OrvanViewVariableWatch</name>
    <message>
        <source>Expression</source>
        <translation>Ausdruck</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>Wert</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Typ</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Aktualisieren</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Leeren</translation>
    </message>
    <message>
        <source>Show as decimal</source>
        <translation>Dezimal anzeigen</translation>
    </message>
    <message>
        <source>Show as hexadecimal</source>
        <translation>Hexadezimal anzeigen</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Kopieren</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>Einfügen</translation>
    </message>
    <message>
        <source>Evaluate string</source>
        <translation>Zeichenkette auswerten</translation>
    </message>
    <message>
        <source>&lt;no such value&gt;</source>
        <translation>&lt;kein solcher Wert&gt;</translation>
    </message>
    <message>
        <source>&lt;variable not initialized&gt;</source>
        <translation>&lt;Variable nicht initialisiert&gt;</translation>
    </message>
    <message>
        <source>&lt;wrong security code&gt;</source>
        <translation>&lt;falscher Sicherheitscode&gt;</translation>
    </message>
    <message>
        <source>&lt;index overflow&gt;</source>
        <translation>&lt;Indexüberlauf&gt;</translation>
    </message>
    <message>
        <source>&lt;syntax error in expression&gt;</source>
        <translation>&lt;Syntaxfehler im Ausdruck&gt;</translation>
    </message>
    <message>
        <source>&lt;undefined symbol %1&gt;</source>
        <translation>&lt;undefiniertes Symbol %1&gt;</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>Default</source>
        <translation>Standard</translation>
    </message>
    <message>
        <source>Functions</source>
        <translation>Funktionen</translation>
    </message>
    <message>
        <source>Instructions</source>
        <translation>Anweisungen</translation>
    </message>
    <message>
        <source>Comments</source>
        <translation>Kommentare</translation>
    </message>
    <message>
        <source>Preprocessor</source>
        <translation>Präprozessor</translation>
    </message>
    <message>
        <source>Strings</source>
        <translation>Zeichenketten</translation>
    </message>
    <message>
        <source>Decimal</source>
        <translation>Dezimal</translation>
    </message>
    <message>
        <source>Hexadecimal</source>
        <translation>Hexadezimal</translation>
    </message>
    <message>
        <source>Binary</source>
        <translation>Binär</translation>
    </message>
    <message>
        <source>Octal</source>
        <translation>Oktal</translation>
    </message>
    <message>
        <source>Invalid number</source>
        <translation>Ungültige Zahl</translation>
    </message>
    <message>
        <source>Special characters</source>
        <translation>Sonderzeichen</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Cannot open &quot;OrvanTypes.csv&quot;</source>
        <translation>„OrvanTypes.csv“ kann nicht geöffnet werden</translation>
    </message>
    <message>
        <source>No connection</source>
        <translation>Keine Verbindung</translation>
    </message>
    <message>
        <source>Orvan module does not respond</source>
        <translation>Orvan-Modul antwortet nicht</translation>
    </message>
</context>
<context>
    <name>ReloadFileDialog</name>
    <message>
        <source>Dialog</source>
        <translation>Dialog</translation>
    </message>
    <message>
        <source>InfoLabel</source>
        <translation>InfoLabel</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Ja</translation>
    </message>
    <message>
        <source>Yes to all</source>
        <translation>Ja, alle</translation>
    </message>
    <message>
        <source>No</source>
        <translation>Nein</translation>
    </message>
    <message>
        <source>No to all</source>
        <translation>Nein, keine</translation>
    </message>
</context>
<context>
    <name>SaveFilesOnCloseDialog</name>
    <message>
        <source>Closing files</source>
        <translation>Dateien schließen</translation>
    </message>
    <message>
        <source>INFOTEXT</source>
        <translation>INFOTEXT</translation>
    </message>
    <message>
        <source>Discard changes</source>
        <translation>Änderungen verwerfen</translation>
    </message>
    <message>
        <source>Save selected</source>
        <translation>Auswahl speichern</translation>
    </message>
</context>
<context>
    <name>SearchWindow</name>
    <message>
        <source>Find</source>
        <translation>Suchen</translation>
    </message>
    <message>
        <source>Find what:</source>
        <translation>Suchen nach:</translation>
    </message>
    <message>
        <source>Search in:</source>
        <translation>Suchen in:</translation>
    </message>
    <message>
        <source>Files which are searched by &quot;Find all&quot;</source>
        <translation>Dateien, die „Alle suchen“ durchsucht</translation>
    </message>
    <message>
        <source>Active file</source>
        <translation>Aktive Datei</translation>
    </message>
    <message>
        <source>All open files</source>
        <translation>Alle geöffneten Dateien</translation>
    </message>
    <message>
        <source>All files of the project view</source>
        <translation>Alle Dateien der Projektansicht</translation>
    </message>
    <message>
        <source>Whole words only</source>
        <translation>Nur ganze Wörter</translation>
    </message>
    <message>
        <source>Case sensitive</source>
        <translation>Groß-/Kleinschreibung beachten</translation>
    </message>
    <message>
        <source>Wrap around</source>
        <translation>Am Ende von vorn beginnen</translation>
    </message>
    <message>
        <source>Find next</source>
        <translation>Weitersuchen</translation>
    </message>
    <message>
        <source>Find previous</source>
        <translation>Rückwärts suchen</translation>
    </message>
    <message>
        <source>Count</source>
        <translation>Zählen</translation>
    </message>
    <message>
        <source>Find all</source>
        <translation>Alle suchen</translation>
    </message>
    <message>
        <source>Find all occurrences in the selected files and show them in the search results view</source>
        <translation>Sucht alle Vorkommen in den gewählten Dateien und zeigt sie in der Ansicht der Suchergebnisse</translation>
    </message>
    <message>
        <source>Replace</source>
        <translation>Ersetzen</translation>
    </message>
    <message>
        <source>Replace with:</source>
        <translation>Ersetzen durch:</translation>
    </message>
    <message>
        <source>Files that are searched and replaced in</source>
        <translation>Dateien, in denen gesucht und ersetzt wird</translation>
    </message>
    <message>
        <source>In selection</source>
        <translation>In der Auswahl</translation>
    </message>
    <message>
        <source>Replace All</source>
        <translation>Alle ersetzen</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Find all: searching ... %1 %</source>
        <translation>Alle suchen: Suche läuft ... %1 %</translation>
    </message>
    <message>
        <source>Find all: searching in %1 file(s) ... %2 %</source>
        <translation>Alle suchen: Suche in %1 Datei(en) ... %2 %</translation>
    </message>
</context>
<context>
    <name>SettingsStore</name>
    <message>
        <source>Cannot read the settings file &quot;%1&quot;: %2</source>
        <translation>Die Einstellungsdatei „%1“ kann nicht gelesen werden: %2</translation>
    </message>
    <message>
        <source>The file &quot;%1&quot; is too large to be a settings file</source>
        <translation>Die Datei „%1“ ist zu groß für eine Einstellungsdatei</translation>
    </message>
    <message>
        <source>The settings file &quot;%1&quot; is not valid XML (line %2, column %3: %4)</source>
        <translation>Die Einstellungsdatei „%1“ ist kein gültiges XML (Zeile %2, Spalte %3: %4)</translation>
    </message>
    <message>
        <source>Cannot write the settings file &quot;%1&quot;: %2</source>
        <translation>Die Einstellungsdatei „%1“ kann nicht geschrieben werden: %2</translation>
    </message>
    <message>
        <source>The settings import &quot;%1&quot; holds no settings; the current settings are kept and the import was put aside as &quot;%2&quot;</source>
        <translation>Der Einstellungsimport „%1“ enthält keine Einstellungen; die aktuellen Einstellungen bleiben, und der Import wurde als „%2“ beiseitegelegt</translation>
    </message>
    <message>
        <source>The settings import &quot;%1&quot; holds no settings; the current settings are kept, and the import could not be put aside: %2</source>
        <translation>Der Einstellungsimport „%1“ enthält keine Einstellungen; die aktuellen Einstellungen bleiben, und der Import konnte nicht beiseitegelegt werden: %2</translation>
    </message>
    <message>
        <source>Cannot replace the settings file &quot;%1&quot; by the import: %2</source>
        <translation>Die Einstellungsdatei „%1“ kann nicht durch den Import ersetzt werden: %2</translation>
    </message>
    <message>
        <source>it is not a regular file</source>
        <translation>es ist keine reguläre Datei</translation>
    </message>
    <message>
        <source>The settings file &quot;%1&quot; is nested more than %2 levels deep; no settings file is</source>
        <translation>Die Einstellungsdatei „%1“ ist mehr als %2 Ebenen tief verschachtelt; das ist keine Einstellungsdatei</translation>
    </message>
    <message>
        <source>The settings file &quot;%1&quot; declares entities; no settings file does</source>
        <translation>Die Einstellungsdatei „%1“ deklariert Entitäten; das tut keine Einstellungsdatei</translation>
    </message>
</context>
<context>
    <name>SettingsTransferDialog</name>
    <message>
        <source>Take over settings</source>
        <translation>Einstellungen übernehmen</translation>
    </message>
    <message>
        <source>There are no settings for this version yet. You can take over the settings of an earlier version or of another workstation.</source>
        <translation>Für diese Version gibt es noch keine Einstellungen. Sie können die Einstellungen einer früheren Version oder eines anderen Arbeitsplatzes übernehmen.</translation>
    </message>
    <message>
        <source>Take over from an earlier version:</source>
        <translation>Von einer früheren Version übernehmen:</translation>
    </message>
    <message>
        <source>Version %1   (%2)</source>
        <translation>Version %1   (%2)</translation>
    </message>
    <message>
        <source>Take over from a file:</source>
        <translation>Aus einer Datei übernehmen:</translation>
    </message>
    <message>
        <source>Choose file ...</source>
        <translation>Datei auswählen ...</translation>
    </message>
    <message>
        <source>Start with default settings</source>
        <translation>Mit Standardeinstellungen starten</translation>
    </message>
    <message>
        <source>Also take over open files and window positions</source>
        <translation>Auch geöffnete Dateien und Fensterpositionen übernehmen</translation>
    </message>
    <message>
        <source>Also take over COM port and security code</source>
        <translation>Auch COM-Port und Sicherheitscode übernehmen</translation>
    </message>
    <message>
        <source>Import settings</source>
        <translation>Einstellungen importieren</translation>
    </message>
    <message>
        <source>OrvanIDE settings (*.xml *.ini);;All files (*.*)</source>
        <translation>OrvanIDE-Einstellungen (*.xml *.ini);;Alle Dateien (*.*)</translation>
    </message>
    <message>
        <source>The IDE starts with its default settings.</source>
        <translation>Die IDE startet mit ihren Standardeinstellungen.</translation>
    </message>
    <message>
        <source>Please choose a file.</source>
        <translation>Bitte wählen Sie eine Datei aus.</translation>
    </message>
    <message>
        <source>Please choose a version.</source>
        <translation>Bitte wählen Sie eine Version aus.</translation>
    </message>
    <message>
        <source>The file cannot be read.</source>
        <translation>Die Datei kann nicht gelesen werden.</translation>
    </message>
    <message>
        <source>This file does not contain any OrvanIDE settings.</source>
        <translation>Diese Datei enthält keine OrvanIDE-Einstellungen.</translation>
    </message>
    <message>
        <source>Settings of version %1</source>
        <translation>Einstellungen der Version %1</translation>
    </message>
    <message>
        <source>unknown</source>
        <translation>unbekannt</translation>
    </message>
    <message>
        <source>The file was written by a newer version, unknown entries are ignored.</source>
        <translation>Die Datei wurde von einer neueren Version geschrieben; unbekannte Einträge werden ignoriert.</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>Take over settings</source>
        <translation>Einstellungen übernehmen</translation>
    </message>
    <message>
        <source>&quot;%1&quot; does not contain any OrvanIDE settings.</source>
        <translation>„%1“ enthält keine OrvanIDE-Einstellungen.</translation>
    </message>
    <message>
        <source>The settings could not be written.</source>
        <translation>Die Einstellungen konnten nicht geschrieben werden.</translation>
    </message>
    <message>
        <source>The file to open.</source>
        <translation>Die zu öffnende Datei.</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
</context>
</TS>
