#pragma once

#include "meetings/MeetingListModel.h"
#include "screen/ScreenModel.h"

namespace rondevo {

// The "Meets" tab: every meeting of the snapshot, in meeting order, narrowed by status.
class MeetingsViewModel : public ScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString filter READ filter WRITE setFilter NOTIFY filterChanged)
    Q_PROPERTY(QStringList filters READ filters CONSTANT)
    Q_PROPERTY(QAbstractListModel* meetings READ meetings CONSTANT)
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY contentChanged)

public:
    explicit MeetingsViewModel(QObject* parent = nullptr);

    // "all" keeps every meeting; "upcoming" those neither over nor called off (the whole list
    // behind home's few); any other value keeps the meetings of exactly that status.
    QString filter() const { return filter_; }
    void setFilter(const QString& filter);
    // The values the status control offers, in its order ("upcoming" is not among them: its
    // screen shows no status control).
    static QStringList filters();

    MeetingListModel* meetings() const { return meetings_; }
    bool isEmpty() const { return meetings_->count() == 0; }

signals:
    void filterChanged();
    void contentChanged();

protected:
    void rebuild() override;

private:
    MeetingListModel* meetings_;
    QString filter_ = QStringLiteral("all");
};

} // namespace rondevo
