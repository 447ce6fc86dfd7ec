// The layers of the result in the window: each layer's share of the picture, the strip of swatches,
// hiding a layer in the Result view, the exports and the counts, "Use these colours", and a strip
// that never widens the window.
#include "AppTestSupport.h"
#include "CIPDFView.h"
#include "EngineCallbacks.h"
#include "LayerShares.h"
#include "LayerStrip.h"
#include "RootViewController.h"
#include "TraceParameters.h"
#include "engine/EngineState.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMainWindow>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <numeric>
#include <thread>

namespace {
// Two opposite corners in picture pixels, (x0, y0) the smaller and (x1, y1) the larger; swapped
// corners would turn the direction in which rectangle() runs round the outline.
struct Box {
    float x0, y0, x1, y1;
};

// A rectangle as an outline; a hole runs the other way round.
TracePath rectangle(const Box& b, bool hole = false)
{
    // A curve of type 1 holds the start point. Each curve of type 2 holds two points, so two of
    // them go round the four sides, and the last point is the start again, which closes the
    // outline. The tests' segment counts rest on this: two for a rectangle, the start not counted.
    TracePath path;
    TraceCurve start;
    start.nType = 1;
    start.pt1 = {b.x0, b.y0};
    path.curves.push_back(start);
    const TracePoint corners[4] = {{b.x1, b.y0}, {b.x1, b.y1}, {b.x0, b.y1}, {b.x0, b.y0}};
    const TracePoint reversed[4] = {{b.x0, b.y1}, {b.x1, b.y1}, {b.x1, b.y0}, {b.x0, b.y0}};
    const TracePoint* p = hole ? reversed : corners;
    // Takes the points in pairs: i = 0 gives the first two corners, i = 2 the third and the return
    // to the start.
    for (int i = 0; i < 4; i += 2) {
        TraceCurve corner;
        corner.nType = 2;
        corner.pt1 = p[i];
        corner.pt2 = p[i + 1];
        path.curves.push_back(corner);
    }
    return path;
}

TraceResult layer(int red, int green, int blue, std::vector<TracePath> paths)
{
    TraceResult result;
    result.nRed = red;
    result.nGreen = green;
    result.nBlue = blue;
    result.paths = std::move(paths);
    return result;
}

// Three stacked layers of the 64 × 48 shapes picture, darkest first: a black square of 16 × 16, a
// red band of 32 × 48 lying under it, and a white layer over the whole picture.
std::vector<TraceResult> threeLayers()
{
    // Shares of the 3072 pixels: black shows 16 × 16 = 256, red 32 × 48 = 1536 less the 256 under
    // black = 1280, and white the 1536 that are left. Tests address the layers by index: 0 black,
    // 1 red, 2 white.
    return {layer(0, 0, 0, {rectangle({0, 0, 16, 16})}), layer(200, 0, 0, {rectangle({0, 0, 32, 48})}),
            layer(255, 255, 255, {rectangle({0, 0, 64, 48})})};
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    // A file that can't be opened reads as empty, so svgFills() finds no fills and the comparison
    // in the test fails.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The fill colours of an SVG document's paths, in their order.
QStringList svgFills(const QString& svg)
{
    // Matches only paths whose first attribute is a fill of six lower-case hex digits; a change in
    // how the exporter writes its paths has to be followed here.
    static const QRegularExpression fill(QStringLiteral("<path fill=\"(#[0-9a-f]{6})\""));
    QStringList fills;
    for (const QRegularExpressionMatch& match : fill.globalMatch(QString::fromUtf8(readAll(svg))))
        fills << match.captured(1);
    return fills;
}
} // namespace

// QTest::addColumn and QFETCH keep their values in QVariants, so these column types must be known
// to the meta-type system before the test class uses them.
Q_DECLARE_METATYPE(std::vector<TraceResult>)
Q_DECLARE_METATYPE(std::vector<double>)

class LayersTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QTranslator m_translator;
    // Path of the 64 × 48 picture, written once in initTestCase() and imported by the tests.
    QString m_shapes;

    // A window whose Result tab shows results, posted as the engine posts them, over the shapes.
    TestWindow windowShowing(const std::vector<TraceResult>& results)
    {
        // If the import fails the window comes back without results, and the caller's first check
        // on the layers fails.
        TestWindow w = makeTestWindow();
        if (!importAndWaitForPreview(w.controller, m_shapes))
            return w;
        // The import leaves a trace pending; if it ran, its result would replace the posted
        // layers.
        startVectorTimer(w.controller).stop();
        post(w.controller, results);
        return w;
    }

    // Posts from another thread and joins it, then runs the event loop until as many layers have
    // arrived and the Result tab is in front. With an equal number already shown there, the wait
    // ends at once, so a caller replacing one result by another of the same size must wait for
    // something that differs. A timeout isn't reported; the caller's checks reveal it.
    static void post(RootViewController* c, const std::vector<TraceResult>& results)
    {
        std::thread([results] { PostVectorizationNotification(results); }).join();
        (void)QTest::qWaitFor(
            [&] {
                return c->deliveredResults().size() == results.size() && c->widgets().m_tabView->currentIndex() == 2;
            },
            10000);
    }

    static bool exportSvg(RootViewController* c, const QString& path)
    {
        // A file left by an earlier export to the same path would otherwise pass for the new one.
        QFile::remove(path);
        c->exportVector();
        c->exportPanel()->encodingPopUp()->setCurrentText(QStringLiteral("svg"));
        c->pressPopUpButton();
        c->exportPanel()->savePanel()->selectFile(path);
        // QFileDialog makes accept() protected while QDialog has it public, hence the cast; the
        // call is virtual and still runs the file dialog's own version.
        static_cast<QDialog*>(c->exportPanel()->savePanel())->accept();
        // True means only that the exporter has finished within 20 seconds; what it wrote is for
        // the caller to check.
        return QTest::qWaitFor([c] { return !resultExporter(c)->isBusy(); }, 20000);
    }

    // Looks the button up afresh on each call, so no test holds on to one while another result
    // arrives. The index is the layer's place in the delivered results, hidden layers included.
    static QToolButton* swatch(RootViewController* c, int index)
    {
        return c->widgets().m_layerStrip->swatches().at(static_cast<size_t>(index));
    }

private slots:
    void initTestCase()
    {
        setUpDesktopTest(*qApp, m_translator, m_dir);
        m_shapes = writeFixture(m_dir, QStringLiteral("shapes.png"), shapesImage());
    }
    // Runs before each test function and each data row, so a palette or mode chosen in one doesn't
    // reach the next.
    void init() { resetSettings(); }

    // Each share is what the layer shows with the layers painted last to first.
    void sharesAreWhatEachLayerShows_data()
    {
        QTest::addColumn<std::vector<TraceResult>>("results");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<std::vector<double>>("expected");
        QTest::newRow("stacked: a layer less the darker ones over it")
            << threeLayers() << 64 << 48 << std::vector<double>{256.0 / 3072, 1280.0 / 3072, 0.5};
        // The column from x = 10 to 11 is covered by neither layer: 200 / 400 and 180 / 400 add up
        // to 0.95, so the shares are of the whole picture and not of the covered part.
        QTest::newRow("side by side with a gap")
            << std::vector<TraceResult>{layer(0, 0, 0, {rectangle({0, 0, 10, 20})}),
                                        layer(90, 90, 90, {rectangle({11, 0, 20, 20})})}
            << 20 << 20 << std::vector<double>{0.5, 0.45};
        // 400 pixels less the 100 of the hole give 300 / 400 = 0.75.
        QTest::newRow("an outline with a hole")
            << std::vector<TraceResult>{layer(0, 0, 0, {rectangle({0, 0, 20, 20}), rectangle({5, 5, 15, 15}, true)})}
            << 20 << 20 << std::vector<double>{0.75};
        // 6 × 6 = 36 of 100 pixels are covered; the other 64 are credited to nobody.
        QTest::newRow("transparent corners belong to no layer")
            << std::vector<TraceResult>{layer(0, 0, 0, {rectangle({2, 2, 8, 8})})} << 10 << 10
            << std::vector<double>{0.36};
        QTest::newRow("a large picture on a coarser grid")
            << std::vector<TraceResult>{layer(0, 0, 0, {rectangle({0, 0, 1000, 3000})}),
                                        layer(255, 255, 255, {rectangle({0, 0, 4000, 3000})})}
            << 4000 << 3000 << std::vector<double>{0.25, 0.75};
    }
    void sharesAreWhatEachLayerShows()
    {
        QFETCH(std::vector<TraceResult>, results);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(std::vector<double>, expected);
        const std::vector<double> shares = layerShares(results, width, height);
        QCOMPARE(shares.size(), expected.size());
        for (size_t i = 0; i < shares.size(); ++i)
            QVERIFY2(std::abs(shares[i] - expected[i]) < 1e-3,
                     qPrintable(QStringLiteral("layer %1: %2").arg(i).arg(shares[i])));
        // No layers, or a picture without width, give an empty list rather than zeros.
        QVERIFY(layerShares({}, width, height).empty());
        QVERIFY(layerShares(results, 0, height).empty());
    }

    void stripShowsOneSwatchPerLayerWithItsShare()
    {
        TestWindow w = windowShowing(threeLayers());
        RootViewController* c = w.controller;
        LayerStrip* strip = c->widgets().m_layerStrip;
        QCOMPARE(strip->swatches().size(), size_t(3));
        QCOMPARE(swatch(c, 0)->text(), QStringLiteral("8.3 %"));
        QCOMPARE(swatch(c, 1)->text(), QStringLiteral("41.7 %"));
        QCOMPARE(swatch(c, 2)->text(), QStringLiteral("50.0 %"));
        // 200 is c8 in hex. Only the start of the tip is compared, since more text may follow.
        QVERIFY(swatch(c, 1)->toolTip().startsWith(QStringLiteral("#c80000, 41.7 % of the picture")));
        for (QToolButton* button : strip->swatches())
            QVERIFY(button->isChecked());
        // The Edge mode's palette is no palette to keep.
        QVERIFY(!strip->useColoursButton()->isEnabled());
        // A new image forgets the result and its strip.
        QVERIFY(importAndWait(c, m_shapes));
        QVERIFY(strip->swatches().empty());
    }

    // A real Colour trace: one swatch per layer, the shares of the opaque picture add up to 100 %.
    void sharesOfATracedPictureAddUpToTheWhole()
    {
        QImage picture(80, 60, QImage::Format_RGB32);
        picture.fill(QColor(250, 250, 240));
        QPainter painter(&picture);
        painter.fillRect(10, 10, 30, 20, QColor(20, 40, 160));
        painter.fillRect(45, 30, 25, 25, QColor(200, 30, 30));
        // The painter must let go of the picture before it is written to a file.
        painter.end();
        const QString path = writeFixture(m_dir, QStringLiteral("three.png"), picture);
        TestWindow w = makeTestWindow();
        RootViewController* c = w.controller;
        modeButton(c, kRowColor)->click();
        // Mode and number are set before the import, so the trace that follows it already uses
        // them.
        c->widgets().m_spinColorModeColorNumber->setValue(3);
        QVERIFY(importAndWaitForPreview(c, path));
        QVERIFY(traceAndWaitForResult(c));
        const size_t layers = c->deliveredResults().size();
        // Three colours are asked for, but the test demands only two or more layers and then holds
        // the strip to the number really delivered.
        QVERIFY(layers >= 2);
        QCOMPARE(c->widgets().m_layerStrip->swatches().size(), layers);
        const std::vector<double>& shares = c->layerShares();
        const double whole = std::accumulate(shares.begin(), shares.end(), 0.0);
        // The tolerance is ten times that for the hand-made rectangles, as these outlines come
        // from a real trace.
        QVERIFY2(std::abs(whole - 1.0) < 0.01, qPrintable(QString::number(whole)));
        QVERIFY(c->widgets().m_layerStrip->useColoursButton()->isEnabled());
    }

    // A hidden layer leaves the Result view, the counts and the export; shown again it comes back.
    void hiddenLayerIsLeftOutOfTheExport()
    {
        TestWindow w = windowShowing(threeLayers());
        RootViewController* c = w.controller;
        QCOMPARE(c->widgets().m_resultCountsLabel->text(), QStringLiteral("3 layers, 3 outlines, 6 segments"));
        // Taken before the click, so that a higher number afterwards shows that the view was given
        // a new document.
        const quint64 before = c->widgets().m_resultPDFView->documentGeneration();
        swatch(c, 1)->click();
        QVERIFY(!swatch(c, 1)->isChecked());
        // One flag for each delivered layer, true meaning hidden. traceResults() holds just the
        // shown layers, while deliveredResults() keeps them all.
        QCOMPARE(c->hiddenLayers(), (std::vector<bool>{false, true, false}));
        QCOMPARE(c->traceResults().size(), size_t(2));
        QCOMPARE(c->widgets().m_resultCountsLabel->text(), QStringLiteral("2 layers, 2 outlines, 4 segments"));
        QVERIFY(c->widgets().m_resultPDFView->documentGeneration() > before);
        QVERIFY(swatch(c, 1)->toolTip().contains(QStringLiteral("left out")));

        const QString svg = m_dir.filePath(QStringLiteral("hidden.svg"));
        QVERIFY(exportSvg(c, svg));
        // The export writes the last layer first, so that darker layers are painted over lighter
        // ones: white comes before black, and the red #c80000 is missing.
        QCOMPARE(svgFills(svg), (QStringList{QStringLiteral("#ffffff"), QStringLiteral("#000000")}));
        // Needs rsvg-convert on the path; QProcess::execute gives a negative number if it can't be
        // started or crashes, so 0 also proves that another program can read the file.
        QCOMPARE(QProcess::execute(QStringLiteral("rsvg-convert"),
                                   {QStringLiteral("-o"), m_dir.filePath(QStringLiteral("hidden.png")), svg}),
                 0);

        swatch(c, 1)->click();
        QVERIFY(swatch(c, 1)->isChecked());
        QVERIFY(exportSvg(c, svg));
        QCOMPARE(svgFills(svg).size(), 3);
    }

    void lastShownLayerStaysShown()
    {
        TestWindow w = windowShowing(threeLayers());
        RootViewController* c = w.controller;
        swatch(c, 0)->click();
        swatch(c, 2)->click();
        // With black and white hidden, red is the last one shown: this click is refused and its
        // button stays checked, so at least one layer is left to show and export.
        swatch(c, 1)->click();
        QCOMPARE(c->hiddenLayers(), (std::vector<bool>{true, false, true}));
        QVERIFY(swatch(c, 1)->isChecked());
        QCOMPARE(c->traceResults().size(), size_t(1));
    }

    void hiddenLayersAreForgottenWithOtherColours()
    {
        TestWindow w = windowShowing(threeLayers());
        RootViewController* c = w.controller;
        swatch(c, 0)->click();
        // The same colours again (another speckle limit, say): the layer stays out.
        std::vector<TraceResult> again = threeLayers();
        // The second outline changes the red layer without changing a colour, and tells the new
        // result from the old.
        again[1].paths.push_back(rectangle({40, 40, 44, 44}));
        std::thread([again] { PostVectorizationNotification(again); }).join();
        // Waits on the outline count because the number of layers is three before and after. Index
        // 1 is still red although layer 0 is hidden, since the delivered results aren't filtered.
        QVERIFY(QTest::qWaitFor([&] { return c->deliveredResults().at(1).paths.size() == 2; }, 10000));
        QCOMPARE(c->hiddenLayers(), (std::vector<bool>{true, false, false}));
        QCOMPARE(c->traceResults().size(), size_t(2));
        // Other colours are other layers.
        std::vector<TraceResult> other = threeLayers();
        other[0].nBlue = 90;
        post(c, other);
        // Three layers were already on the Result tab, so the wait in post() may end before the
        // new ones arrive; the changed blue marks their arrival.
        QVERIFY(QTest::qWaitFor([&] { return c->deliveredResults().at(0).nBlue == 90; }, 10000));
        QCOMPARE(c->hiddenLayers(), (std::vector<bool>{false, false, false}));
        QCOMPARE(c->traceResults().size(), size_t(3));
    }

    // "Use these colours" makes exactly the shown layers' colours the fixed palette and chooses it.
    void useTheseColoursGivesAFixedPaletteOfThem()
    {
        // Builds the window by hand instead of with windowShowing(), because the Color mode has to
        // be chosen before the import; in the Edge mode the button stays disabled.
        TestWindow w = makeTestWindow();
        RootViewController* c = w.controller;
        modeButton(c, kRowColor)->click();
        QVERIFY(importAndWaitForPreview(c, m_shapes));
        startVectorTimer(c).stop();
        post(c, threeLayers());
        // Hides red, so the palette must hold black and white alone.
        swatch(c, 1)->click();
        QPushButton* use = c->widgets().m_layerStrip->useColoursButton();
        QVERIFY(use->isEnabled());
        use->click();
        const std::vector<PaletteColour> expected{{0, 0, 0}, {255, 255, 255}};
        QVERIFY(c->fixedColours() == expected);
        QCOMPARE(c->settings().palette.kind, PaletteKind::Fixed);
        QVERIFY(c->settings().palette.colours == expected);
        QVERIFY(c->engine()->m_palette == c->settings().palette);
        QCOMPARE(c->widgets().paletteChoice(), PaletteKind::Fixed);
        QCOMPARE(c->widgets().m_comboPalette->currentText(), QStringLiteral("Fixed"));
        // Another setting keeps the colours: the trace that follows has exactly those.
        c->widgets().m_spinColorModeColorNumber->setValue(12);
        // Changing the number makes a trace pending; the test waits for it so that the next result
        // is a real one and not the posted layers.
        QVERIFY(QTest::qWaitFor([&] { return startVectorTimer(c).isActive(); }, 20000));
        QVERIFY(traceAndWaitForResult(c));
        QVERIFY(c->engine()->m_palette == c->settings().palette);
        for (const TraceResult& layer : c->deliveredResults())
            QVERIFY((layer.nRed == 0 && layer.nGreen == 0 && layer.nBlue == 0)
                    || (layer.nRed == 255 && layer.nGreen == 255 && layer.nBlue == 255));
        // Twelve colours were asked for, yet two layers come: the fixed palette decides, not the
        // number.
        QCOMPARE(c->deliveredResults().size(), size_t(2));
    }

    // However many layers arrive, the strip scrolls inside the window's width.
    void stripDoesNotWidenTheWindow()
    {
        TestWindow w = makeTestWindow();
        RootViewController* c = w.controller;
        QVERIFY(importAndWaitForPreview(c, m_shapes));
        startVectorTimer(c).stop();
        // Lets the layout settle first, so that the widths measured next aren't changed by events
        // still waiting from the import.
        QCoreApplication::processEvents();
        const int width = w.window->width();
        const int minimum = w.window->minimumSizeHint().width();
        std::vector<TraceResult> many;
        // Sixty-four columns one pixel wide fill the picture's width of 64. Each has its own
        // colour, and the channels stay in range: the last has red 252 and green 3.
        for (int i = 0; i < 64; ++i)
            many.push_back(layer(i * 4, 255 - i * 4, 128, {rectangle({float(i), 0, float(i) + 1, 48})}));
        post(c, many);
        QCOMPARE(c->widgets().m_layerStrip->swatches().size(), size_t(64));
        QCoreApplication::processEvents();
        QCOMPARE(w.window->width(), width);
        QCOMPARE(w.window->minimumSizeHint().width(), minimum);
        QScrollArea* scroll = c->widgets().m_layerStrip->scrollArea();
        // The swatches must be wider than the visible part, which shows that they scroll and
        // weren't squeezed to fit; the check is repeated because the layout may come later.
        QTRY_VERIFY(scroll->widget()->width() > scroll->viewport()->width());
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so its generated moc code has to be included
// here, after the class.
QTEST_MAIN(LayersTest)
#include "app_layers_test.moc"
