#include "shell/Screens.h"

namespace rondevo {

Screens::Screens(QObject* parent)
    : QObject(parent) {}

QQmlComponent* Screens::screen(const QString& type) {
    if (QQmlComponent* made = made_.value(type))
        return made;
    QQmlEngine* engine = qmlEngine(this);
    Q_ASSERT(engine); // made by the engine as the module's singleton
    auto* component = new QQmlComponent(engine, this);
    // A document of one object of the type: the pushed screen is that type, found through the
    // module's own table of types wherever its file lives. The address only names the document
    // in messages; the type is not read from there.
    const QByteArray document = "import Rondevo\n" + type.toLatin1() + " {}\n";
    component->setData(document, QUrl(QStringLiteral("qrc:/qt/qml/Rondevo/Screens/") + type +
                                      QStringLiteral(".qml")));
    made_.insert(type, component);
    return component;
}

} // namespace rondevo
