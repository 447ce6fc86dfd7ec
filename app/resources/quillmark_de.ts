<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>InfoPlist</name>
    <message>
        <source>Quillmark</source>
        <translation>Quillmark</translation>
    </message>
    <message>
        <source>File:</source>
        <translation>Datei:</translation>
    </message>
    <message>
        <source>Import an Image</source>
        <translation>Bild importieren</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>Exportieren</translation>
    </message>
    <message>
        <source>Mode:</source>
        <translation>Modus:</translation>
    </message>
    <message>
        <source>Edge</source>
        <translation>Kanten</translation>
    </message>
    <message>
        <source>Color</source>
        <translation>Farbe</translation>
    </message>
    <message>
        <source>Original</source>
        <translation>Original</translation>
    </message>
    <message>
        <source>Preview</source>
        <translation>Vorschau</translation>
    </message>
    <message>
        <source>Result</source>
        <translation>Ergebnis</translation>
    </message>
    <message>
        <source>Threshold:</source>
        <translation>Schwelle:</translation>
    </message>
    <message>
        <source>Gray</source>
        <translation>Grau</translation>
    </message>
    <message>
        <source>Stack Scan</source>
        <translation>Stapeln</translation>
    </message>
    <message>
        <source>Color Number:</source>
        <translation>Farbanzahl:</translation>
    </message>
    <message>
        <source>Smooth Radius:</source>
        <translation>Glättungsradius:</translation>
    </message>
    <message>
        <source>Format:</source>
        <translation>Format:</translation>
    </message>
    <message>
        <source>About</source>
        <translation>Über Quillmark</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Datei</translation>
    </message>
    <message>
        <source>Import</source>
        <translation>Importieren</translation>
    </message>
    <message>
        <source>Fit</source>
        <translation>Einpassen</translation>
    </message>
    <message>
        <source>Rate the app</source>
        <translation>App bewerten</translation>
    </message>
    <message>
        <source>Width:</source>
        <translation>Breite:</translation>
    </message>
    <message>
        <source>Height:</source>
        <translation>Höhe:</translation>
    </message>
    <message>
        <source>Preprocessing...</source>
        <translation>Vorverarbeitung...</translation>
    </message>
    <message>
        <source>Preprocess completed.</source>
        <translation>Vorverarbeitung abgeschlossen.</translation>
    </message>
    <message>
        <source>Vectorizing...</source>
        <translation>Vektorisierung...</translation>
    </message>
    <message>
        <source>Image vectorization completed.</source>
        <translation>Vektorisierung des Bildes abgeschlossen.</translation>
    </message>
    <message>
        <source>“%1” could not be imported.</source>
        <translation>„%1“ konnte nicht importiert werden.</translation>
    </message>
    <message>
        <source>the image is larger than 536,870,911 pixels</source>
        <translation>das Bild ist größer als 536.870.911 Pixel</translation>
    </message>
    <message>
        <source>there is not enough memory for an image of this size</source>
        <translation>für ein Bild dieser Größe reicht der Speicher nicht</translation>
    </message>
    <message>
        <source>There is nothing to export yet.</source>
        <translation>Es gibt noch nichts zu exportieren.</translation>
    </message>
    <message>
        <source>The vector result appears in the Result tab once the image has been vectorized.</source>
        <translation>Das Vektorergebnis erscheint im Reiter „Ergebnis“, sobald das Bild vektorisiert ist.</translation>
    </message>
    <message>
        <source>“%1” could not be exported.</source>
        <translation>„%1“ konnte nicht exportiert werden.</translation>
    </message>
    <message>
        <source>Rate the app please</source>
        <translation>Bitte bewerten Sie die App</translation>
    </message>
    <message>
        <source>If you enjoy using this app, would you mind taking a moment to rate it? Thanks for your support!</source>
        <translation>Wenn Ihnen die App gefällt, nehmen Sie sich doch einen Moment Zeit, sie zu bewerten. Danke für Ihre Unterstützung!</translation>
    </message>
    <message>
        <source>Rate it now</source>
        <translation>Jetzt bewerten</translation>
    </message>
    <message>
        <source>No, thanks</source>
        <translation>Nein, danke</translation>
    </message>
    <message>
        <source>Remind me later</source>
        <translation>Später erinnern</translation>
    </message>
    <message>
        <source>Alert</source>
        <translation>Hinweis</translation>
    </message>
    <message>
        <source>Welcome to use our app. You can drag and drop an image here, and use mouse to zoom in and out.</source>
        <translation>Willkommen! Ziehen Sie ein Bild hierher und zoomen Sie mit dem Mausrad hinein und heraus.</translation>
    </message>
    <message>
        <source>Ok, I know.</source>
        <translation>Ok, verstanden.</translation>
    </message>
    <message>
        <source>Don't show again.</source>
        <translation>Nicht mehr anzeigen.</translation>
    </message>
</context>
</TS>
