<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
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
</context>
</TS>
