#pragma once

#include "tour/ScreenDriver.h"

#include <QDir>
#include <QStringList>

namespace rondevo {

// The walk the run command shows without a display: the sign-in screen, signing in, then every
// tab and a squad's conversation, each saved as a numbered PNG in the output folder.
class ScreenTour {
public:
    ScreenTour(QQuickWindow* window, const QString& outputFolder);

    bool run(const QString& email, const QString& password);
    // What was saved, and where the walk stopped if it did.
    const QStringList& report() const { return report_; }

private:
    bool tourPlacesMap();
    bool squadTour();
    static void scrollIntoView(QQuickItem* item);
    bool tourPlanning();
    bool tourProfile();
    bool shoot(const QString& name);
    bool fail(const QString& why);

    ScreenDriver driver_;
    QDir output_;
    int shots_ = 0;
    QStringList report_;
};

} // namespace rondevo
