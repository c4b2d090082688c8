/*
 * Stores one window's place and size and applies them to another, through an ini file in the
 * temporary folder that the tests also write to directly. Covered are a plain round trip, a place
 * off every screen and an empty store.
 */
#include "shell/WindowPlacement.h"

#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QWindow>
#include <QtTest>

using namespace rondevo;

// The window opens where it was closed, at the size it had, unless no screen would show it.
class TestWindowPlacement : public QObject {
    Q_OBJECT

    QSettings settings{QDir::temp().filePath("tst_windowplacement.ini"), QSettings::IniFormat};

private slots:
    // Runs before each test; the file outlasts a run, so old values would otherwise leak in.
    void init() { settings.clear(); }

    void placeAndSizeComeBack() {
        WindowPlacement placement(settings);
        QPoint corner;
        {
            QWindow closed;
            closed.setGeometry(40, 30, 400, 500);
            closed.show();
            QVERIFY(QTest::qWaitForWindowExposed(&closed));
            placement.save(closed);
            // Read once the window is exposed, when its frame is known.
            corner = closed.framePosition();
        }
        QWindow opened;
        opened.setMinimumSize(QSize(360, 560));
        opened.resize(430, 880);
        // Stored is 400 x 500: the width stays, the height rises to the minimum of 560.
        placement.restore(opened);
        // Never smaller than the window allows, however it was stored.
        QCOMPARE(opened.size(), QSize(400, 560));
        QCOMPARE(opened.framePosition(), corner);
    }

    void aPlaceNoScreenShowsIsNotRestored() {
        const QRect screens = QGuiApplication::primaryScreen()->virtualGeometry();
        // Lies 5000 pixels beyond the area of all screens together. The size is still applied;
        // only the position is left as it was.
        settings.setValue("window/position", screens.bottomRight() + QPoint(5000, 5000));
        settings.setValue("window/size", QSize(420, 600));
        WindowPlacement placement(settings);
        QWindow opened;
        opened.setFramePosition(QPoint(10, 10));
        placement.restore(opened);
        QCOMPARE(opened.size(), QSize(420, 600));
        QCOMPARE(opened.framePosition(), QPoint(10, 10));
    }

    void nothingStoredChangesNothing() {
        WindowPlacement placement(settings);
        QWindow opened;
        opened.setGeometry(12, 14, 430, 880);
        placement.restore(opened);
        QCOMPARE(opened.geometry(), QRect(12, 14, 430, 880));
        QVERIFY(opened.visibility() != QWindow::Maximized);
    }
};

QTEST_MAIN(TestWindowPlacement)
#include "tst_windowplacement.moc"
