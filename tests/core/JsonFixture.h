#pragma once

// Golden JSON fixtures and a way to break them at one place, so that each decoding test
// starts from a complete, valid reply and changes exactly the thing it is about.

#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QRegularExpression>
#include <QString>
#include <QVariant>

#include <stdexcept>
#include <string>

namespace fixture {

inline std::string load(const QString& name) {
    QFile file(QStringLiteral(RONDEVO_TEST_DATA_DIR "/") + name);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("missing fixture " + name.toStdString());
    return file.readAll().toStdString();
}

namespace detail {

inline QJsonValue replaced(const QJsonValue& node, const QStringList& steps, int at,
                           const QJsonValue& replacement) {
    const QString& step = steps[at];
    const bool last = at + 1 == steps.size();
    if (step.startsWith('[')) {
        QJsonArray array = node.toArray();
        const int index = step.mid(1, step.size() - 2).toInt();
        if (last && replacement.isUndefined())
            array.removeAt(index);
        else
            array[index] = last ? replacement : replaced(array[index], steps, at + 1, replacement);
        return array;
    }
    QJsonObject object = node.toObject();
    if (last && replacement.isUndefined())
        object.remove(step);
    else
        object[step] = last ? replacement : replaced(object[step], steps, at + 1, replacement);
    return object;
}

} // namespace detail

// The JSON text with the value at `path` (for example "meetings[0].poll.endsAt") replaced,
// or removed when `replacement` is undefined.
inline std::string edited(const std::string& json, const QString& path,
                          const QJsonValue& replacement) {
    static const QRegularExpression step(QStringLiteral(R"(\[\d+\]|[^.\[]+)"));
    QStringList steps;
    for (auto it = step.globalMatch(path); it.hasNext();)
        steps << it.next().captured();
    const auto document = QJsonDocument::fromJson(QByteArray::fromStdString(json));
    const QJsonValue root =
        document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
    const QJsonValue result = detail::replaced(root, steps, 0, replacement);
    const QJsonDocument out =
        result.isArray() ? QJsonDocument(result.toArray()) : QJsonDocument(result.toObject());
    return out.toJson(QJsonDocument::Compact).toStdString();
}

inline const QJsonValue removed{QJsonValue::Undefined};

} // namespace fixture
