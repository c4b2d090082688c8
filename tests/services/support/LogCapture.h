/*
 * Routes Qt's log messages into a list for as long as one object lives, so a test can check what
 * was logged, then puts the earlier handler back.
 */
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace rondevo::test {

// What was logged while it lived, each line as "category: message".
class LogCapture {
public:
    LogCapture() {
        current = this;
        previous_ = qInstallMessageHandler(&LogCapture::record);
    }
    ~LogCapture() {
        // Uninstalled before the pointer is cleared, since record() uses it unchecked.
        qInstallMessageHandler(previous_);
        current = nullptr;
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    QStringList lines;

private:
    static void record(QtMsgType, const QMessageLogContext& context, const QString& message) {
        current->lines.append(QString::fromUtf8(context.category) + QStringLiteral(": ") + message);
    }
    static inline LogCapture* current = nullptr;
    QtMessageHandler previous_;
};

} // namespace rondevo::test
