// The export dialog's G-code profiles: pen, laser and a profile file, read as `--gcode FILE` reads it,
// refused with the command line's words, written as the writer writes it and remembered.
#include "AppTestSupport.h"
#include "ConvertOptions.h"
#include "EngineCallbacks.h"
#include "ExportOptions.h"
#include "ExportPanel.h"
#include "OutputFormat.h"
#include "RootViewController.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QTabBar>
#include <QTest>

#include <thread>

namespace {
// Builds a closed rectangle with corners (4,4) and (40,30). A curve of nType 1 gives the start
// point in pt1 alone; the four curves of nType 2 that follow carry both ends of an edge.
TraceResult squareLayer()
{
    TraceResult layer;
    TracePath path;
    TraceCurve start;
    start.nType = 1;
    start.pt1 = {4, 4};
    path.curves.push_back(start);
    const TracePoint corners[] = {{4, 4}, {40, 4}, {40, 30}, {4, 30}};
    for (int i = 0; i < 4; ++i) {
        TraceCurve edge;
        edge.nType = 2;
        edge.pt1 = corners[i];
        // The modulo closes the outline: for i = 3 the edge runs from (4,30) back to corner 0 at
        // (4,4).
        edge.pt2 = corners[(i + 1) % 4];
        path.curves.push_back(edge);
    }
    layer.paths.push_back(path);
    return layer;
}

// Opening for writing empties a file that already has this name, so a test can replace a profile
// in place by calling this again. The path comes back even if the file could not be opened.
QString writeText(const QTemporaryDir& dir, const QString& name, const QByteArray& text)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(text);
    return path;
}

// A file that cannot be opened reads as empty, just like one without bytes, so callers that need
// the difference check that the file exists first, as confirm() does.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What `quillmark convert --gcode path` says about the file; empty when it takes it.
QString commandLineProblem(const QString& path)
{
    ConvertOptions options;
    std::string problem;
    // The path goes in as the bytes the file system uses, because the options hold std::string.
    // The problem text is handed on only when the options are refused.
    if (applyNamedOptions({{"gcode", QFile::encodeName(path).toStdString()}}, options, problem))
        return QString();
    return QString::fromStdString(problem);
}

// Looks the box up by object name and gives null while there is none, so callers test the pointer
// before they use it.
QMessageBox* profileError(ExportOptions* options)
{
    return options->findChild<QMessageBox*>(QStringLiteral("gcodeProfileError"));
}

// A router's profile: spindle on and off, a feed of its own.
const QByteArray kRouterProfile = "# a small router\n"
                                  "start: G0 Z3\n"
                                  "tool-on: M3 S12000\n"
                                  "tool-on: G1 Z-1\n"
                                  "tool-off: G0 Z3\n"
                                  "tool-off: M5\n"
                                  "end: M30\n"
                                  "feed: 777\n";
} // namespace

// The directory, translator and fixture picture are shared by the whole run, while the tests make
// their own windows. What passes from one window to the next within a test is the stored settings,
// and choiceIsRemembered() builds on that.
class GcodeProfileTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QTranslator m_translator;
    QString m_shapes;

    // Gives a window that has a result to export without waiting for a real trace: the picture is
    // imported, then a hand-made layer is reported as the finished vectorization. If the import
    // fails, the window comes back as it is, without that layer.
    TestWindow windowWithResult()
    {
        TestWindow w = makeTestWindow();
        if (!importAndWaitForPreview(w.controller, m_shapes))
            return w;
        // The timer is stopped before the layer is posted, so that it cannot fire and start a
        // trace that competes with the hand-made result.
        startVectorTimer(w.controller).stop();
        // The report is sent from a second thread, which is joined at once. The wait that follows
        // runs the event loop for up to ten seconds until the tab view reaches index 2.
        std::thread([] { PostVectorizationNotification({squareLayer()}); }).join();
        (void)QTest::qWaitFor([&] { return w.controller->widgets().m_tabView->currentIndex() == 2; }, 10000);
        return w;
    }

    // The calls build on one another: exportVector() comes before the panel is used, and the
    // encoding is set before the button press. Setting the text from code does not emit
    // activated(), so the press is made by hand.
    static ExportOptions* openGcodeExport(RootViewController* c)
    {
        c->exportVector();
        c->exportPanel()->encodingPopUp()->setCurrentText(QStringLiteral("gcode"));
        c->pressPopUpButton();
        return c->exportPanel()->options();
    }

    // The old file is removed first, so finding one at the end proves that this export wrote it.
    static bool confirm(RootViewController* c, const QString& path)
    {
        QFile::remove(path);
        c->exportPanel()->savePanel()->selectFile(path);
        // accept() is protected in QFileDialog but public in QDialog. The cast makes it callable,
        // and since it is virtual the file dialog's own version still runs.
        static_cast<QDialog*>(c->exportPanel()->savePanel())->accept();
        // The export may still be running after accept(), so the event loop turns until the
        // exporter is idle, for at most 20 seconds, before the file is looked for.
        return QTest::qWaitFor([c] { return !resultExporter(c)->isBusy(); }, 20000) && QFile::exists(path);
    }

    // What the G-code writer stores for the window's result with profile.
    QByteArray written(RootViewController* c, const GcodeProfile& profile)
    {
        // Precision and paths come from the window itself, which leaves the profile as the thing
        // under test when the bytes are compared.
        OutputSettings settings{c->resultPrecision()};
        settings.gcode = profile;
        const QString path = m_dir.filePath(QStringLiteral("reference.gcode"));
        const StoreResult stored = writeOutputFile(OutputFormat::Gcode, c->traceResults(), 64, 48,
                                                   QFile::encodeName(path).toStdString(), settings);
        // A failed store gives an empty array, which cannot equal an export that contains the
        // profile's commands.
        return stored.status == StoreStatus::Stored ? readAll(path) : QByteArray();
    }

private slots:
    void initTestCase()
    {
        setUpDesktopTest(*qApp, m_translator, m_dir);
        m_shapes = writeFixture(m_dir, QStringLiteral("shapes.png"), shapesImage());
    }
    // QtTest calls this before each test function and each data row, so a profile remembered by
    // one row is not the starting choice of the next.
    void init() { resetSettings(); }

    void popUpOffersTheCommandLineProfilesAndAFile()
    {
        TestWindow w = makeTestWindow();
        ExportOptions* options = openGcodeExport(w.controller);
        QComboBox* profiles = options->gcodeProfiles();
        QCOMPARE(profiles->count(), 3);
        QCOMPARE(profiles->itemText(0), QStringLiteral("pen"));
        QCOMPARE(profiles->itemText(1), QStringLiteral("laser"));
        QCOMPARE(profiles->itemText(2), QStringLiteral("Profile file…"));
        QCOMPARE(profiles->currentIndex(), 0);
        // The last item asks for the file; the pop-up keeps showing the profile in use meanwhile.
        profiles->setCurrentIndex(2);
        // Changing the index from code does not emit activated(), which stands for a pick by the
        // user, so the signal is sent by hand.
        emit profiles->activated(2);
        auto* dialog = options->findChild<QFileDialog*>(QStringLiteral("gcodeProfileDialog"));
        QVERIFY(dialog && dialog->isVisible());
        // Checked while the dialog is still open and again after it is cancelled: the index must
        // be back at 0 both times, not resting on the item that asked for the file.
        QCOMPARE(profiles->currentIndex(), 0);
        dialog->reject();
        QCOMPARE(profiles->currentIndex(), 0);
        w.controller->exportPanel()->savePanel()->reject();
    }

    // A profile file drives the export as `--gcode FILE` drives the command line's.
    void profileFileIsWrittenAsTheCommandLineWritesIt()
    {
        const QString path = writeText(m_dir, QStringLiteral("router.profile"), kRouterProfile);
        // Makes sure the command line takes the file at all; otherwise the comparison below would
        // have no reference.
        QCOMPARE(commandLineProblem(path), QString());
        TestWindow w = windowWithResult();
        RootViewController* c = w.controller;
        ExportOptions* options = openGcodeExport(c);
        QVERIFY(options->chooseProfileFile(path));
        QCOMPARE(options->gcodeProfiles()->currentText(), QStringLiteral("router.profile"));
        const QString out = m_dir.filePath(QStringLiteral("router.gcode"));
        QVERIFY(confirm(c, out));
        ConvertOptions cli;
        std::string problem;
        QVERIFY(applyNamedOptions({{"gcode", QFile::encodeName(path).toStdString()}}, cli, problem));
        // The same file takes two routes, through the dialog and through the option parser, and
        // both outputs must agree byte for byte.
        QCOMPARE(readAll(out), written(c, cli.written.gcode));
        // The two tool-on lines must come out next to each other in the order of the file, and
        // "feed: 777" must appear as F777.
        QVERIFY(readAll(out).contains("M3 S12000\nG1 Z-1"));
        QVERIFY(readAll(out).contains("F777"));
    }

    // A file the command line refuses is refused with its words; the choice stays as it was.
    void badProfileFileIsRefusedWithTheCommandLineWords_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("exists");
        // The text is not used in this row; with exists false the test points to a path that was
        // not written.
        QTest::newRow("missing file") << QByteArray() << false;
        QTest::newRow("no tool-on line") << QByteArray("tool-off: M5\nfeed: 100\n") << true;
        QTest::newRow("feed not a number") << QByteArray("tool-on: M3\ntool-off: M5\nfeed: fast\n") << true;
        QTest::newRow("unknown key on line 2") << QByteArray("tool-on: M3\nspeed: 3\n") << true;
        QTest::newRow("not key: value") << QByteArray("G1 Z0\n") << true;
        // One byte over the limit, so the size constant and this row move together.
        QTest::newRow("too large") << QByteArray(int(kLongestGcodeProfileBytes) + 1, '#') << true;
        QTest::newRow("empty") << QByteArray("") << true;
    }
    void badProfileFileIsRefusedWithTheCommandLineWords()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, exists);
        const QString path = exists ? writeText(m_dir, QStringLiteral("bad profile.txt"), text)
                                    : m_dir.filePath(QStringLiteral("absent.profile"));
        // The expected words are fetched from the command line's parser at run time, so rewording
        // a message needs no change here, while a difference between the two does fail.
        const QString expected = commandLineProblem(path);
        QVERIFY(!expected.isEmpty());
        TestWindow w = makeTestWindow();
        ExportOptions* options = openGcodeExport(w.controller);
        // Laser is chosen first because pen is the default: a refusal that fell back to pen would
        // go unnoticed if pen had been the choice.
        options->gcodeProfiles()->setCurrentIndex(1);
        emit options->gcodeProfiles()->activated(1);
        QVERIFY(!options->chooseProfileFile(path));
        QMessageBox* box = profileError(options);
        QVERIFY(box && box->isVisible());
        QCOMPARE(box->informativeText(), expected);
        QCOMPARE(options->gcodeProfiles()->currentText(), QStringLiteral("laser"));
        GcodeProfile laser;
        QVERIFY(builtInGcodeProfile("laser", laser));
        // The label alone could be right while the profile behind it had changed, so the tool-on
        // commands are compared too.
        QCOMPARE(options->gcodeProfile().toolOn, laser.toolOn);
        w.controller->exportPanel()->savePanel()->reject();
    }

    // The profile chosen last is the one the next dialog, and the next start, begins with; a file
    // that has become unusable since gives way to pen and says why.
    void choiceIsRemembered()
    {
        const QString path = writeText(m_dir, QStringLiteral("kept.profile"), kRouterProfile);
        {
            // The inner scope destroys the first window before the next is made, which stands for
            // a new start of the program. The settings are not reset in between.
            TestWindow w = makeTestWindow();
            ExportOptions* options = openGcodeExport(w.controller);
            options->gcodeProfiles()->setCurrentIndex(1);
            emit options->gcodeProfiles()->activated(1);
            // The save panel is cancelled, not accepted, so the choice must be remembered without
            // an export.
            w.controller->exportPanel()->savePanel()->reject();
            options = openGcodeExport(w.controller);
            QCOMPARE(options->gcodeProfiles()->currentText(), QStringLiteral("laser"));
            QVERIFY(options->chooseProfileFile(path));
            w.controller->exportPanel()->savePanel()->reject();
        }
        TestWindow next = makeTestWindow();
        ExportOptions* options = openGcodeExport(next.controller);
        QCOMPARE(options->gcodeProfiles()->currentText(), QStringLiteral("kept.profile"));
        // The value 777 can only come from the file's text, so this shows that the profile was
        // loaded and not just its name.
        QCOMPARE(options->gcodeProfile().feed, 777.0);
        QVERIFY(!options->profileProblem()->isVisible());
        next.controller->exportPanel()->savePanel()->reject();

        // Overwrites the remembered file with one that has no tool-on line. The path in the
        // settings stays the same, so the next dialog must notice that the contents no longer
        // serve.
        writeText(m_dir, QStringLiteral("kept.profile"), "feed: 1\n");
        options = openGcodeExport(next.controller);
        QCOMPARE(options->gcodeProfiles()->currentText(), QStringLiteral("pen"));
        QCOMPARE(options->gcodeProfile().toolOn, defaultGcodeProfile().toolOn);
        QVERIFY(options->profileProblem()->isVisible());
        // The reason is shown in the panel's label here, in the same words the command line uses
        // for the changed file.
        QCOMPARE(options->profileProblem()->text(), commandLineProblem(path));
        next.controller->exportPanel()->savePanel()->reject();
    }
};

QTEST_MAIN(GcodeProfileTest)
#include "app_gcode_profile_test.moc"
