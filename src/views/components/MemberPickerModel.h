#pragma once

#include "components/CandidateRow.h"
#include "screen/GadgetRowModel.h"
#include "screen/ScreenModel.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>

#include <optional>
#include <vector>

namespace rondevo {

// "Invite members": the people the user can pick (everyone the snapshot lists but the user,
// then those found by e-mail), finding someone by exact e-mail, and toggling who is picked.
// The selection belongs to the screen that uses the picker: it hands it in through `selected`
// and takes every change back from selectionEdited().
class MemberPickerModel : public ScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QStringList selected READ selected WRITE setSelected NOTIFY selectedChanged)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged)
    Q_PROPERTY(bool hasError READ hasError NOTIFY errorChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    Q_PROPERTY(bool canFind READ canFind NOTIFY canFindChanged)
    Q_PROPERTY(QAbstractListModel* candidates READ candidates CONSTANT)

public:
    explicit MemberPickerModel(QObject* parent = nullptr);

    QStringList selected() const { return selected_; }
    void setSelected(const QStringList& selected);
    QString email() const { return email_; }
    void setEmail(const QString& email);
    bool hasError() const { return error_.has_value(); }
    QString error() const { return error_.value_or(QString()); }
    // "Find" waits for a running lookup and for some text; the text is sent as typed.
    bool canFind() const { return !busy() && !email_.isEmpty(); }
    // Roles: id, name, profile (for AvatarView), selected.
    GadgetRowModel<CandidateRow>* candidates() const { return candidates_; }

    // Tapping a row: picks the person, or unpicks them when they were picked.
    Q_INVOKABLE void toggle(const QString& id);
    // "Find": someone found is listed and picked at once; finding oneself adds nothing.
    Q_INVOKABLE void find();
    QCoro::Task<> runFind();

signals:
    void selectedChanged();
    void emailChanged();
    void errorChanged();
    void canFindChanged();
    // The selection as the user changed it, for its owner to keep.
    void selectionEdited(const QStringList& selected);

protected:
    void watch(AppState& store) override;
    void rebuild() override;
    void showFailure(const std::exception& error) override;

private:
    // Looks the address up and selects whom it names.
    QCoro::Task<> add(QString email);
    void edit(QStringList selected);
    void setError(std::optional<QString> error);

    QStringList selected_;
    QString email_;
    std::optional<QString> error_;
    std::vector<Profile> lookedUp_;
    GadgetRowModel<CandidateRow>* candidates_;
};

} // namespace rondevo
