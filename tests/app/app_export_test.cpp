// The export flow and the prompts: the format choice, the writers it selects, cancelling, the
// rating prompt after exports, the stored answers and the store review page.
#include "AppTestSupport.h"
#include "CIPDFView.h"
#include "EngineCallbacks.h"
#include "RootViewController.h"
#include "OutputFormat.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QProgressBar>
#include <QSettings>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>

#include <thread>

// Receives the addresses handed to the system.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    // Addresses in order of arrival. ExportTest::init empties the list, so a test sees only those
    // it caused itself.
    QList<QUrl> opened;
public slots:
    // QDesktopServices calls this slot by its name, given as a string in initTestCase. Renaming it
    // would still compile, but the addresses would no longer arrive.
    void open(const QUrl& url) { opened << url; }
};

namespace {
// The project's page the rating tests are given: the build's metadata declares none, and the rate
// command and prompt are there only with one.
const char* const kTestPage = "appstream://org.quillmark.Quillmark";

// Builds one layer holding a single closed outline of five curves: a start of type 1 that sets
// only pt1, then four edges of type 2.
TraceResult square()
{
    TraceResult layer;
    TracePath path;
    const float pts[4][2] = {{4, 4}, {40, 4}, {40, 30}, {4, 30}};
    TraceCurve start;
    start.nType = 1;
    start.pt1 = {pts[0][0], pts[0][1]};
    path.curves.push_back(start);
    for (int i = 1; i <= 4; ++i) {
        TraceCurve line;
        line.nType = 2;
        line.pt1 = {pts[i - 1][0], pts[i - 1][1]};
        // The index wraps so that the last edge closes the outline: for i = 4 it runs from corner
        // 3, (4, 30), to corner 0, (4, 4).
        line.pt2 = {pts[i % 4][0], pts[i % 4][1]};
        path.curves.push_back(line);
    }
    layer.paths.push_back(path);
    return layer;
}

// Finds the name field by the object name it has inside Qt's own file dialog. A native dialog has
// no such child, and the result would be null.
QLineEdit* nameEdit(QFileDialog* panel)
{
    return panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
}

// Compares the whole text, so a mnemonic or a changed wording means no match. Returns null then,
// which ratingAnswers checks before it clicks.
QAbstractButton* buttonNamed(QMessageBox* box, const QString& text)
{
    for (QAbstractButton* b : box->buttons())
        if (b->text() == text)
            return b;
    return nullptr;
}

// Reads at most n bytes, fewer if the file is shorter. A file that cannot be opened gives an empty
// array, which no expected beginning in these tests equals.
QByteArray head(const QString& path, int n)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.read(n);
}
} // namespace

// Takes the export from the dialog to the file and on to the rating prompt. Most tests start from
// windowWithResult, which hands the window a ready-made outline, so they do not depend on a real
// trace. confirmExport stops at the moment the dialog is accepted, for tests that look at the
// running export; exportTo also waits for its end. init declares a project page for every test,
// because without one the rating command and prompt stay away.
class ExportTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QTranslator m_translator;
    QString m_shapes;
    // Registered with QDesktopServices for the whole run, hence a member and not a local of
    // initTestCase.
    UrlRecorder m_urls;

    // A window with an imported image and a displayed result.
    TestWindow windowWithResult()
    {
        // Gives back the window even when the import fails or the wait runs out, because QVERIFY
        // cannot be used in a function that returns a value. The caller's own checks then fail for
        // want of a result.
        TestWindow w = makeTestWindow();
        if (!importAndWaitForPreview(w.controller, m_shapes))
            return w;
        // Without this the engine's own trace could start and replace the square.
        startVectorTimer(w.controller).stop();
        // Posted from a thread of its own, which has ended before the wait begins. The results
        // arrive through the window's event loop, so the wait below has to run it.
        std::thread([] { PostVectorizationNotification({square()}); }).join();
        (void)QTest::qWaitFor(
            [&] {
                // Both conditions are needed: the results must be stored and the third tab,
                // Result, must be in front.
                return !w.controller->traceResults().empty() && w.controller->widgets().m_tabView->currentIndex() == 2;
            },
            10000);
        return w;
    }

    // Opens the export dialog, chooses format and confirms path, without waiting for the writing.
    static void confirmExport(RootViewController* c, const QString& format, const QString& path)
    {
        QFile::remove(path); // the dialog would ask before replacing it
        c->exportVector();
        QFileDialog* panel = c->exportPanel()->savePanel();
        c->exportPanel()->encodingPopUp()->setCurrentText(format);
        // Setting the combo box from code does not emit its activated signal, so the handler is
        // called directly.
        c->pressPopUpButton();
        // The path comes after the format, because choosing a format rewrites the extension of the
        // name. In the opposite order named.pdf would turn into named.svg when svg is chosen.
        panel->selectFile(path);
        // QFileDialog makes accept protected while it is public in QDialog. The call is virtual,
        // so the file dialog's own version still runs.
        static_cast<QDialog*>(panel)->accept();
    }

    // Exports as confirmExport does and waits until the export worker has answered.
    static void exportTo(RootViewController* c, const QString& format, const QString& path)
    {
        confirmExport(c, format, path);
        // An export that was refused leaves the exporter idle, so this returns at once and the
        // caller can look at the message. If the wait fails, QVERIFY leaves only this helper; the
        // test is marked as failed but its remaining lines still run.
        QVERIFY(QTest::qWaitFor([c] { return !resultExporter(c)->isBusy(); }, 20000));
    }

private slots:
    void initTestCase()
    {
        setUpDesktopTest(*qApp, m_translator, m_dir);
        m_shapes = writeFixture(m_dir, QStringLiteral("shapes.png"), shapesImage());
        // Sends addresses of this scheme to the recorder instead of to a program on the desktop.
        QDesktopServices::setUrlHandler(QStringLiteral("appstream"), &m_urls, "open");
    }
    void init()
    {
        // The reset comes first; run after the write below, it would take the page's address away
        // again.
        resetSettings();
        QSettings settings;
        settings.setValue(QStringLiteral("StoreAddress"), QLatin1String(kTestPage));
        settings.sync();
        m_urls.opened.clear();
    }

    void extensionFollowsTheFormatChoice()
    {
        TestWindow w = makeTestWindow();
        RootViewController* c = w.controller;
        // The second round shows that the dialog opens with pdf again although the first one ended
        // on eps.
        for (int round = 0; round < 2; ++round) {
            c->exportVector();
            QFileDialog* panel = c->exportPanel()->savePanel();
            QVERIFY(panel && panel->isVisible());
            QCOMPARE(panel->windowModality(), Qt::WindowModal);
            QCOMPARE(c->exportPanel()->encodingPopUp()->count(), 7);
            QCOMPARE(c->exportPanel()->encodingPopUp()->currentText(), QStringLiteral("pdf"));
            QCOMPARE(panel->defaultSuffix(), QStringLiteral("pdf"));
            nameEdit(panel)->setText(QStringLiteral("drawing.pdf"));
            struct Step {
                QString format;
                QString suffix;
                QString name;
            };
            // Each step starts from the name the previous one left, so drawing.pdf becomes
            // drawing.dxf, then drawing.svg. For hpgl the suffix differs from the format's name:
            // it is plt.
            const QList<Step> steps
                = {{"dxf", "dxf", "drawing.dxf"},       {"svg", "svg", "drawing.svg"}, {"hpgl", "plt", "drawing.plt"},
                   {"gcode", "gcode", "drawing.gcode"}, {"ai", "ai", "drawing.ai"},    {"eps", "eps", "drawing.eps"}};
            for (const Step& step : steps) {
                c->exportPanel()->encodingPopUp()->setCurrentText(step.format);
                c->pressPopUpButton();
                QCOMPARE(panel->defaultSuffix(), step.suffix);
                QCOMPARE(nameEdit(panel)->text(), step.name);
                QVERIFY(panel->nameFilters().first().contains(QStringLiteral("*.") + step.suffix));
            }
            panel->reject();
        }
    }

    void dialogShowsTheTypesOfTheChosenFormat_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("nameFilter");
        QTest::addColumn<QString>("suffix");
        // The filter lists the chosen format's own extensions first and the others after them in
        // the order of the combo box. Two formats own two extensions, plt and hpgl, gcode and nc,
        // and the first of them is the default suffix.
        QTest::newRow("pdf")
            << 0 << "pdf"
            << "pdf, svg, ai, dxf, eps, plt, hpgl, gcode, nc (*.pdf *.svg *.ai *.dxf *.eps *.plt *.hpgl *.gcode *.nc)"
            << "pdf";
        QTest::newRow("svg")
            << 1 << "svg"
            << "svg, pdf, ai, dxf, eps, plt, hpgl, gcode, nc (*.svg *.pdf *.ai *.dxf *.eps *.plt *.hpgl *.gcode *.nc)"
            << "svg";
        QTest::newRow("ai")
            << 2 << "ai"
            << "ai, pdf, svg, dxf, eps, plt, hpgl, gcode, nc (*.ai *.pdf *.svg *.dxf *.eps *.plt *.hpgl *.gcode *.nc)"
            << "ai";
        QTest::newRow("dxf")
            << 3 << "dxf"
            << "dxf, pdf, svg, ai, eps, plt, hpgl, gcode, nc (*.dxf *.pdf *.svg *.ai *.eps *.plt *.hpgl *.gcode *.nc)"
            << "dxf";
        QTest::newRow("eps")
            << 4 << "eps"
            << "eps, pdf, svg, ai, dxf, plt, hpgl, gcode, nc (*.eps *.pdf *.svg *.ai *.dxf *.plt *.hpgl *.gcode *.nc)"
            << "eps";
        QTest::newRow("hpgl")
            << 5 << "hpgl"
            << "plt, hpgl, pdf, svg, ai, dxf, eps, gcode, nc (*.plt *.hpgl *.pdf *.svg *.ai *.dxf *.eps *.gcode *.nc)"
            << "plt";
        QTest::newRow("gcode")
            << 6 << "gcode"
            << "gcode, nc, pdf, svg, ai, dxf, eps, plt, hpgl (*.gcode *.nc *.pdf *.svg *.ai *.dxf *.eps *.plt *.hpgl)"
            << "gcode";
    }
    void dialogShowsTheTypesOfTheChosenFormat()
    {
        QFETCH(int, index);
        QFETCH(QString, format);
        QFETCH(QString, nameFilter);
        QFETCH(QString, suffix);
        TestWindow w = makeTestWindow();
        RootViewController* c = w.controller;
        c->exportVector();
        QCOMPARE(c->exportPanel()->encodingPopUp()->itemText(index), format);
        c->exportPanel()->encodingPopUp()->setCurrentIndex(index);
        c->pressPopUpButton();
        // Exactly one filter is set, and it covers all nine extensions, so the files of the other
        // formats stay listed as well.
        QCOMPARE(c->exportPanel()->savePanel()->nameFilters(), QStringList{nameFilter});
        QCOMPARE(c->exportPanel()->savePanel()->defaultSuffix(), suffix);
        c->exportPanel()->savePanel()->reject();
    }

    void typedExtensionChoosesTheFormat_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("svg") << "name.svg"
                             << "svg"
                             << "svg";
        QTest::newRow("upper-case DXF") << "NAME.DXF"
                                        << "dxf"
                                        << "dxf";
        QTest::newRow("ai") << "drawing.ai"
                            << "ai"
                            << "ai";
        QTest::newRow("eps") << "cut.eps"
                             << "eps"
                             << "eps";
        QTest::newRow("plt is HPGL") << "page.plt"
                                     << "hpgl"
                                     << "plt";
        QTest::newRow("hpgl is HPGL") << "page.hpgl"
                                      << "hpgl"
                                      << "plt";
        QTest::newRow("nc is G-code") << "job.nc"
                                      << "gcode"
                                      << "gcode";
        // The test starts with svg chosen, so svg is what an unknown or absent extension has to
        // leave in place.
        QTest::newRow("unknown extension keeps the choice") << "notes.txt"
                                                            << "svg"
                                                            << "svg";
        QTest::newRow("no extension keeps the choice") << "plain"
                                                       << "svg"
                                                       << "svg";
    }
    void typedExtensionChoosesTheFormat()
    {
        QFETCH(QString, typed);
        QFETCH(QString, format);
        QFETCH(QString, suffix);
        TestWindow w = makeTestWindow();
        RootViewController* c = w.controller;
        c->exportVector();
        c->exportPanel()->encodingPopUp()->setCurrentText(QStringLiteral("svg"));
        c->pressPopUpButton();
        // No handler is called here: the format must follow from the text change alone.
        nameEdit(c->exportPanel()->savePanel())->setText(typed);
        QCOMPARE(c->exportPanel()->encodingPopUp()->currentText(), format);
        QCOMPARE(c->exportPanel()->savePanel()->defaultSuffix(), suffix);
        // The typed name keeps an extension of the chosen format, whichever of its own it is.
        QCOMPARE(nameEdit(c->exportPanel()->savePanel())->text(), typed);
        // Qt's own type list must be absent or hidden, which leaves the format box as the one
        // place to choose a type.
        const QWidget* typeBox = c->exportPanel()->savePanel()->findChild<QWidget*>(QStringLiteral("fileTypeCombo"));
        QVERIFY(!typeBox || !typeBox->isVisible());
        c->exportPanel()->savePanel()->reject();
    }

    void dialogSuggestsTheImageNameInTheLastFolder()
    {
        TestWindow w = windowWithResult();
        RootViewController* c = w.controller;
        const QString folder = m_dir.filePath(QStringLiteral("exports"));
        QDir().mkpath(folder);
        exportTo(c, QStringLiteral("svg"), folder + QStringLiteral("/first.svg"));
        QVERIFY(QFile::exists(folder + QStringLiteral("/first.svg")));
        c->exportVector();
        // Canonical paths are compared because the temporary folder may be reached through a
        // symbolic link.
        QCOMPARE(QFileInfo(c->exportPanel()->savePanel()->directory().absolutePath()).canonicalFilePath(),
                 QFileInfo(folder).canonicalFilePath());
        // Only the folder is remembered. The name comes from the picture, not from first.svg, and
        // the format is pdf again.
        QCOMPARE(nameEdit(c->exportPanel()->savePanel())->text(), QStringLiteral("shapes.pdf"));
        c->exportPanel()->savePanel()->reject();
    }

    void cancellingWritesAndSchedulesNothing()
    {
        TestWindow w = windowWithResult();
        RootViewController* c = w.controller;
        c->exportVector();
        const QString path = m_dir.filePath(QStringLiteral("cancelled.pdf"));
        c->exportPanel()->savePanel()->selectFile(path);
        c->exportPanel()->savePanel()->reject();
        QVERIFY(!QFile::exists(path));
        // A finished export starts this timer, so an idle one shows that cancelling did not count
        // as an export.
        QVERIFY(!alertRateTimer(c).isActive());
    }

    void eachFormatWritesItsOwnContent_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("start");
        QTest::newRow("pdf") << "pdf"
                             << "out.pdf" << QByteArray("%PDF");
        QTest::newRow("ai holds PDF content") << "ai"
                                              << "out.ai" << QByteArray("%PDF");
        QTest::newRow("svg") << "svg"
                             << "out.svg" << QByteArray("<?xml");
        QTest::newRow("dxf") << "dxf"
                             << "out.dxf" << QByteArray("999");
        QTest::newRow("eps") << "eps"
                             << "out.eps" << QByteArray("%!PS-Adobe-3.0 EPSF-3.0");
        QTest::newRow("hpgl") << "hpgl"
                              << "out.plt" << QByteArray("IN;\nSP1;");
        QTest::newRow("hpgl under its other extension") << "hpgl"
                                                        << "out.hpgl" << QByteArray("IN;\nSP1;");
        QTest::newRow("gcode") << "gcode"
                               << "out.nc" << QByteArray("; Quillmark G-code");
        // The name wins over the box: svg is chosen, but the typed .pdf makes the content PDF.
        QTest::newRow("a typed extension chooses its format") << "svg"
                                                              << "named.pdf" << QByteArray("%PDF");
        QTest::newRow("bare name gets the extension") << "dxf"
                                                      << "bare" << QByteArray("999");
    }
    void eachFormatWritesItsOwnContent()
    {
        QFETCH(QString, format);
        QFETCH(QString, name);
        QFETCH(QByteArray, start);
        TestWindow w = windowWithResult();
        const QString path = m_dir.filePath(name);
        exportTo(w.controller, format, path);
        // Only the bare name gains a suffix, here .dxf from the format chosen in its row.
        const QString written = name == QLatin1String("bare") ? path + QStringLiteral(".dxf") : path;
        QVERIFY2(QFile::exists(written), qPrintable(written));
        QCOMPARE(head(written, start.size()), start);
        // A successful export schedules the rating prompt for one second later. The stored answer
        // was cleared by init, so nothing holds the prompt back.
        QVERIFY(alertRateTimer(w.controller).isActive());
        QCOMPARE(alertRateTimer(w.controller).interval(), 1000);
    }

    void ratingPromptFollowsOnlyWhileRateIsFalse_data()
    {
        QTest::addColumn<QVariant>("rate");
        QTest::addColumn<bool>("prompted");
        // An invalid QVariant stands for a key that was never written; the test then skips the
        // write. Absent and false both lead to the prompt, only true prevents it.
        QTest::newRow("never set") << QVariant() << true;
        QTest::newRow("stored false") << QVariant(false) << true;
        QTest::newRow("stored true") << QVariant(true) << false;
    }
    void ratingPromptFollowsOnlyWhileRateIsFalse()
    {
        QFETCH(QVariant, rate);
        QFETCH(bool, prompted);
        if (rate.isValid()) {
            QSettings().setValue(QStringLiteral("Rate"), rate);
            QSettings().sync();
        }
        TestWindow w = windowWithResult();
        exportTo(w.controller, QStringLiteral("pdf"), m_dir.filePath(QStringLiteral("rated.pdf")));
        QCOMPARE(alertRateTimer(w.controller).isActive(), prompted);
        if (prompted) {
            // The timer is stopped and its signal sent by hand, which saves the second of waiting
            // and keeps it from firing again. QTimer's timeout is a private signal, so it is
            // invoked by name instead of being emitted.
            alertRateTimer(w.controller).stop();
            QMetaObject::invokeMethod(&alertRateTimer(w.controller), "timeout");
            QVERIFY(alertRateBox(w.controller) && alertRateBox(w.controller)->isVisible());
            QCOMPARE(alertRateBox(w.controller)->text(), QStringLiteral("Rate the app please"));
        }
    }

    void ratingAnswers_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("rate");
        QTest::addColumn<int>("pagesOpened");
        // True means that the question is settled, so agreeing and declining both store it; only
        // agreeing opens the page. Remind me later stores false, which lets the prompt return.
        QTest::newRow("Rate it now") << "Rate it now" << true << 1;
        QTest::newRow("No, thanks") << "No, thanks" << true << 0;
        QTest::newRow("Remind me later") << "Remind me later" << false << 0;
    }
    void ratingAnswers()
    {
        QFETCH(QString, button);
        QFETCH(bool, rate);
        QFETCH(int, pagesOpened);
        TestWindow w = makeTestWindow();
        w.controller->alertRate();
        QMessageBox* box = alertRateBox(w.controller);
        QVERIFY(box);
        QCOMPARE(box->buttons().size(), 3);
        QVERIFY(!box->iconPixmap().isNull());
        QVERIFY(buttonNamed(box, button));
        buttonNamed(box, button)->click();
        // The box goes away through the event loop, so its absence is waited for and not checked
        // at once.
        QTRY_VERIFY(!alertRateBox(w.controller));
        // Opened by organisation and application name, so the test pins down where the answer is
        // stored and not merely that the default settings object finds it.
        QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Quillmark"),
                           QStringLiteral("Quillmark"));
        // A missing key would also read as false, so for Remind me later only this check shows
        // that an answer was written.
        QVERIFY(settings.contains(QStringLiteral("Rate")));
        QCOMPARE(settings.value(QStringLiteral("Rate")).toBool(), rate);
        QCOMPARE(m_urls.opened.size(), pagesOpened);
    }

    void remindMeLaterAsksAgainAtTheNextExport()
    {
        TestWindow w = windowWithResult();
        RootViewController* c = w.controller;
        c->alertRate();
        // Stores false, and the export below must therefore schedule the prompt again.
        buttonNamed(alertRateBox(c), QStringLiteral("Remind me later"))->click();
        QTRY_VERIFY(!alertRateBox(c));
        exportTo(c, QStringLiteral("pdf"), m_dir.filePath(QStringLiteral("again.pdf")));
        QVERIFY(alertRateTimer(c).isActive());
    }

    void rateCommandOpensTheProjectPageOnlyWhenThereIsOne_data()
    {
        QTest::addColumn<QVariant>("setting");
        QTest::addColumn<QString>("opened");
        QTest::newRow("no page declared: hidden, opens nothing") << QVariant() << QString();
        QTest::newRow("an address from the settings")
            << QVariant(QStringLiteral("appstream://org.example.Other")) << "appstream://org.example.Other";
    }
    void rateCommandOpensTheProjectPageOnlyWhenThereIsOne()
    {
        QFETCH(QVariant, setting);
        QFETCH(QString, opened);
        // Removes the address that init has just written, so the first row really runs without a
        // page.
        resetSettings();
        if (setting.isValid()) {
            QSettings settings;
            settings.setValue(QStringLiteral("StoreAddress"), setting);
            settings.sync();
        }
        TestWindow w = windowWithResult();
        RootViewController* c = w.controller;
        QCOMPARE(c->widgets().m_menuItemRate->isVisible(), !opened.isEmpty());
        // The menu command and the direct call are both tried, so a declared page is opened twice
        // and an undeclared one not at all.
        c->widgets().m_menuItemRate->trigger();
        c->rateApp();
        // The extra parentheses keep the comma inside the braces from being read as a separator of
        // the macro's arguments.
        QCOMPARE(m_urls.opened, opened.isEmpty() ? QList<QUrl>() : (QList<QUrl>{QUrl(opened), QUrl(opened)}));
        // Opening the page from the menu is no answer to the prompt, so nothing is stored.
        QVERIFY(!QSettings().contains(QStringLiteral("Rate")));
        // Without a page no export asks for a rating either.
        exportTo(c, QStringLiteral("pdf"), m_dir.filePath(QStringLiteral("page.pdf")));
        QCOMPARE(alertRateTimer(c).isActive(), !opened.isEmpty());
    }

    // The file is written on the worker while the window shows it: Export is disabled, the busy bar
    // and the state text say so and a second export is refused. The answer reaches the window only
    // through its event loop, so all of this holds however fast the worker is.
    void exportRunsOnTheWorkerAndWritesTheWritersBytes_data()
    {
        QTest::addColumn<QString>("format");
        QTest::newRow("svg") << "svg";
        QTest::newRow("dxf") << "dxf";
        QTest::newRow("pdf") << "pdf";
        QTest::newRow("eps") << "eps";
    }
    void exportRunsOnTheWorkerAndWritesTheWritersBytes()
    {
        QFETCH(QString, format);
        TestWindow w = windowWithResult();
        RootViewController* c = w.controller;
        // Must be listening before the export starts; a signal emitted earlier would not be
        // recorded.
        QSignalSpy ended(c, &RootViewController::exportEnded);
        const QString path = m_dir.filePath(QStringLiteral("worker.") + format);
        // The waiting helper would run the event loop and let the answer in, so the dialog is only
        // confirmed here and the busy state is checked before any events are handled.
        confirmExport(c, format, path);
        QVERIFY(resultExporter(c)->isBusy());
        QVERIFY(!c->widgets().m_buttonExport->isEnabled());
        QVERIFY(!c->widgets().m_menuItemExport->isEnabled());
        QVERIFY(c->widgets().m_progressIndicator->isVisibleTo(c));
        QCOMPARE(c->widgets().m_processStateLabel->text(), QStringLiteral("Exporting..."));
        c->exportVector();
        QVERIFY(errorBox(c) && errorBox(c)->isVisible());
        QCOMPARE(errorBox(c)->text(), QStringLiteral("An export is under way."));
        // The refusal comes before any dialog is shown, so no save panel may be open next to the
        // message.
        QVERIFY(!c->exportPanel()->savePanel() || !c->exportPanel()->savePanel()->isVisible());

        // Runs the event loop, which lets the worker's answer reach the window.
        QVERIFY(ended.wait(20000));
        QCOMPARE(ended.count(), 1);
        QCOMPARE(ended.first().first().toBool(), true);
        QVERIFY(c->widgets().m_buttonExport->isEnabled());
        QVERIFY(!c->widgets().m_progressIndicator->isVisibleTo(c));
        QCOMPARE(c->widgets().m_processStateLabel->text(), QStringLiteral("Export completed."));
        const QString reference = m_dir.filePath(QStringLiteral("reference.") + format);
        // Calls the writer directly with the same results and picture size. Equal bytes then show
        // that the way through the worker neither alters nor cuts the output.
        const StoreResult stored = writeOutputFile(*outputFormatFromName(format.toStdString()), c->traceResults(),
                                                   c->traceImageRecord().nWidth, c->traceImageRecord().nHeight,
                                                   QFile::encodeName(reference).toStdString());
        QCOMPARE(int(stored.status), int(StoreStatus::Stored));
        QFile written(path);
        QFile expected(reference);
        QVERIFY(written.open(QIODevice::ReadOnly) && expected.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), expected.readAll());
    }

    void exportWithoutResultSaysSo()
    {
        TestWindow w = makeTestWindow();
        QVERIFY(importAndWaitForPreview(w.controller, m_shapes));
        // Keeps the trace from starting, so the window has a picture and a preview but no result.
        startVectorTimer(w.controller).stop();
        const QString path = m_dir.filePath(QStringLiteral("early.svg"));
        exportTo(w.controller, QStringLiteral("svg"), path);
        QVERIFY(!QFile::exists(path));
        QVERIFY(errorBox(w.controller) && errorBox(w.controller)->isVisible());
        QCOMPARE(errorBox(w.controller)->text(), QStringLiteral("There is nothing to export yet."));
        QVERIFY(!alertRateTimer(w.controller).isActive());
    }

    void failedExportNamesFileAndReason()
    {
        TestWindow w = windowWithResult();
        QSignalSpy ended(w.controller, &RootViewController::exportEnded);
        // The folder does not exist, so the export is accepted and fails only when the file is
        // written. That is why exportEnded still comes once, with false.
        const QString path = m_dir.filePath(QStringLiteral("missing-folder/out.pdf"));
        exportTo(w.controller, QStringLiteral("pdf"), path);
        // Checked without a further wait: the signal must have been sent by the time the exporter
        // is no longer busy.
        QCOMPARE(ended.count(), 1);
        QCOMPARE(ended.first().first().toBool(), false);
        QVERIFY(!QFile::exists(path));
        QVERIFY(w.controller->widgets().m_buttonExport->isEnabled());
        QMessageBox* box = errorBox(w.controller);
        QVERIFY(box && box->isVisible());
        QVERIFY(box->text().contains(QStringLiteral("out.pdf")));
        QVERIFY(!box->informativeText().isEmpty());
        QVERIFY(!alertRateTimer(w.controller).isActive());
    }

    void exportAfterANewImportWaitsForItsResult()
    {
        TestWindow w = windowWithResult();
        RootViewController* c = w.controller;
        QVERIFY(!c->traceResults().empty());
        // Waits for the import alone, not for a preview or a trace. The square of the earlier
        // picture must be dropped at this point, or it would be exported under the new one.
        QVERIFY(importAndWait(c, writeFixture(m_dir, QStringLiteral("wide.png"), shapesImage(200, 50))));
        const QString path = m_dir.filePath(QStringLiteral("stale.svg"));
        exportTo(c, QStringLiteral("svg"), path);
        QVERIFY(!QFile::exists(path));
        QVERIFY(errorBox(c) && errorBox(c)->isVisible());
        QCOMPARE(errorBox(c)->text(), QStringLiteral("There is nothing to export yet."));
        // The old drawing has to leave the screen too: the view loses its document and the Result
        // tab is no longer in front.
        QVERIFY(!c->widgets().m_resultPDFView->hasPDFDocument());
        QVERIFY(c->widgets().m_tabView->currentIndex() != 2);
    }

    void emptyResultExportsNothing()
    {
        TestWindow w = windowWithResult();
        RootViewController* c = w.controller;
        // Replaces the square by an empty list. The processing of events that follows is what
        // delivers it to the window.
        std::thread([] { PostVectorizationNotification({}); }).join();
        QCoreApplication::processEvents();
        const QString path = m_dir.filePath(QStringLiteral("empty.svg"));
        exportTo(c, QStringLiteral("svg"), path);
        QVERIFY(!QFile::exists(path));
        // An empty result has its own text, different from the one shown when no result has
        // arrived yet.
        QCOMPARE(errorBox(c)->text(), QStringLiteral("Nothing to trace with these settings."));
    }
};

QTEST_MAIN(ExportTest)
#include "app_export_test.moc"
