#pragma once

#include "tls/TlsFiles.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <string>

namespace rondevo::server::testing {

// A local SMTP relay (tests/server/support/smtp_sink.py) for the time of one test.
class SmtpSink {
public:
    // STARTTLS with the server certificate of `tls` (unless `plain`), login as "rondevo" with
    // the password "s3cret pass". Needs RONDEVO_SYSTEM_PYTHON and RONDEVO_SMTP_SINK defined.
    explicit SmtpSink(const TlsFiles& tls, bool plain = false) {
        QStringList arguments{RONDEVO_SMTP_SINK, "--out", out_.path(), "--password", "s3cret pass"};
        if (plain)
            arguments << "--plain";
        else
            arguments << "--cert" << QString::fromStdString(tls.serverCertificate.string())
                      << "--key" << QString::fromStdString(tls.serverKey.string());
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(RONDEVO_SYSTEM_PYTHON, arguments);
        while (!process_.canReadLine())
            if (!process_.waitForReadyRead(20000))
                qFatal("the SMTP sink did not start");
        port_ = QString::fromLatin1(process_.readLine()).section(' ', 1).trimmed().toInt();
    }
    ~SmtpSink() {
        process_.closeWriteChannel();
        if (!process_.waitForFinished(10000))
            process_.kill();
    }
    std::string url() const { return "smtp://127.0.0.1:" + std::to_string(port_); }
    // The messages received so far, as the sink's mail parser read them.
    QList<QJsonObject> received() const {
        QList<QJsonObject> messages;
        for (const QString& name : QDir(out_.path()).entryList({"*.json"}, QDir::Files)) {
            QFile file(out_.filePath(name));
            file.open(QIODevice::ReadOnly);
            messages << QJsonDocument::fromJson(file.readAll()).object();
        }
        return messages;
    }

private:
    QTemporaryDir out_;
    QProcess process_;
    int port_ = 0;
};

} // namespace rondevo::server::testing
