#pragma once

#include "screen/ScreenModel.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>

#include <optional>

namespace rondevo {

// The create-squad form: name, emoji, description and the invited members (which the member
// picker edits), and the create request. A failure stays on the form, above its button.
class CreateSquadViewModel : public ScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QString emoji READ emoji WRITE setEmoji NOTIFY emojiChanged)
    Q_PROPERTY(QString description READ description WRITE setDescription NOTIFY descriptionChanged)
    Q_PROPERTY(QStringList members READ members WRITE setMembers NOTIFY membersChanged)
    Q_PROPERTY(QStringList emojiChoices READ emojiChoices CONSTANT)
    Q_PROPERTY(bool hasError READ hasError NOTIFY errorChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    Q_PROPERTY(bool canSubmit READ canSubmit NOTIFY nameChanged)

public:
    explicit CreateSquadViewModel(QObject* parent = nullptr);

    QString name() const { return name_; }
    void setName(const QString& name);
    QString emoji() const { return emoji_; }
    void setEmoji(const QString& emoji);
    QString description() const { return description_; }
    void setDescription(const QString& description);
    // User ids, each once.
    QStringList members() const { return members_; }
    void setMembers(const QStringList& members);
    // 🎉 🍜 ☕️ 🏃 🎮 💜: the third is the hot beverage with emoji presentation.
    static QStringList emojiChoices();

    bool hasError() const { return error_.has_value(); }
    QString error() const { return error_.value_or(QString()); }
    // A name of nothing but spaces and tabs cannot be submitted; the name is sent untrimmed.
    bool canSubmit() const;

    // "Create squad": emits created() on success, for the sheet to close.
    Q_INVOKABLE void submit();
    QCoro::Task<> runSubmit();

signals:
    void nameChanged();
    void emojiChanged();
    void descriptionChanged();
    void membersChanged();
    void errorChanged();
    void created();

protected:
    // A squad is made from the form alone.
    void watch(AppState&) override {}
    void showFailure(const std::exception& error) override;

private:
    void setError(std::optional<QString> error);

    QString name_;
    QString emoji_ = QStringLiteral("🎉");
    QString description_;
    QStringList members_;
    std::optional<QString> error_;
};

} // namespace rondevo
