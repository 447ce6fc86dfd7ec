// The window's small promises: the export dialog proposes the current picture's name whole, Auto shows
// the cutoff it chose, the colour number takes what the command line takes, the controls have their
// titles from the first frame, the how-to-use prompt keeps out of the way, and an empty result is told
// one way with Export disabled.
#include "AppTestSupport.h"
#include "EngineCallbacks.h"
#include "ExportPanel.h"
#include "RootViewController.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTabBar>
#include <QTest>
#include <QUrl>

#include <thread>

namespace {
void deliverFromWorker(const std::vector<TraceResult>& results)
{
    std::thread([&results] { PostVectorizationNotification(results); }).join();
}

// A layer with one outline, and one that the speckle filter emptied.
TraceResult squareLayer()
{
    TraceResult layer;
    TracePath path;
    TraceCurve start;
    start.nType = 1;
    start.pt1 = {2, 2};
    path.curves.push_back(start);
    const TracePoint corners[] = {{2, 2}, {20, 2}, {20, 14}, {2, 14}};
    for (int i = 0; i < 4; ++i) {
        TraceCurve edge;
        edge.nType = 2;
        edge.pt1 = corners[i];
        edge.pt2 = corners[(i + 1) % 4];
        path.curves.push_back(edge);
    }
    layer.paths.push_back(path);
    return layer;
}

// A picture of two grey levels, dark on the left: Otsu's cutoff falls between them, far from 128.
QImage twoGreys(int dark, int light)
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(QColor(light, light, light));
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width() / 2; ++x)
            image.setPixelColor(x, y, QColor(dark, dark, dark));
    return image;
}

QLineEdit* nameEdit(const RootViewController* c)
{
    return c->exportPanel()->savePanel()->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
}
} // namespace

class DetailsTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QTranslator m_translator;
    QString m_shapes;

private slots:
    void initTestCase()
    {
        setUpDesktopTest(*qApp, m_translator, m_dir);
        m_shapes = writeFixture(m_dir, QStringLiteral("shapes.png"), shapesImage());
    }
    void init() { resetSettings(); }

    // Each name is proposed whole and comes back as the file chosen; only the characters that the
    // dialog would split on or hide are replaced, visibly.
    void oddNamesSurviveTheExportDialog_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("proposed");
        QTest::newRow("plain") << "logo"
                               << "logo.pdf";
        QTest::newRow("double quotes") << "say \"hi\" now"
                                       << "say 'hi' now.pdf";
        QTest::newRow("only a quote") << "\""
                                      << "'.pdf";
        QTest::newRow("newline") << "two\nlines"
                                 << "two_lines.pdf";
        QTest::newRow("tab and escape") << "a\tb\x1b"
                                        << "a_b_.pdf";
        QTest::newRow("wildcards") << "star*and?mark"
                                   << "star*and?mark.pdf";
        QTest::newRow("brackets and backslash") << "[x] back\\slash"
                                                << "[x] back\\slash.pdf";
        QTest::newRow("spaces kept") << "  two  spaces "
                                     << "  two  spaces .pdf";
        QTest::newRow("leading dash") << "-dash"
                                      << "-dash.pdf";
        QTest::newRow("non-Latin and emoji") << "café ロゴ 🎨"
                                             << "café ロゴ 🎨.pdf";
        QTest::newRow("dots inside") << "v1.2.final"
                                     << "v1.2.final.pdf";
    }
    void oddNamesSurviveTheExportDialog()
    {
        QFETCH(QString, base);
        QFETCH(QString, proposed);
        QDir().mkpath(m_dir.filePath(QStringLiteral("odd")));
        const QString picture
            = writeFixture(m_dir, QStringLiteral("odd/") + base + QStringLiteral(".png"), shapesImage());
        TestWindow w = makeTestWindow();
        RootViewController* c = w.controller;
        QVERIFY(importAndWait(c, picture));
        c->exportVector();
        QCOMPARE(nameEdit(c)->text(), proposed);
        QFileDialog* panel = c->exportPanel()->savePanel();
        panel->setDirectory(m_dir.path());
        QFile::remove(m_dir.filePath(proposed));
        static_cast<QDialog*>(panel)->accept();
        const ExportPanel::Choice choice = c->exportPanel()->choice();
        QCOMPARE(QFileInfo(choice.path).fileName(), proposed);
        QCOMPARE(QFileInfo(choice.path).absolutePath(), QFileInfo(m_dir.path()).absoluteFilePath());
    }

    // The name follows the picture shown: a second import, a picture pasted, a file pasted.
    void suggestedNameFollowsTheCurrentPicture()
    {
        const QString second = writeFixture(m_dir, QStringLiteral("second.png"), shapesImage(50, 40));
        const QString copied = writeFixture(m_dir, QStringLiteral("copied file.png"), shapesImage(30, 20));
        TestWindow w = makeTestWindow();
        RootViewController* c = w.controller;
        QVERIFY(importAndWait(c, m_shapes));
        c->exportVector();
        QCOMPARE(nameEdit(c)->text(), QStringLiteral("shapes.pdf"));
        c->exportPanel()->savePanel()->reject();

        QVERIFY(importAndWait(c, second));
        c->exportVector();
        QCOMPARE(nameEdit(c)->text(), QStringLiteral("second.pdf"));
        c->exportPanel()->savePanel()->reject();

        QSignalSpy finished(c, &RootViewController::importFinished);
        QGuiApplication::clipboard()->setImage(shapesImage(24, 24));
        c->pasteImage();
        QVERIFY(finished.wait(10000));
        QCOMPARE(c->traceImageRecord().nWidth, 24);
        c->exportVector();
        QCOMPARE(nameEdit(c)->text(), QStringLiteral("pasted.pdf"));
        c->exportPanel()->savePanel()->reject();

        auto* files = new QMimeData;
        files->setUrls({QUrl::fromLocalFile(copied)});
        QGuiApplication::clipboard()->setMimeData(files);
        c->pasteImage();
        QVERIFY(finished.wait(10000));
        QCOMPARE(c->traceImageRecord().nWidth, 30);
        c->exportVector();
        QCOMPARE(nameEdit(c)->text(), QStringLiteral("copied file.pdf"));
        c->exportPanel()->savePanel()->reject();
    }

    // Black and White and Line art with Auto show the cutoff the preview cut at; unticking Auto
    // starts the manual cutoff there.
    void autoCutoffShowsItsValue_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("dark");
        QTest::addColumn<int>("light");
        QTest::newRow("black and white, dark picture") << int(kRowBlackWhite) << 20 << 70;
        QTest::newRow("black and white, light picture") << int(kRowBlackWhite) << 190 << 240;
        QTest::newRow("line art") << int(kRowLineArt) << 30 << 90;
    }
    void autoCutoffShowsItsValue()
    {
        QFETCH(int, row);
        QFETCH(int, dark);
        QFETCH(int, light);
        const QString picture = writeFixture(m_dir, QStringLiteral("greys.png"), twoGreys(dark, light));
        TestWindow w = makeTestWindow();
        RootViewController* c = w.controller;
        QVERIFY(c->widgets().m_buttonCheckBoxCutoffAuto->isChecked());
        modeButton(c, row)->click();
        QVERIFY(importAndWaitForPreview(c, picture));
        startVectorTimer(c).stop();
        // A pixel at Otsu's level is black: the cutoff is above the dark level, at most the light one.
        const int chosen = c->widgets().m_spinBlackWhiteCutoff->value();
        QVERIFY2(chosen > dark && chosen <= light, qPrintable(QString::number(chosen)));
        QCOMPARE(chosen, int(blackWhiteCutoffUsed(c->engine())));
        QCOMPARE(c->widgets().m_sliderBlackWhiteCutoff->value(), chosen);
        QCOMPARE(c->settings().blackWhiteCutoff, kBlackWhiteCutoffAuto);

        c->widgets().m_buttonCheckBoxCutoffAuto->click();
        QCOMPARE(c->settings().blackWhiteCutoff, chosen);
        QVERIFY(c->widgets().m_spinBlackWhiteCutoff->isEnabled());
        QCOMPARE(c->widgets().m_spinBlackWhiteCutoff->value(), chosen);
        QVERIFY(QTest::qWaitFor([c] { return startVectorTimer(c).isActive(); }, 10000));
        QCOMPARE(int(blackWhiteCutoffUsed(c->engine())), chosen);
    }

    // The colour number is typed as the command line takes it: 1 to 256.
    void colourNumberTakesTheCommandLineRange_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("taken");
        QTest::newRow("256") << "256" << 256;
        QTest::newRow("1") << "1" << 1;
        QTest::newRow("above the range stops at its end") << "300" << 30;
        QTest::newRow("64") << "64" << 64;
    }
    void colourNumberTakesTheCommandLineRange()
    {
        QFETCH(QString, typed);
        QFETCH(int, taken);
        TestWindow w = makeTestWindow();
        RootViewController* c = w.controller;
        modeButton(c, kRowColor)->click();
        QSpinBox* box = c->widgets().m_spinColorModeColorNumber;
        QCOMPARE(box->minimum(), kColorModeColorNumber.minimum);
        QCOMPARE(box->maximum(), 256);
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, typed);
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(box->value(), taken);
        QCOMPARE(c->settings().colorModeColorNumber, taken);
        QCOMPARE(c->widgets().m_sliderColorModeColorNumber->value(), taken);
    }

    // Right after construction, before the delayed set-up has run, every control has its title.
    void titlesArePresentFromTheFirstFrame()
    {
        QMainWindow window;
        auto* c = new RootViewController(&window);
        QVERIFY(initDataTimer(c).isActive());
        const MainWindowWidgets& ui = c->widgets();
        for (QAbstractButton* button : ui.m_radioGroup->buttons())
            QVERIFY2(!button->text().isEmpty(), "a mode without its title");
        for (QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
            if (qobject_cast<QCheckBox*>(button) || qobject_cast<QPushButton*>(button))
                QVERIFY2(!button->text().isEmpty(), qPrintable(button->objectName()));
        }
        for (QLabel* label :
             {ui.m_labelFile, ui.m_labelMode, ui.m_labelThreshold, ui.m_labelColorNumber, ui.m_labelSmoothRadius,
              ui.m_labelCutoff, ui.m_labelSpeckle, ui.m_labelCorners, ui.m_labelTolerance, ui.m_labelPrecision,
              ui.m_labelDetail, ui.m_labelPreset, ui.m_labelPalette})
            QVERIFY2(!label->text().isEmpty(), "a label without its title");
        for (int tab = 0; tab < ui.m_tabView->count(); ++tab)
            QVERIFY(!ui.m_tabView->tabText(tab).isEmpty());
        QCOMPARE(ui.m_buttonImport->text(), QStringLiteral("Import an Image"));
        QCOMPARE(ui.m_tabView->tabText(2), QStringLiteral("Result"));
        QVERIFY(!ui.m_buttonImport->toolTip().isEmpty());
        QVERIFY(!ui.m_comboPreset->currentText().isEmpty());
        c->initData();
        QCOMPARE(ui.m_buttonImport->text(), QStringLiteral("Import an Image"));
    }

    // Offered by itself once, never over a picture given at the start; always in the Help menu.
    void howToUseIsOfferedAtTheFirstStartOnly()
    {
        resetSettings(true);
        {
            TestWindow first = makeTestWindow();
            QMessageBox* box = alertHowToUseBox(first.controller);
            QVERIFY2(box && box->isVisible(), "the first start offers it");
            QVERIFY(QSettings().value(QStringLiteral("HowToUse")).toBool());
            box->buttons().first()->click();
            QTRY_VERIFY(!alertHowToUseBox(first.controller));
        }
        TestWindow second = makeTestWindow();
        QVERIFY(!alertHowToUseBox(second.controller));
        second.controller->widgets().m_menuItemHowToUse->trigger();
        QVERIFY(alertHowToUseBox(second.controller) && alertHowToUseBox(second.controller)->isVisible());
    }
    void howToUseNeverCoversAPictureGivenAtTheStart()
    {
        resetSettings(true);
        QMainWindow window;
        auto* c = new RootViewController(&window);
        window.show();
        QSignalSpy finished(c, &RootViewController::importFinished);
        // As runMainWindow does with the picture named on the command line.
        c->importBitmap(m_shapes);
        c->initData();
        QVERIFY(finished.wait(10000));
        QVERIFY(!alertHowToUseBox(c));
        // Not offered, so a later start without a picture still offers it.
        QVERIFY(!QSettings().value(QStringLiteral("HowToUse")).toBool());
    }

    // An empty result, with no layer or with layers that lost every outline, says the one text in
    // the state and in an export's message, and Export is disabled until a result has outlines.
    void emptyResultIsToldOneWay_data()
    {
        QTest::addColumn<int>("layers");
        QTest::newRow("no layer") << 0;
        QTest::newRow("a layer without outlines") << 1;
        QTest::newRow("three layers without outlines") << 3;
    }
    void emptyResultIsToldOneWay()
    {
        QFETCH(int, layers);
        TestWindow w = makeTestWindow();
        RootViewController* c = w.controller;
        QVERIFY(importAndWaitForPreview(c, m_shapes));
        startVectorTimer(c).stop();
        QVERIFY(c->widgets().m_buttonExport->isEnabled());
        c->updateProcessStateOnMainThread(kStateTraceBegins);
        deliverFromWorker(std::vector<TraceResult>(size_t(layers)));
        QCoreApplication::processEvents();
        c->updateProcessStateOnMainThread(kStateTraceEnds);
        const QString empty = QStringLiteral("Nothing to trace with these settings.");
        QCOMPARE(c->widgets().m_processStateLabel->text(), empty);
        QVERIFY(!c->widgets().m_buttonExport->isEnabled());
        QVERIFY(!c->widgets().m_menuItemExport->isEnabled());

        const QString path = m_dir.filePath(QStringLiteral("empty.pdf"));
        QFile::remove(path);
        c->exportVector();
        c->exportPanel()->savePanel()->selectFile(path);
        static_cast<QDialog*>(c->exportPanel()->savePanel())->accept();
        QVERIFY(!QFile::exists(path));
        QVERIFY(errorBox(c) && errorBox(c)->isVisible());
        QCOMPARE(errorBox(c)->text(), empty);
        errorBox(c)->close();

        // A result with an outline enables Export and is complete again.
        c->updateProcessStateOnMainThread(kStateTraceBegins);
        deliverFromWorker({squareLayer()});
        QCoreApplication::processEvents();
        c->updateProcessStateOnMainThread(kStateTraceEnds);
        // Its end state is shown once it is drawn.
        QTRY_COMPARE(c->widgets().m_processStateLabel->text(), QStringLiteral("Image vectorization completed."));
        QVERIFY(c->widgets().m_buttonExport->isEnabled());
    }
};

QTEST_MAIN(DetailsTest)
#include "app_details_test.moc"
