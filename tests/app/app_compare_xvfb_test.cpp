// The compare views in a real window on an X server (run under xvfb-run): a photo traced in Colour
// mode, shown split beside its picture and as outlines over it. The screenshots are checked against
// the Original and Result views at the same place and kept as PNG files: in QM_SCREENSHOT_DIR when
// it is set (the pictures of the documentation are made so), else beside the test.
#include "AppTestSupport.h"
#include "CIImageView.h"
#include "CIPDFView.h"
#include "CIRespondMouseView.h"
#include "RootViewController.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QMainWindow>
#include <QScreen>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>

namespace {
// Zoom steps from the fitted photo (96 × 64) to a size at which its shapes read.
constexpr int kZoomSteps = 6;
// The outline view's colour, as the Result view draws it.
const QColor kOutlineColour(0, 110, 255);

QString screenshotDir()
{
    const QString dir = qEnvironmentVariable("QM_SCREENSHOT_DIR");
    return dir.isEmpty() ? QDir::currentPath() : dir;
}

int countNear(const QImage& image, QColor colour, int tolerance)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor p = image.pixelColor(x, y);
            if (std::abs(p.red() - colour.red()) + std::abs(p.green() - colour.green())
                    + std::abs(p.blue() - colour.blue())
                <= tolerance)
                ++count;
        }
    return count;
}
} // namespace

class CompareXvfbTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QTranslator m_translator;

    // The screen's pixels of the picture's place in the content area.
    static QImage screenshotOfPicture(RootViewController* c)
    {
        QCoreApplication::processEvents();
        QTest::qWait(300);
        QWidget* overlay = c->widgets().m_respondMouseView;
        const QRect picture
            = c->widgets().m_originalImageView->getImageDrawRect().toAlignedRect().intersected(overlay->rect());
        const QPoint origin = overlay->mapToGlobal(picture.topLeft());
        QScreen* screen = overlay->screen();
        const QPoint local = origin - screen->geometry().topLeft();
        return screen->grabWindow(0, local.x(), local.y(), picture.width(), picture.height()).toImage();
    }

    // Shows style in the Result tab and waits until the view's drawing is complete.
    static bool show(RootViewController* c, ResultViewStyle style)
    {
        CIPDFView* view = c->widgets().m_resultPDFView;
        c->widgets().m_tabView->setCurrentIndex(2);
        view->setViewStyle(style);
        return QTest::qWaitFor([view] { return !view->isOutOfDate(); }, 10000);
    }

private slots:
    void initTestCase() { setUpDesktopTest(*qApp, m_translator, m_dir); }
    void init() { resetSettings(); }

    void splitAndOutlineViewsOnScreen()
    {
        TestWindow w = makeTestWindow(1100, 700);
        RootViewController* c = w.controller;
        w.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
        modeButton(c, kRowColor)->click();
        QVERIFY(importAndWaitForPreview(c, QStringLiteral(QM_PICTURE_FIXTURES "/photo-ladybird-crop.jpg"), 20000));
        QVERIFY(traceAndWaitForResult(c));
        for (int i = 0; i < kZoomSteps; ++i)
            c->widgets().m_respondMouseView->zoomIn();

        c->widgets().m_tabView->setCurrentIndex(0);
        const QImage original = screenshotOfPicture(c);
        QVERIFY(show(c, ResultViewStyle::Result));
        const QImage result = screenshotOfPicture(c);
        QVERIFY(show(c, ResultViewStyle::Split));
        const QImage split = screenshotOfPicture(c);
        const QString dir = screenshotDir();
        QVERIFY(split.save(dir + QStringLiteral("/compare-split.png")));
        // Left of the divider the picture, right of it the trace, at the same place and zoom.
        const QRect picture = c->widgets().m_originalImageView->getImageDrawRect().toAlignedRect();
        const int divider = int(c->widgets().m_resultPDFView->dividerX()) - picture.left();
        QVERIFY(divider > 10 && divider < split.width() - 10);
        for (int y = 4; y < split.height() - 4; y += 9) {
            QCOMPARE(split.pixel(divider / 2, y), original.pixel(divider / 2, y));
            const int right = (divider + split.width()) / 2;
            QCOMPARE(split.pixel(right, y), result.pixel(right, y));
        }

        QVERIFY(show(c, ResultViewStyle::OutlinesOverPicture));
        const QImage outlines = screenshotOfPicture(c);
        QVERIFY(outlines.save(dir + QStringLiteral("/compare-outlines.png")));
        // Thin lines over the picture: a fair share of the pixels, far from all of them.
        const int lines = countNear(outlines, kOutlineColour, 60);
        const int all = outlines.width() * outlines.height();
        QVERIFY2(lines > all / 50 && lines < all / 2, qPrintable(QStringLiteral("%1 of %2").arg(lines).arg(all)));
        QCOMPARE(countNear(original, kOutlineColour, 60) < all / 200, true);
    }
};

QTEST_MAIN(CompareXvfbTest)
#include "app_compare_xvfb_test.moc"
