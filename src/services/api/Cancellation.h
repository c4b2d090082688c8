#pragma once

#include <QObject>

namespace rondevo {

// The handle by which whoever started a request cancels it. A cancelled request ends with
// CancelledError and no side effects; cancelling twice, or after the end, does nothing.
class Cancellation : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    bool isCancelled() const { return cancelled_; }
    void cancel();

signals:
    void cancelled();

private:
    bool cancelled_ = false;
};

} // namespace rondevo
