// Real sizes in the window: the status bar gives the picture's size in millimetres from the resolution
// its file declares, and the export dialog's options (real size, cut lines, the G-code profile) reach
// the writers as the command line's do, while an export without them writes today's bytes.
#include "AppTestSupport.h"
#include "EngineCallbacks.h"
#include "ExportOptions.h"
#include "ExportPanel.h"
#include "OutputFormat.h"
#include "RootViewController.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMainWindow>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTest>

#include <thread>

namespace {
// Dots per metre of 300 and 150 dpi.
constexpr int k300Dpi = 11811;
// 300 / 0.0254 is 11811.02 and 150 / 0.0254 is 5905.5, both rounded because QImage takes whole
// dots per metre. The sizes expected below are worked out from these rounded values.
constexpr int k150Dpi = 5906;

// Returns a layer with one closed path, a rectangle 36 wide and 26 high that lies inside the 64 ×
// 48 picture. The path opens with a curve of type 1 that holds only the start point; the sides
// follow as curves of type 2.
TraceResult squareLayer()
{
    TraceResult layer;
    TracePath path;
    const TracePoint corners[4] = {{4, 4}, {40, 4}, {40, 30}, {4, 30}};
    TraceCurve start;
    start.nType = 1;
    start.pt1 = corners[0];
    path.curves.push_back(start);
    // The modulo closes the outline: for i = 3 the line runs from (4, 30) back to corners[0] at
    // (4, 4).
    for (int i = 0; i < 4; ++i) {
        TraceCurve line;
        line.nType = 2;
        line.pt1 = corners[i];
        line.pt2 = corners[(i + 1) % 4];
        path.curves.push_back(line);
    }
    layer.paths.push_back(path);
    return layer;
}

// Saves the test picture with the given resolution declared in both directions; the pixels stay
// the same. The format is passed to save() explicitly, so it does not depend on the name's
// extension. A failed save gives an empty string.
QString writeAtResolution(const QTemporaryDir& dir, const QString& name, const char* format, int dotsPerMetre)
{
    QImage image = shapesImage();
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);
    const QString path = dir.filePath(name);
    return image.save(path, format) ? path : QString();
}

// A file that cannot be opened gives an empty array, just as an empty file does, so callers first
// make sure that the file was written.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The SVG root element's width and height attributes.
QStringList svgSize(const QByteArray& svg)
{
    // Expects height directly after width within the one svg tag, since [^>]* cannot run past its
    // end. Without a match the list is empty and fails the comparison with the two expected sizes.
    const QRegularExpressionMatch match
        = QRegularExpression(QStringLiteral("<svg[^>]* width=\"([^\"]*)\" height=\"([^\"]*)\"")).match(svg);
    return match.hasMatch() ? QStringList{match.captured(1), match.captured(2)} : QStringList();
}
} // namespace

// Each export test compares the file written through the dialog with one that written() makes by
// calling the writer directly. Both start from the same trace results, so a difference comes from
// the settings the dialog passed on.
class SizeTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QTranslator m_translator;
    QString m_at300;

    // A window with path imported and the square shown as its result.
    TestWindow windowWithResult(const QString& path)
    {
        TestWindow w = makeTestWindow();
        // A failed import returns the window without a result, so the caller's own checks have to
        // notice it.
        if (!importAndWaitForPreview(w.controller, path))
            return w;
        // The timer is stopped before the square is posted, so that it cannot fire later and start
        // work whose result would replace the square.
        startVectorTimer(w.controller).stop();
        // The result is posted from a second thread, and join() ensures that the post has returned
        // before the wait begins.
        std::thread([] { PostVectorizationNotification({squareLayer()}); }).join();
        (void)QTest::qWaitFor(
            [&] {
                // Both must hold before a test goes on: the controller has the result, and the tab
                // at index 2 is current.
                return !w.controller->traceResults().empty() && w.controller->widgets().m_tabView->currentIndex() == 2;
            },
            10000);
        return w;
    }

    // Opens the export dialog with format chosen; the options are then set by the caller.
    static ExportOptions* openExport(RootViewController* c, const QString& format)
    {
        // The order matters: the dialog is opened, the format chosen, and only then
        // pressPopUpButton() called, so that it runs with the new format current. Fetch the
        // options anew after each opening, as they start unchecked every time.
        c->exportVector();
        c->exportPanel()->encodingPopUp()->setCurrentText(format);
        c->pressPopUpButton();
        return c->exportPanel()->options();
    }

    // Confirms path in the open dialog and waits for the file.
    static bool confirm(RootViewController* c, const QString& path)
    {
        // Several data rows write to the same path. With the old file removed, the exists() check
        // below can succeed only through this export.
        QFile::remove(path);
        c->exportPanel()->savePanel()->selectFile(path);
        // QFileDialog declares accept() protected, while it is public in QDialog. The call through
        // the base class still reaches the file dialog's override, because accept() is virtual.
        static_cast<QDialog*>(c->exportPanel()->savePanel())->accept();
        // The export goes on after the dialog closes, so the event loop is kept running until the
        // exporter is idle, for 20 seconds at most.
        return QTest::qWaitFor([c] { return !resultExporter(c)->isBusy(); }, 20000) && QFile::exists(path);
    }

    // What the format's writer stores for the window's result with settings.
    QByteArray written(RootViewController* c, const char* format, const OutputSettings& settings)
    {
        // The format's name serves as the file's extension too, and it must be one that
        // outputFormatFromName() knows, since the result is dereferenced at once. If the writer
        // reports anything but Stored, the array is empty and cannot match a real export.
        const QString path = m_dir.filePath(QStringLiteral("reference.") + QLatin1String(format));
        const StoreResult stored = writeOutputFile(*outputFormatFromName(format), c->traceResults(), 64, 48,
                                                   QFile::encodeName(path).toStdString(), settings);
        return stored.status == StoreStatus::Stored ? readAll(path) : QByteArray();
    }

private slots:
    void initTestCase()
    {
        setUpDesktopTest(*qApp, m_translator, m_dir);
        m_at300 = writeAtResolution(m_dir, QStringLiteral("at300.png"), "png", k300Dpi);
    }
    // Qt Test calls this before every test function and every data row, so settings changed by one
    // export do not carry over to the next.
    void init() { resetSettings(); }

    void statusBarGivesTheSizeTheFileDeclares_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("dotsPerMetre");
        QTest::addColumn<QString>("shown");
        // 64 pixels / 11811 per metre are 5.419 mm and 48 pixels are 4.064 mm, shown with one
        // decimal as 5.4 and 4.1.
        QTest::newRow("PNG at 300 dpi") << "a.png"
                                        << "png" << k300Dpi << "Width:64 Height:48  5.4 × 4.1 mm";
        QTest::newRow("JPEG at 150 dpi") << "b.jpg"
                                         << "jpg" << k150Dpi << "Width:64 Height:48  10.8 × 8.1 mm";
        // The resolution is set on this image as well, yet the label is expected to stop after the
        // pixel size.
        QTest::newRow("BMP, whose resolution is not read") << "c.bmp"
                                                           << "bmp" << k300Dpi << "Width:64 Height:48";
    }
    void statusBarGivesTheSizeTheFileDeclares()
    {
        QFETCH(QString, name);
        QFETCH(QString, format);
        QFETCH(int, dotsPerMetre);
        QFETCH(QString, shown);
        const QString path = writeAtResolution(m_dir, name, qPrintable(format), dotsPerMetre);
        TestWindow w = makeTestWindow();
        QVERIFY(importAndWait(w.controller, path));
        QCOMPARE(w.controller->widgets().m_imageInfoLabel->text(), shown);
    }

    void withoutTheOptionsTheBytesAreTodays_data()
    {
        QTest::addColumn<QString>("format");
        for (const char* format : {"svg", "pdf", "eps", "dxf", "hpgl", "gcode"})
            QTest::newRow(format) << QString::fromLatin1(format);
    }
    void withoutTheOptionsTheBytesAreTodays()
    {
        QFETCH(QString, format);
        TestWindow w = windowWithResult(m_at300);
        RootViewController* c = w.controller;
        QVERIFY(!c->traceResults().empty());
        ExportOptions* options = openExport(c, format);
        QVERIFY(!options->realSize()->isChecked());
        QVERIFY(!options->cutLines()->isChecked());
        const QString path = m_dir.filePath(QStringLiteral("plain.") + format);
        QVERIFY(confirm(c, path));
        // The reference is given the window's precision and nothing else, which stands for an
        // export with all options left alone.
        QCOMPARE(readAll(path), written(c, qPrintable(format), OutputSettings{c->resultPrecision()}));
    }

    void realSizeWritesTheSvgInMillimetres_data()
    {
        QTest::addColumn<bool>("fileSize");
        QTest::addColumn<double>("widthMillimetres");
        QTest::addColumn<QStringList>("size");
        // The same 5.419 and 4.064 mm, here with two decimals. The 0.0 is not used in this row,
        // because the width field is left alone when fileSize is true.
        QTest::newRow("the file's 300 dpi") << true << 0.0 << QStringList{"5.42mm", "4.06mm"};
        // The height follows from the picture's proportions: 48 × 100 / 64 = 75 mm.
        QTest::newRow("100 mm wide") << false << 100.0 << QStringList{"100mm", "75mm"};
    }
    void realSizeWritesTheSvgInMillimetres()
    {
        QFETCH(bool, fileSize);
        QFETCH(double, widthMillimetres);
        QFETCH(QStringList, size);
        TestWindow w = windowWithResult(m_at300);
        RootViewController* c = w.controller;
        ExportOptions* options = openExport(c, QStringLiteral("svg"));
        // The choice between the file's resolution and a given width opens only once real size is
        // checked, and the file's resolution is then preselected.
        QVERIFY(!options->fileResolution()->isEnabled());
        options->realSize()->setChecked(true);
        QVERIFY(options->fileResolution()->isEnabled());
        QVERIFY(options->fileResolution()->isChecked());
        QVERIFY(options->fileResolution()->text().contains(QStringLiteral("300 dpi")));
        if (!fileSize) {
            options->givenWidth()->setChecked(true);
            QVERIFY(options->widthMillimetres()->isEnabled());
            options->widthMillimetres()->setValue(widthMillimetres);
        }
        const QString path = m_dir.filePath(QStringLiteral("sized.svg"));
        QVERIFY(confirm(c, path));
        const QByteArray svg = readAll(path);
        QCOMPARE(svgSize(svg), size);
        // The viewBox stays in pixels. Only width and height carry the millimetres, so the
        // coordinates of the drawing need no scaling.
        QVERIFY(svg.contains("viewBox=\"0 0 64.000000 48.000000\""));
        // rsvg-convert takes the millimetres: 100 mm at 25.4 dpi is 100 pixels.
        const QString png = m_dir.filePath(QStringLiteral("sized.png"));
        // execute() returns the program's exit code, or a negative value if it cannot be started,
        // so the test needs rsvg-convert on the path.
        QCOMPARE(QProcess::execute(
                     QStringLiteral("rsvg-convert"),
                     {QStringLiteral("--dpi-x=25.4"), QStringLiteral("--dpi-y=25.4"), QStringLiteral("-o"), png, path}),
                 0);
        // Only this row gives whole pixels, 100 × 75; for 5.42 × 4.06 mm it is enough that the
        // conversion succeeds.
        if (!fileSize)
            QCOMPARE(QImage(png).size(), QSize(100, 75));
    }

    void theOptionsShowWhereTheyAct_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("cutLines");
        QTest::addColumn<bool>("profile");
        QTest::newRow("pdf") << "pdf" << true << false;
        QTest::newRow("ai") << "ai" << true << false;
        QTest::newRow("svg") << "svg" << true << false;
        QTest::newRow("eps") << "eps" << true << false;
        QTest::newRow("dxf") << "dxf" << false << false;
        QTest::newRow("hpgl") << "hpgl" << false << false;
        QTest::newRow("gcode") << "gcode" << false << true;
    }
    void theOptionsShowWhereTheyAct()
    {
        QFETCH(QString, format);
        QFETCH(bool, cutLines);
        QFETCH(bool, profile);
        TestWindow w = windowWithResult(m_at300);
        ExportOptions* options = openExport(w.controller, format);
        // isVisibleTo() asks whether the box would show if its parent did, so the answer does not
        // depend on the dialog being on screen.
        QCOMPARE(options->cutLines()->isVisibleTo(options), cutLines);
        QCOMPARE(options->gcodeProfiles()->isVisibleTo(options), profile);
        QVERIFY(options->realSize()->isVisibleTo(options));
        // Cut lines left checked reach no format they do not act in.
        options->cutLines()->setChecked(true);
        QCOMPARE(options->choices().cutLines, cutLines);
    }

    void cutLinesAndTheLaserProfileReachTheWriters()
    {
        TestWindow w = windowWithResult(m_at300);
        RootViewController* c = w.controller;
        openExport(c, QStringLiteral("svg"))->cutLines()->setChecked(true);
        const QString svg = m_dir.filePath(QStringLiteral("cut.svg"));
        QVERIFY(confirm(c, svg));
        OutputSettings cut{c->resultPrecision()};
        cut.cutLines = true;
        QCOMPARE(readAll(svg), written(c, "svg", cut));
        // The comparison above would also hold if the writer ignored cutLines, so the text itself
        // is checked for outlines without a fill.
        QVERIFY(readAll(svg).contains("fill=\"none\""));

        ExportOptions* options = openExport(c, QStringLiteral("gcode"));
        QVERIFY(!options->cutLines()->isChecked()); // every dialog starts with the options off
        options->gcodeProfiles()->setCurrentText(QStringLiteral("laser"));
        options->realSize()->setChecked(true);
        options->givenWidth()->setChecked(true);
        // 64 mm across 64 pixels makes one pixel one millimetre, which is why pointsPerPixel below
        // is simply the reciprocal of the millimetres in a point.
        options->widthMillimetres()->setValue(64);
        const QString gcode = m_dir.filePath(QStringLiteral("laser.gcode"));
        QVERIFY(confirm(c, gcode));
        OutputSettings laser{c->resultPrecision()};
        // Fills laser.gcode with the profile of that name; the reference must use the same profile
        // the dialog was set to.
        QVERIFY(builtInGcodeProfile("laser", laser.gcode));
        laser.physicalSize = true;
        laser.pointsPerPixel = 1.0 / kMillimetresPerPoint;
        QCOMPARE(readAll(gcode), written(c, "gcode", laser));
        QVERIFY(readAll(gcode).contains("M3"));
    }
};

// QTEST_MAIN supplies main() and the QApplication that initTestCase() uses through qApp. The moc
// file is included because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(SizeTest)
#include "app_size_test.moc"
