// A scripted session in a real window on an X server (run under xvfb-run): import a picture, wait for
// the vector result, check on screenshots that original and result lie centred at the same place,
// export all four formats and let the real readers check the files.
#include "AppDelegate.h"
#include "AppTestSupport.h"
#include "CIImageView.h"
#include "CIRespondMouseView.h"
#include "RootViewController.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QMainWindow>
#include <QPainter>
#include <QLabel>
#include <QProcess>
#include <QSettings>
#include <QScreen>
#include <QTabBar>
#include <QTest>
#include <QTimer>

namespace {
// 300 × 200, white, a black 80 × 100 block at (60, 50) and a black disc around (220, 100).
QImage sessionPicture()
{
    QImage image(300, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // The rectangle covers the columns 60 to 139 and the rows 50 to 149. The checks below sample
    // at fixed points of this picture, so moving a shape means changing their coordinates too.
    painter.fillRect(QRect(60, 50, 80, 100), Qt::black);
    painter.setBrush(Qt::black);
    // Without a pen no outline is added, so the disc keeps its radius of 40 and reaches from about
    // 180 to 260 across and 60 to 140 down.
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPoint(220, 100), 40, 40);
    return image;
}

// The three tests leave gaps on purpose: a grey of 200 is neither dark, inked nor white. A blurred
// or misplaced border therefore fails a check for black as well as one for white.
bool dark(QRgb p)
{
    return qGray(p) < 60;
}

// A traced edge is a line about one pixel wide, drawn with smoothed borders.
bool inked(QRgb p)
{
    // A black line that covers half a pixel on white gives a grey of about 127, which passes here
    // and would fail dark().
    return qGray(p) < 170;
}

bool white(QRgb p)
{
    return qGray(p) > 230;
}

// The page on white paper with a 40-pixel margin, so that "outside the picture" can be sampled.
QImage onPaper(const QImage& page)
{
    // The 80 is the margin of 40 on both sides. Callers pass QRectF(40, 40, 300, 200) as the
    // picture's place, so margin and rectangle have to change together.
    QImage paper(page.width() + 80, page.height() + 80, QImage::Format_RGB32);
    paper.fill(Qt::white);
    // The painter is a temporary and ends with this statement, so painting is finished before the
    // paper is returned.
    QPainter(&paper).drawImage(40, 40, page);
    return paper;
}

// An exit code of -1 stands for a program that did not start, did not finish in time or crashed;
// output then helps to explain the failure.
struct Run {
    int exitCode;
    QByteArray output;
};

Run run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    // Error messages go into the same output, so a failed check can print what the tool complained
    // about.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // This also returns false when the program could not be started. One that is still running is
    // killed when the QProcess is destroyed on return.
    if (!process.waitForFinished(60000))
        return {-1, "did not finish"};
    // The exit code means something only after a normal exit, so a crash is turned into -1.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAll()};
}
} // namespace

// Two tests run the program's own event loop and act from timers inside it; the third drives a
// test window step by step. The helpers sample a picture through coordinates of the 300 × 200
// original, so the same points serve screenshots and rendered files.
class SessionTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QTranslator m_translator;

    // The screen's pixels over the overlay, in overlay coordinates.
    QImage screenshotOfContent(RootViewController* c)
    {
        QCoreApplication::processEvents();
        // Handling the events paints the window, but the X server needs a moment to show it, and
        // the grab reads the server's pixels.
        QTest::qWait(300);
        QWidget* overlay = c->widgets().m_respondMouseView;
        const QPoint origin = overlay->mapToGlobal(QPoint(0, 0));
        QScreen* screen = overlay->screen();
        // grabWindow(0, ...) counts from the corner of its screen, while mapToGlobal() counts over
        // the whole desktop. With a screen starting at (1920, 0), an overlay at (2000, 50) is
        // grabbed from (80, 50).
        const QPoint local = origin - screen->geometry().topLeft();
        return screen->grabWindow(0, local.x(), local.y(), overlay->width(), overlay->height()).toImage();
    }

    void checkPictureAt(const QImage& shot, const QRectF& rect)
    {
        // Picture coordinates are scaled into the rectangle where the picture is drawn: with a
        // rectangle at (350, 280) of 300 × 200, the point (100, 100) is read at (450, 380).
        const auto at = [&](double x, double y) {
            return shot.pixel(
                QPoint(int(rect.x() + x * rect.width() / 300.0), int(rect.y() + y * rect.height() / 200.0)));
        };
        // A failing QVERIFY2 returns from this helper and not from the test that called it, so the
        // caller has to ask whether the test has failed.
        QVERIFY2(dark(at(100, 100)), "the block");
        QVERIFY2(dark(at(220, 100)), "the disc");
        QVERIFY2(white(at(20, 20)), "the white corner of the picture");
        QVERIFY2(white(at(180, 170)), "white between the shapes");
        // The samples lie 20 pixels beyond the picture, so the screenshot must have at least that
        // much room around the rectangle.
        QVERIFY2(white(shot.pixel(QPoint(int(rect.left()) - 20, int(rect.center().y())))), "outside, left");
        QVERIFY2(white(shot.pixel(QPoint(int(rect.center().x()), int(rect.bottom()) + 20))), "outside, below");
    }

    // Edge mode traces the outlines of the shapes: dark lines along the block's and the disc's edges,
    // white inside them and around them.
    void checkOutlinesAt(const QImage& shot, const QRectF& rect, const QString& what)
    {
        const auto map = [&](double x, double y) {
            return QPoint(int(rect.x() + x * rect.width() / 300.0), int(rect.y() + y * rect.height() / 200.0));
        };
        // The line is thin and may lie a pixel or so beside the ideal edge, so one inked pixel in
        // the 7 × 7 square around the point is enough.
        const auto darkNear = [&](double x, double y) {
            const QPoint c = map(x, y);
            for (int dy = -3; dy <= 3; ++dy)
                for (int dx = -3; dx <= 3; ++dx)
                    if (inked(shot.pixel(c + QPoint(dx, dy))))
                        return true;
            return false;
        };
        // The points follow from the picture: the block runs from 60 to 60 + 80 = 140 across and
        // starts at 50 down, and the disc reaches from 220 - 40 = 180 across to 100 + 40 = 140
        // down.
        QVERIFY2(darkNear(60, 100), qPrintable(what + QStringLiteral(": the block's left edge")));
        QVERIFY2(darkNear(140, 100), qPrintable(what + QStringLiteral(": the block's right edge")));
        QVERIFY2(darkNear(100, 50), qPrintable(what + QStringLiteral(": the block's top edge")));
        QVERIFY2(darkNear(180, 100), qPrintable(what + QStringLiteral(": the disc's left edge")));
        QVERIFY2(darkNear(220, 140), qPrintable(what + QStringLiteral(": the disc's bottom edge")));
        // White centres tell outlines from filled shapes; with a filled block the edge checks
        // above would pass as well.
        QVERIFY2(white(shot.pixel(map(100, 100))), qPrintable(what + QStringLiteral(": inside the block")));
        QVERIFY2(white(shot.pixel(map(220, 100))), qPrintable(what + QStringLiteral(": inside the disc")));
        QVERIFY2(white(shot.pixel(map(20, 20))),
                 qPrintable(what + QStringLiteral(": the white corner of the picture")));
        QVERIFY2(white(shot.pixel(map(-20, 100))), qPrintable(what + QStringLiteral(": outside, left")));
    }

private slots:
    void initTestCase() { setUpDesktopTest(*qApp, m_translator, m_dir); }

    // `quillmark IMAGE`: the window opens, imports IMAGE once it is set up, and closing it ends the
    // event loop with status 0.
    void imageArgumentIsImportedAndClosingQuits()
    {
        const QString picture = m_dir.filePath(QStringLiteral("argument.png"));
        QVERIFY(sessionPicture().save(picture));
        bool imported = false;
        // runMainWindow() does not return until the event loop ends, so the test can look at the
        // window only from a timer that runs inside that loop.
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                auto* window = qobject_cast<QMainWindow*>(top);
                auto* c = window ? qobject_cast<RootViewController*>(window->centralWidget()) : nullptr;
                // Both conditions are needed: the width shows that the picture has arrived, and
                // tab 1 that the window has gone on to the preview.
                if (c && c->traceImageRecord().nWidth == 300 && c->widgets().m_tabView->currentIndex() == 1) {
                    imported = true;
                    poll.stop();
                    window->close();
                }
            }
        });
        poll.start(50);
        // A guard of this test only: a single shot would outlive it and end a later test's loop.
        QTimer guard;
        guard.setSingleShot(true);
        // Status 3 differs from the 0 of a normal end, so a window that never gets ready fails the
        // test instead of hanging it.
        connect(&guard, &QTimer::timeout, qApp, [] { QApplication::exit(3); });
        guard.start(20000);
        const int status = runMainWindow({QStringLiteral("quillmark"), picture});
        QVERIFY(imported);
        QCOMPARE(status, 0);
    }

    // Ctrl+Q while a long trace runs ends the program: the trace is cancelled and the event loop
    // returns with status 0. The verdict does not depend on how far the trace got.
    void quitDuringALongTraceEndsTheProgram()
    {
        // Noise traced at threshold 1 gives a trace of many seconds.
        QImage noise(1600, 1200, QImage::Format_RGB32);
        // The fixed seed gives the same noise in each run. The unsigned arithmetic wraps around by
        // definition, and qRgb() keeps the low eight bits of each argument, so the shifted values
        // need no mask.
        quint32 seed = 12345;
        for (int y = 0; y < noise.height(); ++y)
            for (int x = 0; x < noise.width(); ++x) {
                seed = seed * 1664525u + 1013904223u;
                noise.setPixel(x, y, qRgb(seed >> 24, seed >> 16, seed >> 8));
            }
        const QString picture = m_dir.filePath(QStringLiteral("noise.png"));
        QVERIFY(noise.save(picture));
        QSettings settings;
        // The threshold is stored before the program's window exists, since that window takes its
        // settings from there.
        settings.setValue(QStringLiteral("EdgeModeLowThreshold"), 1);
        settings.sync();

        bool pressed = false;
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                auto* window = qobject_cast<QMainWindow*>(top);
                auto* c = window ? qobject_cast<RootViewController*>(window->centralWidget()) : nullptr;
                if (!c || c->traceImageRecord().nWidth != noise.width())
                    continue;
                // A shortcut works in the active window. If this one is not active yet, it is
                // asked to become so and the next poll, 50 milliseconds later, looks again.
                if (QApplication::activeWindow() != window) {
                    window->activateWindow();
                    continue;
                }
                const QString state = c->widgets().m_processStateLabel->text();
                // After the preview the window is in one of three states: the timer is counting
                // down to the trace, the trace is running, or it is done. Any of them will do,
                // because the trace is started anew below. The texts are compared in English.
                const bool previewDone = startVectorTimer(c).isActive() || state == QLatin1String("Vectorizing...")
                    || state == QLatin1String("Image vectorization completed.");
                if (!previewDone)
                    continue;
                // Polling ends before the trace is started, or a later tick would connect and
                // start it a second time.
                poll.stop();
                // A trace starts (again) now; Ctrl+Q follows as soon as it has begun.
                connect(c, &RootViewController::processStateShown, this, [&pressed, window](int code) {
                    // Code 3 is shown as the trace begins. The flag is set before the key is sent,
                    // so a code 3 that arrives while the key is handled does not send it again.
                    if (code == 3 && !pressed) {
                        pressed = true;
                        QTest::keyClick(window, Qt::Key_Q, Qt::ControlModifier);
                    }
                });
                // The pending timer is stopped so that it does not start a trace of its own beside
                // the one started here.
                startVectorTimer(c).stop();
                c->startVector();
            }
        });
        poll.start(50);
        QTimer guard;
        guard.setSingleShot(true);
        connect(&guard, &QTimer::timeout, qApp, [] { QApplication::exit(3); });
        guard.start(150000);
        const int status = runMainWindow({QStringLiteral("quillmark"), picture});
        // This comes before the status so that a run in which the key was never sent is reported
        // as such.
        QVERIFY(pressed);
        QCOMPARE(status, 0);
    }

    void importTraceShowAndExport()
    {
        // The window must be large enough to show the picture unscaled, because the rectangle is
        // expected to measure exactly 300 × 200.
        TestWindow w = makeTestWindow(1000, 760);
        QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
        RootViewController* c = w.controller;
        const QString picture = m_dir.filePath(QStringLiteral("session.png"));
        QVERIFY(sessionPicture().save(picture));
        QVERIFY(importAndWaitForPreview(c, picture));
        QVERIFY(traceAndWaitForResult(c));

        // The rectangle is taken from the original's view and used for the Result tab too. A
        // result drawn at another place or size misses the sampled points.
        const QRectF rect = c->widgets().m_originalImageView->getImageDrawRect();
        QCOMPARE(rect.size(), QSizeF(300, 200));
        QCOMPARE(rect.center(), QRectF(c->widgets().m_respondMouseView->rect()).center());

        c->widgets().m_tabView->setCurrentIndex(0);
        checkPictureAt(screenshotOfContent(c), rect);
        c->widgets().m_tabView->setCurrentIndex(2);
        checkOutlinesAt(screenshotOfContent(c), rect, QStringLiteral("Result tab"));
        // The helpers return only from themselves when a check fails, so the test has to stop here
        // by itself before it exports.
        if (QTest::currentTestFailed())
            return;

        const QString base = m_dir.filePath(QStringLiteral("session"));
        for (const QString& format :
             {QStringLiteral("pdf"), QStringLiteral("svg"), QStringLiteral("ai"), QStringLiteral("dxf")}) {
            c->exportVector();
            c->exportPanel()->encodingPopUp()->setCurrentText(format);
            c->pressPopUpButton();
            // The name is given without a suffix; the check below expects the format chosen in the
            // dialog to supply it, as in session.pdf.
            c->exportPanel()->savePanel()->selectFile(base);
            static_cast<QDialog*>(c->exportPanel()->savePanel())->accept();
            // The file is written on the export worker.
            QVERIFY(QTest::qWaitFor([c] { return !resultExporter(c)->isBusy(); }, 20000));
            QVERIFY2(QFile::exists(base + QLatin1Char('.') + format), qPrintable(format));
        }

        // The AI file goes through the same readers as the PDF, so it must be a valid PDF as well.
        for (const QString& pdf : {base + QStringLiteral(".pdf"), base + QStringLiteral(".ai")}) {
            const Run check = run(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf});
            // qpdf also ends with a status other than 0 when it has only warnings, so a file that
            // it merely complains about fails here.
            QVERIFY2(check.exitCode == 0, check.output.constData());
            // At 72 dots per inch one PDF point becomes one pixel, so a page of 300 × 200 points
            // gives an image of that size. With -singlefile no page number is added, and
            // session.pdf becomes session.pdf.png.
            const Run raster = run(QStringLiteral("pdftoppm"),
                                   {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("72"),
                                    QStringLiteral("-singlefile"), pdf, pdf});
            QVERIFY2(raster.exitCode == 0, raster.output.constData());
            const QImage page(pdf + QStringLiteral(".png"));
            QCOMPARE(page.size(), QSize(300, 200));
            checkOutlinesAt(onPaper(page), QRectF(40, 40, 300, 200), pdf);
        }
        const QString svgPng = base + QStringLiteral(".svg.png");
        // An SVG may leave its background transparent, so white is asked for; the checks for white
        // would otherwise depend on how clear pixels are read.
        const Run svg
            = run(QStringLiteral("rsvg-convert"),
                  {base + QStringLiteral(".svg"), QStringLiteral("-b"), QStringLiteral("white"), QStringLiteral("-w"),
                   QStringLiteral("300"), QStringLiteral("-h"), QStringLiteral("200"), QStringLiteral("-o"), svgPng});
        QVERIFY2(svg.exitCode == 0, svg.output.constData());
        const QImage svgImage(svgPng);
        QCOMPARE(svgImage.size(), QSize(300, 200));
        checkOutlinesAt(onPaper(svgImage), QRectF(40, 40, 300, 200), svgPng);
        // A failed assert, a missing module or an unreadable file all end Python with a status
        // other than 0. At least two polylines are expected because the picture has two separate
        // shapes.
        const Run dxf = run(QStringLiteral("/usr/bin/python3"),
                            {QStringLiteral("-c"),
                             QStringLiteral("import sys, ezdxf\n"
                                            "doc = ezdxf.readfile(sys.argv[1])\n"
                                            "n = len(doc.modelspace().query('POLYLINE'))\n"
                                            "assert n >= 2, n\n"),
                             base + QStringLiteral(".dxf")});
        QVERIFY2(dxf.exitCode == 0, dxf.output.constData());
    }
};

QTEST_MAIN(SessionTest)
#include "app_session_xvfb_test.moc"
