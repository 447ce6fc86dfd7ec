// The window's layout on a real X server the size of a 1366 × 768 laptop: in every mode, with the
// Advanced panel open, at the full screen and at the window's minimum, the window fits the screen, no
// control is cut, squeezed or covered, and the screen shows every tab's title and every control drawn.
// A failing case keeps its screenshot in layout-screenshots/ beside the test.
#include "AppTestSupport.h"
#include "LayoutChecks.h"
#include "RootViewController.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMainWindow>
#include <QScreen>
#include <QSlider>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

namespace {
// A rectangle of the screenshot holds more than one colour: something is drawn there.
bool drawnIn(const QImage& shot, const QRect& rect)
{
    const QRect inside = rect & shot.rect();
    if (inside.isEmpty())
        return false;
    const QRgb first = shot.pixel(inside.topLeft());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (shot.pixel(x, y) != first)
                return true;
    return false;
}

// What the screenshot of window fails to show: a tab's title, or a control with text or a slider.
QStringList missingOnScreen(const QMainWindow* window, const QImage& shot)
{
    QStringList missing;
    const auto* c = qobject_cast<const RootViewController*>(window->centralWidget());
    const QTabBar* tabs = c->widgets().m_tabView;
    for (int tab = 0; tab < tabs->count(); ++tab)
        if (!drawnIn(shot, tabs->tabRect(tab).translated(tabs->mapTo(window, QPoint(0, 0)))))
            missing << QStringLiteral("tab ") + tabs->tabText(tab);
    for (const QWidget* w : window->findChildren<QWidget*>()) {
        const auto* label = qobject_cast<const QLabel*>(w);
        const auto* button = qobject_cast<const QAbstractButton*>(w);
        const bool drawsSomething = (label && !label->text().isEmpty()) || (button && !button->text().isEmpty())
            || qobject_cast<const QSlider*>(w);
        if (!drawsSomething || !w->isVisibleTo(window) || w->window() != window)
            continue;
        if (!drawnIn(shot, QRect(w->mapTo(window, QPoint(0, 0)), w->size())))
            missing << QLatin1String(w->metaObject()->className()) + QLatin1Char(' ')
                    + (label        ? label->text()
                           : button ? button->text()
                                    : QString());
    }
    return missing;
}

QImage screenshotOf(const QMainWindow* window)
{
    return window->screen()->grabWindow(window->winId()).toImage();
}

// Keeps shot in the test's output directory.
void keepScreenshot(const QImage& shot, const QString& name)
{
    QDir().mkpath(QStringLiteral("layout-screenshots"));
    const QString path = QDir(QStringLiteral("layout-screenshots")).absoluteFilePath(name + QStringLiteral(".png"));
    if (shot.save(path))
        qWarning("screenshot kept in %s", qPrintable(path));
}
} // namespace

class LayoutXvfbTest : public QObject {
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

    void everyModeOnALaptopScreen_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("smallest");
        const char* names[] = {"edge", "color", "black-and-white", "line-art", "pixel-art"};
        for (int row : {kRowEdge, kRowColor, kRowBlackWhite, kRowLineArt, kRowPixelArt}) {
            QTest::addRow("%s-1366x768", names[row]) << row << false;
            QTest::addRow("%s-smallest", names[row]) << row << true;
        }
    }
    void everyModeOnALaptopScreen()
    {
        QFETCH(int, row);
        QFETCH(bool, smallest);
        TestWindow w = makeTestWindow(1366, 768);
        RootViewController* c = w.controller;
        QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
        QVERIFY(importAndWait(c, m_shapes));
        c->widgets().m_buttonAdvanced->setChecked(true);
        clickMode(w.window.get(), row);
        w.window->resize(smallest ? QSize(1, 1) : QSize(1366, 768));
        const QRect screen = w.window->screen()->geometry();
        QVERIFY2(w.window->minimumWidth() <= screen.width() && w.window->minimumHeight() <= screen.height(),
                 qPrintable(QStringLiteral("%1×%2").arg(w.window->minimumWidth()).arg(w.window->minimumHeight())));
        QImage shot;
        QStringList problems;
        // The X server shows the window once it has drawn it.
        const bool shown = QTest::qWaitFor(
            [&] {
                QCoreApplication::processEvents();
                shot = screenshotOf(w.window.get());
                problems = layoutProblems(w.window.get()) + missingOnScreen(w.window.get(), shot);
                return problems.isEmpty();
            },
            5000);
        if (!shown)
            keepScreenshot(shot, QLatin1String(QTest::currentDataTag()));
        QVERIFY2(shown,
                 qPrintable(QStringLiteral("%1×%2: ").arg(w.window->width()).arg(w.window->height())
                            + problems.join(QStringLiteral("; "))));
    }
};

QTEST_MAIN(LayoutXvfbTest)
#include "app_layout_xvfb_test.moc"
