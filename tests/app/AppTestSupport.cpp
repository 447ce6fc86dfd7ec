/*
 * Gives the desktop tests a private environment, made-up input pictures and results, and blocking
 * steps that drive a RootViewController. setUpDesktopTest comes first, since it redirects settings
 * and runtime files into the test's directory; makeTestWindow then builds the window the other
 * helpers work on. The import and trace helpers spin the event loop until a signal, a timer or the
 * shown tab tells them the step is done, and return false on a timeout. Timers and workers are
 * found as children of the controller, message boxes as children of its window.
 */
#include "AppTestSupport.h"

#include "AppDelegate.h"
#include "ImageDecoder.h"
#include "ResultExporter.h"
#include "RootViewController.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QDataStream>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QPainter>
#include <QProgressBar>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTabBar>
#include <QTest>
#include <QTimer>

#include <algorithm>

// The directory must outlive the application's use of it. All redirection happens before
// setUpDesktopApplication and resetSettings, so neither can reach the user's own settings.
void setUpDesktopTest(QApplication& app, QTranslator& translator, const QTemporaryDir& dir)
{
    QStandardPaths::setTestModeEnabled(true);
    // Settings of their own: never the user's, nor those of a test running beside this one.
    for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, dir.filePath(QStringLiteral("settings")));
    qputenv("XDG_RUNTIME_DIR", dir.filePath(QStringLiteral("runtime")).toLocal8Bit());
    // The folder has to exist: privateTemporaryDirectory uses XDG_RUNTIME_DIR only when it names a
    // directory and otherwise falls back to the user's cache folder.
    QDir().mkpath(dir.filePath(QStringLiteral("runtime")));
    QFile::setPermissions(dir.filePath(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    setUpDesktopApplication(app, translator);
    resetSettings();
}

void resetSettings(bool showHowToUse)
{
    QSettings settings;
    settings.clear();
    // With showHowToUse the key stays absent after the clear, as on a first start.
    if (!showHowToUse)
        settings.setValue(QStringLiteral("HowToUse"), true);
    settings.sync();
}

QString writeFixture(const QTemporaryDir& dir, const QString& name, const QImage& image)
{
    const QString path = dir.filePath(name);
    image.save(path, "PNG");
    return path;
}

// The rectangle has a fixed place and size while the disc scales with the picture: at 100 x 50 the
// rectangle covers x 10 to 29 and y 8 to 23, and the disc has radius 10 around (70, 30).
QImage shapesImage(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.fillRect(QRect(10, 8, 20, 16), Qt::black);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::black);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPointF(width * 0.7, height * 0.6), height * 0.2, height * 0.2);
    return image;
}

// The CRC-32 that PNG chunks carry, computed bit by bit without a table.
static quint32 crc32Of(const QByteArray& bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        crc ^= quint8(c);
        // The subtraction gives all ones when the lowest bit is set and zero otherwise, so the
        // polynomial is mixed in only for a set bit.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc ^ 0xFFFFFFFFu;
}

// Writes a PNG that declares any size yet holds no pixels, so a huge picture costs only a few
// bytes on disk.
QString writePngHeaderOnly(const QTemporaryDir& dir, const QString& name, quint32 width, quint32 height)
{
    QByteArray chunk("IHDR");
    // Append keeps the four type bytes already in the array. QDataStream writes big-endian by
    // default, as PNG requires.
    QDataStream body(&chunk, QIODevice::Append);
    // After the size come bit depth 8, colour type 6 (RGBA), and zero for compression, filter and
    // interlace.
    body << width << height << quint8(8) << quint8(6) << quint8(0) << quint8(0) << quint8(0);
    QByteArray file("\x89PNG\r\n\x1a\n", 8);
    QDataStream out(&file, QIODevice::Append);
    // The size is read from IHDR; the reader also wants to see where the pixel data would begin.
    for (const QByteArray& c : {chunk, QByteArray("IDAT"), QByteArray("IEND")}) {
        // A PNG length counts the data without the type: 13 for the 17 bytes of IHDR, 0 for the
        // other two. The CRC below covers type and data.
        out << quint32(c.size() - 4);
        // Raw, because streaming the QByteArray itself would put a length of its own in front.
        out.writeRawData(c.constData(), int(c.size()));
        out << crc32Of(c);
    }
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(file);
    return path;
}

TestWindow makeTestWindow(int width, int height)
{
    TestWindow w;
    w.window = std::make_unique<QMainWindow>();
    w.controller = new RootViewController(w.window.get());
    w.window->resize(width, height);
    w.window->show();
    w.controller->initData();
    // Lets events queued by show() and initData() be handled before the caller looks at the
    // window.
    QCoreApplication::processEvents();
    return w;
}

bool importAndWait(RootViewController* controller, const QString& path, int timeoutMs)
{
    QSignalSpy finished(controller, &RootViewController::importFinished);
    controller->importBitmap(path);
    // Only a signal that arrives during wait() ends it. After a timeout the && keeps at(0) from
    // reading an empty spy; an import that reports false gives false as well.
    return finished.wait(timeoutMs) && finished.at(0).at(0).toBool();
}

bool importAndWaitForPreview(RootViewController* controller, const QString& path, int timeoutMs)
{
    controller->importBitmap(path);
    // Returns as soon as the timer is running, without waiting for it to fire.
    return QTest::qWaitFor([controller] { return startVectorTimer(controller).isActive(); }, timeoutMs);
}

bool traceAndWaitForResult(RootViewController* controller, int timeoutMs)
{
    // A timeout still due must not fall into the wait for the trace started directly below.
    startVectorTimer(controller).stop();
    controller->startVector();
    return QTest::qWaitFor(
        [controller] {
            // Both conditions are needed, so a trace that yields no layers ends in the timeout.
            return controller->widgets().m_tabView->currentIndex() == 2 && !controller->traceResults().empty();
        },
        timeoutMs);
}

namespace {
// Never returns null, since qFatal ends the process; the timer helpers can therefore return
// references. Without a name the first direct child of type T matches.
template <typename T> T* requiredChild(const RootViewController* controller, const QString& name = QString())
{
    T* child = controller->findChild<T*>(name, Qt::FindDirectChildrenOnly);
    if (!child)
        qFatal("the controller has no %s %s", T::staticMetaObject.className(), qPrintable(name));
    return child;
}

// Returns null when no such box exists, so a test can also check that none is shown.
QMessageBox* newestBox(const RootViewController* controller, const QString& name)
{
    // A box being replaced waits for its deletion behind the new one, which was added last.
    const QList<QMessageBox*> boxes
        = controller->widgets().m_window->findChildren<QMessageBox*>(name, Qt::FindDirectChildrenOnly);
    return boxes.isEmpty() ? nullptr : boxes.last();
}
} // namespace

QTimer& initDataTimer(const RootViewController* controller)
{
    return *requiredChild<QTimer>(controller, QStringLiteral("initDataTimer"));
}

QTimer& startVectorTimer(const RootViewController* controller)
{
    return *requiredChild<QTimer>(controller, QStringLiteral("startVectorTimer"));
}

QTimer& alertRateTimer(const RootViewController* controller)
{
    return *requiredChild<QTimer>(controller, QStringLiteral("alertRateTimer"));
}

QTimer& storeSettingsTimer(const RootViewController* controller)
{
    return *requiredChild<QTimer>(controller, QStringLiteral("storeSettingsTimer"));
}

ImageDecoder* imageDecoder(const RootViewController* controller)
{
    return requiredChild<ImageDecoder>(controller);
}

ResultExporter* resultExporter(const RootViewController* controller)
{
    return requiredChild<ResultExporter>(controller);
}

QMessageBox* errorBox(const RootViewController* controller)
{
    return newestBox(controller, QStringLiteral("errorBox"));
}

QMessageBox* alertRateBox(const RootViewController* controller)
{
    return newestBox(controller, QStringLiteral("alertRate"));
}

QMessageBox* alertHowToUseBox(const RootViewController* controller)
{
    return newestBox(controller, QStringLiteral("alertHowToUse"));
}

QAbstractButton* modeButton(const RootViewController* controller, int row)
{
    return controller->widgets().m_radioGroup->button(row);
}

// The slot and the caller share the list, so it stays valid whichever of them goes first. The
// connection ends with the controller.
std::shared_ptr<QList<Shown>> recordStates(RootViewController* controller)
{
    auto list = std::make_shared<QList<Shown>>();
    const MainWindowWidgets& ui = controller->widgets();
    QObject::connect(controller, &RootViewController::processStateShown, controller, [controller, &ui, list](int code) {
        // Copies the widgets' state at the moment of the signal. isVisibleTo tells whether the
        // indicator would show if the controller did, so a hidden window does not change the
        // answer.
        list->append({code, ui.m_processStateLabel->text(), ui.m_tabView->currentIndex(),
                      ui.m_progressIndicator->isVisibleTo(controller)});
    });
    return list;
}

int countCode(const QList<Shown>& list, int code)
{
    return int(std::count_if(list.begin(), list.end(), [code](const Shown& s) { return s.code == code; }));
}

// Each box becomes an outline of one start point and two corner segments of two points each,
// ending where it began: QRectF(0, 0, 10, 10) runs (0, 0), (10, 0), (10, 10), (0, 10), (0, 0).
TraceResult boxLayer(QColor colour, const QList<QRectF>& boxes)
{
    TraceResult layer;
    layer.nRed = colour.red();
    layer.nGreen = colour.green();
    layer.nBlue = colour.blue();
    for (const QRectF& b : boxes) {
        TracePath path;
        TraceCurve start;
        start.nType = 1;
        start.pt1 = {float(b.left()), float(b.top())};
        path.curves.push_back(start);
        TraceCurve first;
        first.nType = 2;
        first.pt1 = {float(b.right()), float(b.top())};
        first.pt2 = {float(b.right()), float(b.bottom())};
        TraceCurve second;
        second.nType = 2;
        second.pt1 = {float(b.left()), float(b.bottom())};
        second.pt2 = {float(b.left()), float(b.top())};
        path.curves.push_back(first);
        path.curves.push_back(second);
        layer.paths.push_back(path);
    }
    return layer;
}

// The boxes lie in opposite corners of a 100 x 50 area, the black one at the top left and the red
// one at the bottom right, so a flipped or shifted picture is noticeable.
std::vector<TraceResult> cornerResult()
{
    return {boxLayer(Qt::black, {QRectF(0, 0, 10, 10)}), boxLayer(Qt::red, {QRectF(90, 40, 10, 10)})};
}
