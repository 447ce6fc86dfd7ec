// The window's precise traces: the Precision and Detail controls, the precision a detail brings, the
// notice when an image cannot take the detail chosen, and the Result view and exports written with the
// precision of the trace that made the result.
#include "AppTestSupport.h"
#include "CIPDFView.h"
#include "ResultPainting.h"
#include "OutputFormat.h"
#include "RootViewController.h"
#include "TraceParameters.h"
#include "VectorOutput.h"
#include "engine/EngineState.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMainWindow>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <algorithm>

namespace {
// A file that cannot be opened gives an empty array, just as an empty file does. Comparing two
// results therefore proves nothing unless something else shows that there was content; the tests
// look for path numbers in the file as well.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The numbers of every pattern match's first group, split at blanks and commas.
QStringList numbersIn(const QString& text, const QRegularExpression& pattern)
{
    QStringList numbers;
    // With SVG path data the pieces may still carry command letters, since the split is at blanks
    // and commas alone: "M1.5,2 L3,4" gives "M1.5", "2", "L3" and "4". svgPathNumbers() takes the
    // numbers out of such pieces.
    for (const QRegularExpressionMatch& match : pattern.globalMatch(text))
        numbers << match.captured(1).split(QRegularExpression(QStringLiteral("[\\s,]+")), Qt::SkipEmptyParts);
    return numbers;
}

// The operands of the path operators (m, l, c) of a PDF's page, its streams inflated by qpdf.
QStringList pdfPathNumbers(const QString& pdf)
{
    const QString plain = pdf + QStringLiteral(".qdf");
    QProcess qpdf;
    qpdf.start(QStringLiteral("qpdf"),
               {QStringLiteral("--qdf"), QStringLiteral("--object-streams=disable"), pdf, plain});
    if (!qpdf.waitForFinished(30000) || qpdf.exitStatus() != QProcess::NormalExit)
        return {};
    static const QRegularExpression pathOperator(QStringLiteral("((?:-?[0-9.]+[ \\n]+){2,6})[mlc]\\b"));
    return numbersIn(QString::fromLatin1(readAll(plain)), pathOperator);
}

// The numbers of every path's d attribute of an SVG document.
QStringList svgPathNumbers(const QString& svg)
{
    // The blank required before d keeps attributes that merely end in d, such as id="...", from
    // matching.
    static const QRegularExpression pathData(QStringLiteral("\\sd=\"([^\"]*)\""));
    // A minus sign starts a new number and a second point does too, so data written without
    // separators is still taken apart: "10-20" gives 10 and -20, "1.5.5" gives 1.5 and .5.
    static const QRegularExpression number(QStringLiteral("-?[0-9]*\\.?[0-9]+"));
    QStringList numbers;
    for (const QString& data : numbersIn(QString::fromUtf8(readAll(svg)), pathData))
        for (const QRegularExpressionMatch& match : number.globalMatch(data))
            numbers << match.captured(0);
    return numbers;
}

// The test is on the text: "12.5" counts as a fraction and "12" does not. An empty list gives
// false, the same answer as all whole numbers, so a caller expecting false must first check that
// there are numbers.
bool anyFraction(const QStringList& numbers)
{
    return std::any_of(numbers.begin(), numbers.end(), [](const QString& n) { return n.contains(QLatin1Char('.')); });
}

// Opens the export dialog, chooses SVG, confirms path and waits until the export worker has answered.
bool exportSvg(RootViewController* c, const QString& path)
{
    QFile::remove(path); // the dialog would ask before replacing it
    c->exportVector();
    c->exportPanel()->encodingPopUp()->setCurrentText(QStringLiteral("svg"));
    c->pressPopUpButton();
    c->exportPanel()->savePanel()->selectFile(path);
    // QFileDialog::accept() is protected, while QDialog declares it public and virtual. The cast
    // makes the call possible, and the file dialog's own override still runs.
    static_cast<QDialog*>(c->exportPanel()->savePanel())->accept();
    // The worker reports back through the event loop, which qWaitFor() keeps running. True means
    // that the exporter is idle again within 20 seconds, not that a file was written; callers
    // compare the file's content for that.
    return QTest::qWaitFor([c] { return !resultExporter(c)->isBusy(); }, 20000);
}

// What the SVG writer makes of results at precision, stored at path.
QByteArray referenceSvg(const std::vector<TraceResult>& results, const TraceImage& image, int32_t precision,
                        const QString& path)
{
    // The writer is called directly, without window, dialog or worker, so an export can be
    // compared byte for byte with what the given precision must produce.
    const StoreResult stored = writeOutputFile(*outputFormatFromName("svg"), results, image.nWidth, image.nHeight,
                                               QFile::encodeName(path).toStdString(), OutputSettings{precision});
    return stored.status == StoreStatus::Stored ? readAll(path) : QByteArray();
}
} // namespace

// Most of these tests build their own window and read the outcome from the controls, the settings
// and the engine; the export tests also compare written files. What the tests share is the
// temporary directory, the translator and the path of the shapes picture.
class PreciseTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QTranslator m_translator;
    QString m_shapes;

    // A window that traced the shapes in Black and White mode at precision; the result is shown.
    TestWindow tracedAt(int precision)
    {
        TestWindow w = makeTestWindow();
        modeButton(w.controller, kRowBlackWhite)->click();
        w.controller->widgets().m_sliderPrecision->setValue(precision);
        if (importAndWaitForPreview(w.controller, m_shapes))
            (void)traceAndWaitForResult(w.controller);
        return w;
    }

private slots:
    void initTestCase()
    {
        // Qt Test calls initTestCase() once, ahead of the other slots, so the picture is written a
        // single time and the tests share its path.
        setUpDesktopTest(*qApp, m_translator, m_dir);
        m_shapes = writeFixture(m_dir, QStringLiteral("shapes.png"), shapesImage());
    }
    // Qt Test calls init() before each test function and before each data row, so settings stored
    // by one window are dealt with before the next one is made.
    void init() { resetSettings(); }

    void controlsSitInTheAdvancedPanelWithRangesAndCosts()
    {
        TestWindow w = makeTestWindow();
        RootViewController* c = w.controller;
        // A braced list in a range-for needs one element type, and the list mixes sliders with
        // spin boxes; the casts bring them to QWidget*.
        for (QWidget* control :
             {static_cast<QWidget*>(c->widgets().m_sliderPrecision),
              static_cast<QWidget*>(c->widgets().m_spinPrecision), static_cast<QWidget*>(c->widgets().m_sliderDetail),
              static_cast<QWidget*>(c->widgets().m_spinDetail)})
            QVERIFY(c->widgets().m_advancedSetView->isAncestorOf(control));
        QCOMPARE(c->widgets().m_sliderPrecision->minimum(), kPrecision.minimum);
        QCOMPARE(c->widgets().m_spinPrecision->maximum(), kPrecision.maximum);
        QCOMPARE(c->widgets().m_spinPrecision->value(), kPrecision.defaultValue);
        QCOMPARE(c->widgets().m_sliderDetail->minimum(), kDetail.minimum);
        QCOMPARE(c->widgets().m_spinDetail->maximum(), kDetail.maximum);
        QCOMPARE(c->widgets().m_spinDetail->value(), kDetail.defaultValue);
        // Range and default are spelled out as literals here, unlike the comparisons above, which
        // follow the constants. Changed limits in kPrecision or kDetail therefore call for new
        // expected texts too.
        const QString precision = c->widgets().m_spinPrecision->toolTip();
        QVERIFY2(precision.contains(QStringLiteral("0-3, default 0")) && precision.contains(QStringLiteral("files")),
                 qPrintable(precision));
        QCOMPARE(c->widgets().m_sliderPrecision->toolTip(), precision);
        const QString detail = c->widgets().m_spinDetail->toolTip();
        QVERIFY2(detail.contains(QStringLiteral("1-4, default 1"))
                     && detail.contains(QStringLiteral("time and memory grow with the square of the detail"))
                     && detail.contains(QStringLiteral("precision 2")),
                 qPrintable(detail));
        QCOMPARE(c->widgets().m_sliderDetail->toolTip(), detail);
        QVERIFY(c->widgets().m_buttonAdvanced->toolTip().contains(QStringLiteral("precision and detail")));
    }

    void detailAboveOneRaisesAWholeNumberPrecision_data()
    {
        QTest::addColumn<int>("precision");
        QTest::addColumn<int>("detail");
        QTest::addColumn<int>("expected");
        QTest::newRow("detail 2 from whole numbers") << 0 << 2 << kDetailImpliedPrecision;
        QTest::newRow("detail 4 from whole numbers") << 0 << 4 << kDetailImpliedPrecision;
        QTest::newRow("a chosen precision stays") << 1 << 3 << 1;
        QTest::newRow("the highest precision stays") << 3 << 2 << 3;
        QTest::newRow("detail 1 keeps whole numbers") << 0 << 1 << 0;
    }
    void detailAboveOneRaisesAWholeNumberPrecision()
    {
        QFETCH(int, precision);
        QFETCH(int, detail);
        QFETCH(int, expected);
        TestWindow w = makeTestWindow();
        RootViewController* c = w.controller;
        // The mode matters: Line art traces at detail 1 whatever is chosen, so the engine's detail
        // could not be compared there.
        modeButton(c, kRowColor)->click();
        // Precision comes before detail because the change of detail is what raises it. In the row
        // 0 and 2 the box holds 0 until the next line makes it kDetailImpliedPrecision; in the row
        // 1 and 3 it holds 1 before and after.
        c->widgets().m_spinPrecision->setValue(precision);
        c->widgets().m_spinDetail->setValue(detail);
        QCOMPARE(c->widgets().m_spinPrecision->value(), expected);
        // The raise has to arrive in three places: the spin box, the window's settings and the
        // engine that traces with it. Checking the box alone would miss a value that is shown but
        // not used.
        QCOMPARE(c->settings().precision, expected);
        QCOMPARE(c->engine()->m_nPrecision, expected);
        QCOMPARE(c->engine()->m_nDetail, detail);
        // Back to detail 1 the precision stays as it was made.
        c->widgets().m_spinDetail->setValue(kDetail.minimum);
        QCOMPARE(c->widgets().m_spinPrecision->value(), expected);
    }

    void storedDetailBringsItsPrecision()
    {
        // The pair must be stored before the window is made, since the window takes up its
        // settings on creation. No control is touched in this test, so the raise has to happen on
        // loading as well as on a change of detail.
        QSettings settings;
        settings.setValue(QStringLiteral("Detail"), 3);
        settings.setValue(QStringLiteral("Precision"), 0);
        settings.sync();
        TestWindow w = makeTestWindow();
        QCOMPARE(w.controller->widgets().m_spinDetail->value(), 3);
        QCOMPARE(w.controller->widgets().m_spinPrecision->value(), kDetailImpliedPrecision);
        QCOMPARE(w.controller->engine()->m_nPrecision, kDetailImpliedPrecision);
        QCOMPARE(w.controller->engine()->m_nDetail, 3);
    }

    void detailTheImageCannotTakeIsNamed()
    {
        // 33.6 million pixels: enlarged four times they would pass the size limit, three times they fit.
        constexpr int kSide = 5800;
        // The side is chosen to lie between two details: at detail 3 the picture becomes 17400 ×
        // 17400, about 303 million pixels, and at detail 4 it becomes 23200 × 23200, about 538
        // million. If the size limit moves out of that interval, kSide has to change.
        QCOMPARE(largestDetailFor(kSide, kSide), 3);
        QImage large(kSide, kSide, QImage::Format_Grayscale8);
        large.fill(255);
        const QString path = writeFixture(m_dir, QStringLiteral("large.png"), large);
        // Assigning an empty image lets go of this test's 33.6 million bytes before the window
        // loads the file again.
        large = QImage();
        TestWindow w = makeTestWindow();
        RootViewController* c = w.controller;
        QLabel* notice = c->widgets().m_detailFitLabel;
        // The label stays part of the layout even with nothing to say, so the checks below ask for
        // its text and not for its visibility.
        QVERIFY(notice->isVisibleTo(c->widgets().m_window));
        modeButton(c, kRowBlackWhite)->click();
        c->widgets().m_sliderDetail->setValue(4);
        QVERIFY(notice->text().isEmpty()); // no image yet

        QVERIFY(importAndWait(c, path, 60000));
        // The notice depends on the size of the imported picture, so the test need not sit through
        // the preview and trace of so large an image.
        c->stopProcessing();
        QCOMPARE(
            notice->text(),
            QStringLiteral("This image is too large for detail 4: it is traced at detail 3, the largest that fits."));
        // Detail 3 is the largest that fits, so it is the boundary case: the trace runs at the
        // detail chosen and there is nothing to report.
        c->widgets().m_sliderDetail->setValue(3);
        QVERIFY(notice->text().isEmpty());
        c->widgets().m_sliderDetail->setValue(4);
        QVERIFY(!notice->text().isEmpty());
        // Line art traces at detail 1 whatever the image; Edge mode enlarges its edges.
        modeButton(c, kRowLineArt)->click();
        QVERIFY(notice->text().isEmpty());
        modeButton(c, kRowEdge)->click();
        QVERIFY(!notice->text().isEmpty());
        modeButton(c, kRowColor)->click();
        QVERIFY(!notice->text().isEmpty());
        // The mode changes above may have set work on the large picture going again; it is stopped
        // before the next import.
        c->stopProcessing();
        QVERIFY(importAndWait(c, m_shapes));
        // The detail is still 4 here. The notice disappears because the small picture can take it,
        // which shows that an import evaluates the notice afresh.
        QVERIFY(notice->text().isEmpty());
    }

    void resultViewAndExportWriteThePrecisionOfTheTrace_data()
    {
        QTest::addColumn<int>("precision");
        QTest::addColumn<bool>("fractions");
        QTest::newRow("whole numbers") << 0 << false;
        QTest::newRow("two digits") << 2 << true;
        QTest::newRow("one digit") << 1 << true;
    }
    void resultViewAndExportWriteThePrecisionOfTheTrace()
    {
        QFETCH(int, precision);
        QFETCH(bool, fractions);
        TestWindow w = tracedAt(precision);
        RootViewController* c = w.controller;
        QVERIFY(!c->traceResults().empty());
        // The document reaches the Result view through the event loop, possibly after the results
        // are there, so the check is repeated until it holds or times out.
        QTRY_VERIFY(c->widgets().m_resultPDFView->hasPDFDocument());
        QCOMPARE(c->resultPrecision(), precision);
        // The results are copied because the waits below let the window go on working, and the
        // reference file must be made from the results that were shown.
        const std::vector<TraceResult> shown = c->traceResults();
        const TraceImage& image = c->traceImageRecord();

        // The Result view draws the points as the PDF writer rounds them.
        QStringList drawnNumbers;
        // The elements include the control points of curves as well as end points. With format 'g'
        // a whole coordinate prints without a point, 12 as "12" and 12.25 as "12.25", and twelve
        // digits hide the noise of binary fractions.
        for (const LayerPicture& layer : layerPictures(shown, OutputSettings{precision}))
            for (int i = 0; i < layer.path.elementCount(); ++i)
                drawnNumbers << QString::number(layer.path.elementAt(i).x, 'g', 12)
                             << QString::number(layer.path.elementAt(i).y, 'g', 12);
        QVERIFY(!drawnNumbers.isEmpty());
        QCOMPARE(anyFraction(drawnNumbers), fractions);

        const QString svg = m_dir.filePath(QStringLiteral("precise.svg"));
        QVERIFY(exportSvg(c, svg));
        // Equal bytes require that the file depends on nothing but results, image size and
        // precision. A time or a file name written into the SVG would break this comparison.
        QCOMPARE(readAll(svg), referenceSvg(shown, image, precision, m_dir.filePath(QStringLiteral("reference.svg"))));
        const QStringList svgNumbers = svgPathNumbers(svg);
        QVERIFY(!svgNumbers.isEmpty());
        QCOMPARE(anyFraction(svgNumbers), fractions);
        // execute() returns a negative number when the program cannot be started or crashes, so
        // the comparison with 0 also fails where rsvg-convert is not installed.
        QCOMPARE(QProcess::execute(QStringLiteral("rsvg-convert"),
                                   {QStringLiteral("-o"), m_dir.filePath(QStringLiteral("precise.png")), svg}),
                 0);
    }

    void aLaterPrecisionChangeDoesNotRelabelTheResult()
    {
        TestWindow w = tracedAt(2);
        RootViewController* c = w.controller;
        QVERIFY(!c->traceResults().empty());
        const std::vector<TraceResult> shown = c->traceResults();
        // The export starts before the window sees anything of the new preview or trace.
        c->widgets().m_sliderPrecision->setValue(0);
        // The control now says 0 while the result shown was traced at 2. resultPrecision() belongs
        // to the result, so it must not follow the control.
        QCOMPARE(c->resultPrecision(), 2);
        const QString svg = m_dir.filePath(QStringLiteral("earlier.svg"));
        // The wait inside runs the event loop, so a new preview may start during the export. The
        // file must be written with 2 all the same.
        QVERIFY(exportSvg(c, svg));
        QCOMPARE(readAll(svg),
                 referenceSvg(shown, c->traceImageRecord(), 2, m_dir.filePath(QStringLiteral("ref2.svg"))));
        QVERIFY(anyFraction(svgPathNumbers(svg)));
        // The trace that follows is written whole.
        QVERIFY(traceAndWaitForResult(c));
        // The precision of the result changes when the new result takes over, so this waits for it
        // instead of reading it once.
        QTRY_COMPARE_WITH_TIMEOUT(c->resultPrecision(), 0, 20000);
    }
};

QTEST_MAIN(PreciseTest)
#include "app_precise_test.moc"
