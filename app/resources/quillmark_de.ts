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
    <message>
        <source>Black and White</source>
        <translation>Schwarzweiß</translation>
    </message>
    <message>
        <source>Line art</source>
        <translation>Strichzeichnung</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Anhalten</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Zurücksetzen</translation>
    </message>
    <message>
        <source>Cutoff:</source>
        <translation>Schwelle:</translation>
    </message>
    <message>
        <source>Auto</source>
        <translation>Automatisch</translation>
    </message>
    <message>
        <source>Keep transparency</source>
        <translation>Transparenz erhalten</translation>
    </message>
    <message>
        <source>Remove background</source>
        <translation>Hintergrund entfernen</translation>
    </message>
    <message>
        <source>Advanced</source>
        <translation>Erweitert</translation>
    </message>
    <message>
        <source>Speckle:</source>
        <translation>Flecken:</translation>
    </message>
    <message>
        <source>Corners:</source>
        <translation>Ecken:</translation>
    </message>
    <message>
        <source>Tolerance:</source>
        <translation>Toleranz:</translation>
    </message>
    <message>
        <source>Traces the pixels darker than the cutoff as one black layer</source>
        <translation>Zeichnet die Pixel, die dunkler als die Schwelle sind, als eine schwarze Ebene nach</translation>
    </message>
    <message>
        <source>Traces single strokes down the middle of the ink of the picture made black and white, each with its width</source>
        <translation>Zeichnet einzelne Striche durch die Mitte der Tinte des schwarzweiß gemachten Bildes nach, jeden mit seiner Breite</translation>
    </message>
    <message>
        <source>Black and white and line art: a pixel whose grey (0.299 R + 0.587 G + 0.114 B, over white) is below the cutoff is black (%1-%2)</source>
        <translation>Schwarzweiß und Strichzeichnung: Ein Pixel, dessen Grau (0,299 R + 0,587 G + 0,114 B, über Weiß) unter der Schwelle liegt, wird schwarz (%1-%2)</translation>
    </message>
    <message>
        <source>The cutoff chosen from the picture: Otsu's threshold of the grey levels (default on)</source>
        <translation>Die Schwelle aus dem Bild gewählt: Otsus Schwelle der Graustufen (standardmäßig an)</translation>
    </message>
    <message>
        <source>Edge: the picture is seen on white, so transparent pixels are not black. Color, black and white and line art: pixels with alpha below %1 belong to no layer and take no colour of the palette (default off)</source>
        <translation>Kanten: Das Bild wird auf Weiß gesehen, transparente Pixel sind also nicht schwarz. Farbe, Schwarzweiß und Strichzeichnung: Pixel mit einem Alpha unter %1 gehören zu keiner Ebene und belegen keine Farbe der Palette (standardmäßig aus)</translation>
    </message>
    <message>
        <source>Color: the bottom layer (the lightest, painted first) is not written (default off)</source>
        <translation>Farbe: Die unterste Ebene (die hellste, zuerst gemalt) wird nicht geschrieben (standardmäßig aus)</translation>
    </message>
    <message>
        <source>Shows or hides the speckle, corner, tolerance, precision and detail controls</source>
        <translation>Zeigt oder verbirgt die Regler für Flecken, Ecken, Toleranz, Genauigkeit und Detail</translation>
    </message>
    <message>
        <source>Drops outlines that enclose this many pixels or fewer (%1-%2, default %3)</source>
        <translation>Verwirft Umrisse, die so viele Pixel oder weniger einschließen (%1-%2, Standard %3)</translation>
    </message>
    <message>
        <source>Corner threshold: higher keeps fewer corners, 0 gives polygons (%1-%2, default %3)</source>
        <translation>Eckenschwelle: Höher behält weniger Ecken, 0 ergibt Polygone (%1-%2, Standard %3)</translation>
    </message>
    <message>
        <source>Curve tolerance in pixels: higher merges more curves, 0 none (%1-%2, default %3)</source>
        <translation>Kurventoleranz in Pixeln: Höher fasst mehr Kurven zusammen, 0 keine (%1-%2, Standard %3)</translation>
    </message>
    <message>
        <source>The size of the vector result</source>
        <translation>Die Größe des Vektorergebnisses</translation>
    </message>
    <message>
        <source>Nothing to trace with these settings.</source>
        <translation>Mit diesen Einstellungen gibt es nichts nachzuzeichnen.</translation>
    </message>
    <message>
        <source>Stopped.</source>
        <translation>Angehalten.</translation>
    </message>
    <message>
        <source>Reading the image...</source>
        <translation>Bild wird gelesen...</translation>
    </message>
    <message>
        <source>Exporting...</source>
        <translation>Exportieren...</translation>
    </message>
    <message>
        <source>Export completed.</source>
        <translation>Export abgeschlossen.</translation>
    </message>
    <message>
        <source>Stops the reading, the preview or the vectorization under way (Esc)</source>
        <translation>Hält das laufende Lesen, die Vorschau oder die Vektorisierung an (Esc)</translation>
    </message>
    <message>
        <source>Opens an image to vectorize; you can also drop one on the window</source>
        <translation>Öffnet ein Bild zum Vektorisieren; Sie können auch eines auf das Fenster ziehen</translation>
    </message>
    <message>
        <source>Saves the vector result as PDF, AI, SVG or DXF</source>
        <translation>Speichert das Vektorergebnis als PDF, AI, SVG oder DXF</translation>
    </message>
    <message>
        <source>Traces the edges of the picture as black shapes</source>
        <translation>Zeichnet die Kanten des Bildes als schwarze Formen nach</translation>
    </message>
    <message>
        <source>Reduces the picture to a few colours and traces one layer per colour</source>
        <translation>Reduziert das Bild auf wenige Farben und zeichnet eine Ebene je Farbe nach</translation>
    </message>
    <message>
        <source>Edge detection threshold (1-255): lower finds more and fainter edges</source>
        <translation>Schwelle der Kantenerkennung (1-255): Niedriger findet mehr und schwächere Kanten</translation>
    </message>
    <message>
        <source>Number of colours of the result (%1-%2)</source>
        <translation>Anzahl der Farben des Ergebnisses (%1-%2)</translation>
    </message>
    <message>
        <source>Smoothing before the colours are chosen (1-30): higher gives fewer small patches</source>
        <translation>Glättung, bevor die Farben gewählt werden (1-30): Höher ergibt weniger kleine Flecken</translation>
    </message>
    <message>
        <source>Turns the picture grey before the colours are chosen</source>
        <translation>Macht das Bild grau, bevor die Farben gewählt werden</translation>
    </message>
    <message>
        <source>Each colour layer also covers the darker colours, so that no gaps show between layers</source>
        <translation>Jede Farbebene deckt auch die dunkleren Farben ab, sodass keine Lücken zwischen den Ebenen sichtbar werden</translation>
    </message>
    <message>
        <source>Fits the whole picture into the window</source>
        <translation>Passt das ganze Bild in das Fenster ein</translation>
    </message>
    <message>
        <source>Returns the mode and every setting to its default</source>
        <translation>Setzt den Modus und jede Einstellung auf den Standard zurück</translation>
    </message>
    <message>
        <source>The imported image</source>
        <translation>Das importierte Bild</translation>
    </message>
    <message>
        <source>The picture that is vectorized</source>
        <translation>Das Bild, das vektorisiert wird</translation>
    </message>
    <message>
        <source>The vector result</source>
        <translation>Das Vektorergebnis</translation>
    </message>
    <message>
        <source>Turns photos, scans and logos into vector graphics: filled outlines of straight segments and curves, exported as PDF, AI, SVG or DXF.</source>
        <translation>Wandelt Fotos, Scans und Logos in Vektorgrafiken um: gefüllte Umrisse aus geraden Stücken und Kurven, exportiert als PDF, AI, SVG oder DXF.</translation>
    </message>
    <message>
        <source>Licence: proprietary. All rights reserved.</source>
        <translation>Lizenz: proprietär. Alle Rechte vorbehalten.</translation>
    </message>
    <message>
        <source>About Quillmark</source>
        <translation>Über Quillmark</translation>
    </message>
    <message>
        <source>An export is under way.</source>
        <translation>Ein Export läuft bereits.</translation>
    </message>
    <message>
        <source>Export again once it has been written.</source>
        <translation>Exportieren Sie erneut, sobald er geschrieben ist.</translation>
    </message>
    <message>
        <source>“%1” refers to other files, which were not read.</source>
        <translation>„%1“ verweist auf andere Dateien, die nicht gelesen wurden.</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Hilfe</translation>
    </message>
    <message>
        <source>%1 layer</source>
        <translation>%1 Ebene</translation>
    </message>
    <message>
        <source>%1 layers</source>
        <translation>%1 Ebenen</translation>
    </message>
    <message>
        <source>%1 outline</source>
        <translation>%1 Umriss</translation>
    </message>
    <message>
        <source>%1 outlines</source>
        <translation>%1 Umrisse</translation>
    </message>
    <message>
        <source>%1 segment</source>
        <translation>%1 Segment</translation>
    </message>
    <message>
        <source>%1 segments</source>
        <translation>%1 Segmente</translation>
    </message>
    <message>
        <source>%1 stroke</source>
        <translation>%1 Strich</translation>
    </message>
    <message>
        <source>%1 strokes</source>
        <translation>%1 Striche</translation>
    </message>
    <message>
        <source>Precision:</source>
        <translation>Genauigkeit:</translation>
    </message>
    <message>
        <source>Detail:</source>
        <translation>Detail:</translation>
    </message>
    <message>
        <source>Digits after the decimal point of every coordinate written: from 1 on thin lines keep their width and shapes their place, and the files grow a little (%1-%2, default %3)</source>
        <translation>Nachkommastellen jeder geschriebenen Koordinate: Ab 1 behalten dünne Linien ihre Breite und Formen ihren Platz, und die Dateien werden etwas größer (%1-%2, Standard %3)</translation>
    </message>
    <message>
        <source>Every mode but line art: traces the picture enlarged this many times, so that edges fall where its anti-aliasing puts them; time and memory grow with the square of the detail (%1-%2, default %3). Above 1 it brings precision %4 when that is 0</source>
        <translation>Jeder Modus außer Strichzeichnung: Zeichnet das so oft vergrößerte Bild nach, damit Kanten dort liegen, wo seine Kantenglättung sie hinlegt; Zeit und Speicher wachsen mit dem Quadrat des Details (%1-%2, Standard %3). Über 1 bringt es Genauigkeit %4 mit, wenn diese 0 ist</translation>
    </message>
    <message>
        <source>Larger enlargements would pass the size limit of an image</source>
        <translation>Größere Vergrößerungen würden die Größengrenze eines Bildes überschreiten</translation>
    </message>
    <message>
        <source>This image is too large for detail %1: it is traced at detail %2, the largest that fits.</source>
        <translation>Dieses Bild ist zu groß für Detail %1: Es wird mit Detail %2 nachgezeichnet, dem größten, das passt.</translation>
    </message>
    <message>
        <source>Pixel art</source>
        <translation>Pixelgrafik</translation>
    </message>
    <message>
        <source>Pixel art: each colour its own layer, outlined along the pixel edges, without smoothing or curves; transparency is always kept</source>
        <translation>Pixelgrafik: jede Farbe eine eigene Ebene, entlang der Pixelkanten umrissen, ohne Glättung und Kurven; die Transparenz bleibt immer erhalten</translation>
    </message>
    <message>
        <source>Preset:</source>
        <translation>Voreinstellung:</translation>
    </message>
    <message>
        <source>Sets every control for a kind of picture; a control changed afterwards shows the preset as modified</source>
        <translation>Stellt alle Regler für eine Art von Bild ein; ein danach geänderter Regler zeigt die Voreinstellung als geändert</translation>
    </message>
    <message>
        <source>Defaults</source>
        <translation>Standard</translation>
    </message>
    <message>
        <source>Logo</source>
        <translation>Logo</translation>
    </message>
    <message>
        <source>Clip art</source>
        <translation>Clipart</translation>
    </message>
    <message>
        <source>Photo</source>
        <translation>Foto</translation>
    </message>
    <message>
        <source>Sketch</source>
        <translation>Skizze</translation>
    </message>
    <message>
        <source>the values at start-up: edge mode</source>
        <translation>die Werte beim Start: Kantenmodus</translation>
    </message>
    <message>
        <source>flat colours: the regions' own, with clean edges</source>
        <translation>flächige Farben: die der Flächen, mit sauberen Rändern</translation>
    </message>
    <message>
        <source>flat colour art, as logo</source>
        <translation>flächige Farbgrafik, wie Logo</translation>
    </message>
    <message>
        <source>16 colours of the photograph, small specks dropped</source>
        <translation>16 Farben des Fotos, kleine Flecken verworfen</translation>
    </message>
    <message>
        <source>black and white, in detail for thin lines and text</source>
        <translation>Schwarzweiß, im Detail für dünne Linien und Text</translation>
    </message>
    <message>
        <source>centerline strokes, for plotters and engravers</source>
        <translation>Mittellinien-Striche, für Plotter und Gravierer</translation>
    </message>
    <message>
        <source>pixel art: up to 256 colours along the pixel edges</source>
        <translation>Pixelgrafik: bis zu 256 Farben entlang der Pixelkanten</translation>
    </message>
    <message>
        <source>%1 (modified)</source>
        <translation>%1 (geändert)</translation>
    </message>
    <message>
        <source>Palette:</source>
        <translation>Palette:</translation>
    </message>
    <message>
        <source>Where the colours come from: the smoothed picture's, the regions' own without the blends along their edges, or the fixed colours</source>
        <translation>Woher die Farben kommen: aus dem geglätteten Bild, die der Flächen ohne die Übergänge an ihren Rändern, oder die festen Farben</translation>
    </message>
    <message>
        <source>Smoothed picture</source>
        <translation>Geglättetes Bild</translation>
    </message>
    <message>
        <source>Clean</source>
        <translation>Sauber</translation>
    </message>
    <message>
        <source>Fixed</source>
        <translation>Fest</translation>
    </message>
    <message>
        <source>The colours of the smoothed picture, blends included (default)</source>
        <translation>Die Farben des geglätteten Bildes, Übergänge eingeschlossen (Standard)</translation>
    </message>
    <message>
        <source>The colours of the regions, not of the blends along their edges: a one-colour logo stays one fill</source>
        <translation>Die Farben der Flächen, nicht der Übergänge an ihren Rändern: ein einfarbiges Logo bleibt eine Füllung</translation>
    </message>
    <message>
        <source>Exactly the fixed colours: each pixel takes the nearest of them</source>
        <translation>Genau die festen Farben: jedes Pixel erhält die nächste von ihnen</translation>
    </message>
    <message>
        <source>Layers:</source>
        <translation>Ebenen:</translation>
    </message>
    <message>
        <source>The layers of the result, each with its share of the picture</source>
        <translation>Die Ebenen des Ergebnisses, jede mit ihrem Anteil am Bild</translation>
    </message>
    <message>
        <source>Use these colours</source>
        <translation>Diese Farben verwenden</translation>
    </message>
    <message>
        <source>Makes the colours of the layers shown a fixed palette and chooses it, so that other settings keep these colours</source>
        <translation>Macht die Farben der gezeigten Ebenen zu einer festen Palette und wählt sie, damit andere Einstellungen diese Farben behalten</translation>
    </message>
    <message>
        <source>Scrolls through the layers</source>
        <translation>Blättert durch die Ebenen</translation>
    </message>
    <message>
        <source>%1, %2 of the picture: click to leave this layer out of the Result view and the exports</source>
        <translation>%1, %2 des Bildes: Klicken lässt diese Ebene aus der Ergebnisansicht und den Exporten weg</translation>
    </message>
    <message>
        <source>%1, %2 of the picture, left out: click to show this layer again</source>
        <translation>%1, %2 des Bildes, weggelassen: Klicken zeigt diese Ebene wieder</translation>
    </message>
    <message>
        <source>&lt; 0.1 %</source>
        <translation>&lt; 0,1 %</translation>
    </message>
    <message>
        <source>%1 %</source>
        <translation>%1 %</translation>
    </message>
    <message>
        <source>Open Recent</source>
        <translation>Zuletzt geöffnet</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Bearbeiten</translation>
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
        <source>Clear</source>
        <translation>Liste leeren</translation>
    </message>
    <message>
        <source>“%1” no longer exists.</source>
        <translation>„%1“ gibt es nicht mehr.</translation>
    </message>
    <message>
        <source>it has been moved or deleted, and leaves the recent files.</source>
        <translation>die Datei wurde verschoben oder gelöscht und verschwindet aus der Liste der zuletzt geöffneten Dateien.</translation>
    </message>
    <message>
        <source>The pasted picture could not be imported.</source>
        <translation>Das eingefügte Bild konnte nicht importiert werden.</translation>
    </message>
    <message>
        <source>The result could not be copied.</source>
        <translation>Das Ergebnis konnte nicht kopiert werden.</translation>
    </message>
    <message>
        <source>there is not enough memory for a result of this size</source>
        <translation>für ein Ergebnis dieser Größe reicht der Speicher nicht</translation>
    </message>
    <message>
        <source>Real size</source>
        <translation>Echte Größe</translation>
    </message>
    <message>
        <source>Gives the drawing a size on paper; without it a pixel is a point</source>
        <translation>Gibt der Zeichnung eine Größe auf Papier; ohne sie ist ein Pixel ein Punkt</translation>
    </message>
    <message>
        <source>The size the picture&apos;s file declares with its resolution</source>
        <translation>Die Größe, die die Bilddatei mit ihrer Auflösung angibt</translation>
    </message>
    <message>
        <source>Width</source>
        <translation>Breite</translation>
    </message>
    <message>
        <source>The drawing&apos;s width; its height follows in proportion</source>
        <translation>Die Breite der Zeichnung; die Höhe folgt im Verhältnis</translation>
    </message>
    <message>
        <source>Cut lines</source>
        <translation>Schnittlinien</translation>
    </message>
    <message>
        <source>Writes every outline as a hairline without fill, for cutting software</source>
        <translation>Schreibt jeden Umriss als Haarlinie ohne Füllung, für Schneidesoftware</translation>
    </message>
    <message>
        <source>Machine:</source>
        <translation>Maschine:</translation>
    </message>
    <message>
        <source>The G-code commands that lift and lower a pen, or switch a laser</source>
        <translation>Die G-Code-Befehle, die einen Stift heben und senken oder einen Laser schalten</translation>
    </message>
    <message>
        <source>The file&apos;s size (it declares none)</source>
        <translation>Größe der Datei (sie gibt keine an)</translation>
    </message>
    <message>
        <source>The file&apos;s size (%1 dpi, %2 mm wide)</source>
        <translation>Größe der Datei (%1 dpi, %2 mm breit)</translation>
    </message>
    <message>
        <source>%1 × %2 mm</source>
        <translation>%1 × %2 mm</translation>
    </message>
    <message>
        <source>Out of date</source>
        <translation>Veraltet</translation>
    </message>
    <message>
        <source>The G-code commands that lift and lower a pen, or switch a laser; a profile file gives any machine's start, end, tool-on and tool-off lines and its feed, as --gcode FILE does</source>
        <translation>Die G-Code-Befehle, die einen Stift heben und senken oder einen Laser schalten; eine Profildatei gibt die Start-, End-, Werkzeug-an- und Werkzeug-aus-Zeilen und den Vorschub jeder Maschine an, wie --gcode FILE</translation>
    </message>
    <message>
        <source>Profile file…</source>
        <translation>Profildatei…</translation>
    </message>
    <message>
        <source>This file is not a G-code profile.</source>
        <translation>Diese Datei ist kein G-Code-Profil.</translation>
    </message>
    <message>
        <source>Choose a G-code profile</source>
        <translation>G-Code-Profil wählen</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Rückgängig</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>Wiederholen</translation>
    </message>
    <message>
        <source>View</source>
        <translation>Ansicht</translation>
    </message>
    <message>
        <source>Follow the work</source>
        <translation>Der Arbeit folgen</translation>
    </message>
    <message>
        <source>Shows the Preview while a setting changes and the Result once it is drawn; off, the tab chosen stays and shows its newest picture</source>
        <translation>Zeigt die Vorschau, während sich eine Einstellung ändert, und das Ergebnis, sobald es gezeichnet ist; aus: der gewählte Reiter bleibt und zeigt sein neuestes Bild</translation>
    </message>
    <message>
        <source>How to Use</source>
        <translation>Bedienung</translation>
    </message>
    <message>
        <source>Manual</source>
        <translation>Handbuch</translation>
    </message>
    <message>
        <source>Saves the vector result as %1</source>
        <translation>Speichert das Vektorergebnis als %1</translation>
    </message>
    <message>
        <source>Resume</source>
        <translation>Fortsetzen</translation>
    </message>
    <message>
        <source>Runs again what Stop stopped</source>
        <translation>Führt erneut aus, was Anhalten angehalten hat</translation>
    </message>
    <message>
        <source>Split</source>
        <translation>Geteilt</translation>
    </message>
    <message>
        <source>Outlines</source>
        <translation>Umrisse</translation>
    </message>
    <message>
        <source>Outlines over picture</source>
        <translation>Umrisse über dem Bild</translation>
    </message>
    <message>
        <source>What the Result tab shows: the result, the picture and the result split by a divider, or the outlines with their nodes</source>
        <translation>Was der Reiter Ergebnis zeigt: das Ergebnis, Bild und Ergebnis durch einen Teiler getrennt, oder die Umrisse mit ihren Knoten</translation>
    </message>
    <message>
        <source>Quillmark Manual</source>
        <translation>Quillmark-Handbuch</translation>
    </message>
    <message>
        <source>Drawing the result...</source>
        <translation>Ergebnis wird gezeichnet...</translation>
    </message>
    <message>
        <source>Change the settings until the Result tab shows outlines.</source>
        <translation>Ändern Sie die Einstellungen, bis der Reiter Ergebnis Umrisse zeigt.</translation>
    </message>
    <message>
        <source>How to use Quillmark</source>
        <translation>So benutzen Sie Quillmark</translation>
    </message>
    <message>
        <source>Drop an image on the window or import one, choose a mode and move the sliders; the vector result appears in the Result tab. Scroll to zoom, drag to move the picture. Help ▸ How to Use shows this again.</source>
        <translation>Legen Sie ein Bild auf dem Fenster ab oder importieren Sie eines, wählen Sie einen Modus und bewegen Sie die Regler; das Vektorergebnis erscheint im Reiter Ergebnis. Scrollen zoomt, Ziehen verschiebt das Bild. Hilfe ▸ Bedienung zeigt dies erneut.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
</TS>
