// Help ▸ Manual and the import's signs: the manual page rendered from the copy the program carries,
// the busy bar while any reader decodes, and the highlight of the drop target while a file is dragged
// over the picture.
#include "AppTestSupport.h"
#include "CIRespondMouseView.h"
#include "ManualPage.h"
#include "RootViewController.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QDragEnterEvent>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QMimeData>
#include <QPainter>
#include <QPdfWriter>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>

namespace {
// The page's words as a reader sees them, without the markup.
QString plainText(const QString& html)
{
    // Loading the markup into a document resolves entities and joins wrapped lines, so tests can
    // look for words without knowing the tags around them.
    QTextDocument document;
    document.setHtml(html);
    return document.toPlainText();
}

QString pdfFixture(const QTemporaryDir& dir)
{
    const QString path = dir.filePath(QStringLiteral("page.pdf"));
    QPdfWriter writer(path);
    // The page is 40 by 30 points. The writer's default resolution is 1200 dots per inch, so the
    // 200 units filled below come to about 12 points and blacken just a part of it.
    writer.setPageSize(QPageSize(QSizeF(40, 30), QPageSize::Point));
    QPainter painter(&writer);
    painter.fillRect(QRect(0, 0, 200, 200), Qt::black);
    // On return the painter is destroyed before the writer, being declared after it, and that ends
    // the document, so the caller finds a complete file.
    return path;
}

QString svgFixture(const QTemporaryDir& dir)
{
    const QString path = dir.filePath(QStringLiteral("shape.svg"));
    QFile svg(path);
    if (svg.open(QIODevice::WriteOnly))
        svg.write("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"30\" height=\"20\">"
                  "<rect x=\"5\" y=\"5\" width=\"10\" height=\"10\"/></svg>");
    // The file is closed when svg goes out of scope, so the text is on disk by the time the caller
    // opens the path.
    return path;
}

// Sends the area a drag of urls, as the system does when a file is dragged over it.
void dragOver(QWidget* area, const QList<QUrl>& urls)
{
    // The data and the event can live on the stack because sendEvent() delivers before it returns.
    // Nothing may keep a pointer to them afterwards.
    QMimeData data;
    data.setUrls(urls);
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(area, &enter);
}

// Finds the widget by object name on every call and gives null if there is none; the first check
// of the drag test covers that case.
QWidget* highlight(const RootViewController* c)
{
    return c->widgets().m_respondMouseView->findChild<QWidget*>(QStringLiteral("dropHighlight"));
}
} // namespace

// Rendering is tested on strings alone, while the window tests drive a fresh window through its
// menu action, import call or drag events. The fixture picture is written once and shared.
class HelpTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QTranslator m_translator;
    // Set in initTestCase(), which QtTest runs before any data function, so the rows for dragging
    // can already use the path.
    QString m_shapes;

private slots:
    void initTestCase()
    {
        setUpDesktopTest(*qApp, m_translator, m_dir);
        m_shapes = writeFixture(m_dir, QStringLiteral("shapes.png"), shapesImage());
    }
    // Runs before every test function and data row, so settings stored by one window do not reach
    // the next.
    void init() { resetSettings(); }

    // Each row pairs a piece of roff with a fragment that must occur in the result. The fragments
    // leave out the surrounding page, so they may begin or end in the middle of an element.
    void manualRequestsBecomeHtml_data()
    {
        QTest::addColumn<QString>("roff");
        QTest::addColumn<QString>("html");
        QTest::newRow("title") << ".TH QUILLMARK 1 \"December 2026\""
                               << "<h1>QUILLMARK</h1>";
        QTest::newRow("section") << ".SH SEE ALSO"
                                 << "<h2>SEE ALSO</h2>";
        QTest::newRow("subsection") << ".SS \"Pen plotters\""
                                    << "<h3>Pen plotters</h3>";
        QTest::newRow("bold line") << ".B quillmark convert"
                                   << "<b>quillmark convert</b>";
        // The arguments of .BR alternate between bold and roman and are joined without spaces. The
        // one space in the result comes from the quoted \", \" argument, and \\- turns into a
        // plain hyphen.
        QTest::newRow("alternating fonts, no spaces between") << ".BR \\-m \", \" \\-\\-mode"
                                                              << "<b>-m</b>, <b>--mode</b>";
        QTest::newRow("italic then roman") << ".IR INPUT ..."
                                           << "<i>INPUT</i>...";
        QTest::newRow("inline fonts") << "at \\fIX\\fR pixels"
                                      << "at <i>X</i> pixels";
        // \\fP returns to the font in use before \\fB, here roman, so the bold ends after the
        // first word.
        QTest::newRow("previous font") << "\\fBbold\\fP plain"
                                       << "<b>bold</b> plain";
        // After C++ unescaping the renderer sees \\(mu and \\('e, which name the multiplication
        // sign and the accented e.
        QTest::newRow("named characters") << "3 \\(mu 4, B\\('ezier"
                                          << "3 × 4, Bézier";
        QTest::newRow("markup in text is text") << "a <b> & c"
                                                << "a &lt;b&gt; &amp; c";
        // \\e prints a backslash and \\& prints nothing, so only one backslash is left between the
        // colon and the x.
        QTest::newRow("backslash and zero-width") << "C:\\e\\&x"
                                                  << "C:\\x";
        // The line after .TP is the tag and the text after it is the body, which goes into an
        // indented paragraph of its own. The fragment spans the border between the two.
        QTest::newRow("tagged paragraph") << ".TP\n.B \\-q\nSays nothing."
                                          << "<b>-q</b></p><p style=\"margin-left:32px; margin-top:0\">Says nothing.";
        // Between .nf and .fi the line breaks are kept, unlike in running text, where lines are
        // joined.
        QTest::newRow("no-fill block") << ".nf\nline one\nline two\n.fi"
                                       << "line one\nline two\n</pre>";
    }
    void manualRequestsBecomeHtml()
    {
        QFETCH(QString, roff);
        QFETCH(QString, html);
        const QString rendered = manualPageHtml(roff);
        // The whole rendered page is printed on failure, since the missing fragment alone would
        // not show what came out instead.
        QVERIFY2(rendered.contains(html), qPrintable(rendered));
    }
    void manualDropsCommentsAndUnknownRequestsKeepsText()
    {
        const QString text = plainText(
            manualPageHtml(QStringLiteral(".\\\" a comment\n.ad l\n.hy 0\nKept words.\n.UNKNOWN x\nMore words.")));
        QVERIFY(!text.contains(QStringLiteral("comment")));
        QVERIFY(!text.contains(QStringLiteral("UNKNOWN")));
        // The unknown request between the two lines disappears without breaking the paragraph, so
        // they are filled into one line with a single space.
        QVERIFY(text.contains(QStringLiteral("Kept words. More words.")));
    }

    // The program carries the manual page the package installs, so a build tree shows it too, and
    // every option of the page reaches the window.
    void helpManualShowsTheInstalledPage()
    {
        // QM_TEST_FIXTURES is a string literal joined to the rest at compile time, and cleanPath()
        // folds the three steps up into a plain path.
        QFile installed(QDir::cleanPath(QStringLiteral(QM_TEST_FIXTURES "/../../../dist/linux/quillmark.1")));
        QVERIFY(installed.open(QIODevice::ReadOnly));
        // The full text is compared, so a copy carried by the program that lags behind the page on
        // disk fails here.
        QCOMPARE(manualPageText(), QString::fromUtf8(installed.readAll()));

        TestWindow w = makeTestWindow();
        w.controller->widgets().m_menuItemManual->trigger();
        auto* manual = w.window->findChild<QDialog*>(QStringLiteral("manualWindow"));
        QVERIFY(manual && manual->isVisible());
        // Read back from the browser widget, so the words checked are those on display and not the
        // HTML handed to it.
        const QString shown = manual->findChild<QTextBrowser*>()->toPlainText();
        for (const char* words : {"NAME", "SYNOPSIS", "quillmark convert", "--gcode", "--cut-lines", "Bézier"})
            QVERIFY2(shown.contains(QString::fromUtf8(words)), words);
        // A leftover font escape or .TP would mean that raw roff reached the reader.
        QVERIFY(!shown.contains(QStringLiteral("\\f")));
        QVERIFY(!shown.contains(QStringLiteral(".TP")));
        // A second request raises the window that is open.
        w.controller->widgets().m_menuItemManual->trigger();
        // A window made anew for each request would be counted twice here.
        QCOMPARE(w.window->findChildren<QDialog*>(QStringLiteral("manualWindow")).size(), 1);
    }

    // Every reader decodes on the worker: the busy bar shows from the request until the answer.
    void busyBarShowsWhileEachReaderDecodes_data()
    {
        // The kind is also the file extension, except for \"broken\", which stands for a file that
        // no reader can decode.
        QTest::addColumn<QString>("kind");
        QTest::newRow("png") << "png";
        QTest::newRow("jpg") << "jpg";
        QTest::newRow("bmp") << "bmp";
        QTest::newRow("svg") << "svg";
        QTest::newRow("pdf") << "pdf";
        QTest::newRow("unreadable") << "broken";
    }
    void busyBarShowsWhileEachReaderDecodes()
    {
        QFETCH(QString, kind);
        QString path;
        if (kind == QLatin1String("svg"))
            path = svgFixture(m_dir);
        else if (kind == QLatin1String("pdf"))
            path = pdfFixture(m_dir);
        else if (kind == QLatin1String("broken")) {
            // The name ends in .png but the contents are text, so the file looks importable and
            // fails in the decoding.
            path = m_dir.filePath(QStringLiteral("broken.png"));
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("not a picture");
        } else {
            path = m_dir.filePath(QStringLiteral("shapes.") + kind);
            // save() picks the format from the extension, so one picture serves the png, jpg and
            // bmp rows.
            QVERIFY(shapesImage().save(path));
        }
        TestWindow w = makeTestWindow();
        RootViewController* c = w.controller;
        // The spy is set up before the request, so an answer cannot slip past it.
        QSignalSpy finished(c, &RootViewController::importFinished);
        c->importBitmap(path);
        // The answer comes through the event loop, so this holds however fast the reader is.
        QVERIFY(c->widgets().m_progressIndicator->isVisibleTo(c));
        QCOMPARE(c->widgets().m_processStateLabel->text(), QStringLiteral("Reading the image..."));
        QVERIFY(finished.wait(10000));
        // The signal's first argument tells whether the import succeeded. An unreadable file must
        // still be answered, with false, or the busy bar would have no end.
        QCOMPARE(finished.at(0).at(0).toBool(), kind != QLatin1String("broken"));
        // Retried for a while, because the bar may be hidden a little after the signal arrives.
        QTRY_VERIFY(!c->widgets().m_progressIndicator->isVisibleTo(c));
    }

    // The picture area shows itself as the drop target while an importable file is over it.
    void dropTargetIsHighlightedWhileAFileIsDraggedOver_data()
    {
        QTest::addColumn<QList<QUrl>>("urls");
        QTest::addColumn<bool>("shown");
        const QUrl picture = QUrl::fromLocalFile(m_shapes);
        QTest::newRow("one image file") << QList<QUrl>{picture} << true;
        QTest::newRow("a text file") << QList<QUrl>{QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("a.txt")))}
                                     << false;
        // The same picture twice: the type is fine, so it is the number of files that rules this
        // drag out.
        QTest::newRow("two files") << QList<QUrl>{picture, picture} << false;
        // The address ends in .png, but it is not a local file, so the extension alone must not be
        // enough.
        QTest::newRow("a web address") << QList<QUrl>{QUrl(QStringLiteral("https://example.org/a.png"))} << false;
    }
    void dropTargetIsHighlightedWhileAFileIsDraggedOver()
    {
        QFETCH(QList<QUrl>, urls);
        QFETCH(bool, shown);
        TestWindow w = makeTestWindow();
        QWidget* area = w.controller->widgets().m_respondMouseView;
        // The highlight has to exist, hidden, before any drag; otherwise the later checks would go
        // through a null pointer.
        QVERIFY(highlight(w.controller) && !highlight(w.controller)->isVisible());
        dragOver(area, urls);
        QCOMPARE(highlight(w.controller)->isVisible(), shown);
        // What the user sees and what the drag is told must agree, so acceptance is checked along
        // with the highlight.
        QCOMPARE(w.controller->widgets().m_respondMouseView->dragAccepted(), shown);
        if (shown)
            QCOMPARE(highlight(w.controller)->geometry(), area->rect());
        // The leave event is sent in the refused rows as well, where it must not bring the
        // highlight up.
        QDragLeaveEvent leave;
        QApplication::sendEvent(area, &leave);
        QVERIFY(!highlight(w.controller)->isVisible());
    }
    void droppingHidesTheHighlightAndImports()
    {
        TestWindow w = makeTestWindow();
        QWidget* area = w.controller->widgets().m_respondMouseView;
        dragOver(area, {QUrl::fromLocalFile(m_shapes)});
        QVERIFY(highlight(w.controller)->isVisible());
        QSignalSpy finished(w.controller, &RootViewController::importFinished);
        // The drop needs its own data, because the data used by dragOver() is gone once that
        // function returns.
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(m_shapes)});
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(area, &drop);
        // Checked before the event loop runs again, so the highlight must go with the drop itself
        // and not with the end of the import.
        QVERIFY(!highlight(w.controller)->isVisible());
        QVERIFY(finished.wait(10000));
        QCOMPARE(finished.at(0).at(0).toBool(), true);
    }
};

QTEST_MAIN(HelpTest)
#include "app_help_test.moc"
